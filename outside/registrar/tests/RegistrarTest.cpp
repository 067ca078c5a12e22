// The exception-registration stand-in: one line per registration, appended, never split.

#include "outside/registrar/TExceptionRegistrarServer.h"
#include "runtime/core/Exceptions.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <fstream>
#include <iterator>

// The test's environment, passed to each spawned kvregistrar.
extern char** environ;

namespace kv::registrar {
namespace {

// Each test gets its own new temporary folder, removed afterwards. The log's "sub" folder is not
// created here, so a test that registers successfully depends on the server creating the missing
// folder.
class Registrar : public ::testing::Test {
protected:
    Registrar()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kvregistrar.XXXXXX").string();
        // mkdtemp fills in the X's in the pattern's own buffer and returns that buffer.
        folder = ::mkdtemp(pattern.data());
        log = folder / "sub" / "Excepciones.log";
    }
    ~Registrar() override { std::filesystem::remove_all(folder); }

    std::string content() const
    {
        std::ifstream in(log, std::ios::binary);
        // Read in binary mode so CR LF reaches the checks as written. When no log exists, this
        // reads as an empty string.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The line without its time stamp ("yyyy/mm/dd hh:nn:ss:zzz" and a tab).
    static std::string withoutStamp(const std::string& line) { return line.substr(24); }

    std::filesystem::path folder;
    std::filesystem::path log;
};

TEST_F(Registrar, AppendsOneLinePerRegistrationWithTheArgumentsInOrder)
{
    TExceptionRegistrarServer server(log);
    // Starts non-empty, so the check below shows that a successful call leaves it Empty.
    Variant answer = Variant(5);
    // The Message holds CR, LF and a tab, and the NativeMessage holds a NUL. The NUL needs the
    // explicit length 7, or the string would end there. Each such character becomes one blank:
    // "uno\r\ndos\tx" gives "uno  dos x".
    EXPECT_EQ(server.RegisterException("K", "ana", "PC1", "ACME", "T", 16, "Comp", "Met", "uno\r\ndos\tx",
                                       std::string("nul\0fin", 7), 158, answer),
              0);
    EXPECT_TRUE(answer.isEmpty()) << "success";
    server.RegisterException("K2", "", "", "", "L", 48, "", "", "", "", 1000, answer);
    const std::string text = content();
    // The second line starts at first + 2 and keeps its own CR LF. This shows that the lines are
    // appended, not overwritten.
    const auto first = text.find("\r\n");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(withoutStamp(text.substr(0, first)), "K\tana\tPC1\tACME\tT\t16\tComp\tMet\tuno  dos x\tnul fin\t158");
    EXPECT_EQ(withoutStamp(text.substr(first + 2)), "K2\t\t\t\tL\t48\t\t\t\t\t1000\r\n");
    struct stat info {};
    ASSERT_EQ(::stat(log.c_str(), &info), 0);
    // Only the permission bits are compared: 0600 is read and write for the owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(Registrar, AnUnwritableLogIsAFailedCall)
{
    // With a directory at the log's path, the file cannot be opened, so nothing can be written.
    std::filesystem::create_directories(log);   // a folder where the file should be
    TExceptionRegistrarServer server(log);
    Variant answer;
    // 0x80004005 is E_FAIL. The cast compares the negative int32 with its unsigned bit pattern.
    EXPECT_EQ(static_cast<std::uint32_t>(server.RegisterException("K", "", "", "", "T", 16, "", "", "", "", 1, answer)),
              0x80004005u);
}

TEST_F(Registrar, InstallingMakesTheClassAvailableToTheDriver)
{
    // While no class is set, creating the registrar throws, just as for a class that is not
    // installed.
    ScopedExceptionRegistrarClass none(nullptr);
    EXPECT_THROW(CreateExceptionRegistrar(), EOleSysError);
    InstallExceptionRegistrar(log);
    Variant answer;
    EXPECT_EQ(CreateExceptionRegistrar()->RegisterException("K", "u", "t", "c", "S", 64, "", "", "m", "n", 7, answer), 0);
    // The leading tab anchors the match to the field right after the time stamp.
    EXPECT_NE(content().find("\tK\tu\tt\tc\tS\t64\t\t\tm\tn\t7\r\n"), std::string::npos);
}

// Runs kvregistrar with `args`, using its path as argv[0]. Returns its exit status, or -1 when it
// cannot be spawned or does not exit normally.
int run(std::vector<std::string> args)
{
    args.insert(args.begin(), KV_REGISTRAR);
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, KV_REGISTRAR, nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(Registrar, TheProgramRegistersFromItsCommandLine)
{
    EXPECT_EQ(run({"--log", log.string(), "K", "ana", "PC1", "ACME", "T", "16", "Comp", "Met", "msg", "nat", "158"}), 0);
    EXPECT_NE(content().find("\tK\tana\tPC1\tACME\tT\t16\tComp\tMet\tmsg\tnat\t158\r\n"), std::string::npos);
    // Too few arguments: exits with the usage status 2.
    EXPECT_EQ(run({"--log", log.string(), "K"}), 2);
    // "x16" is not read whole as an integer, so the program refuses it, also with 2.
    EXPECT_EQ(run({"--log", log.string(), "K", "a", "b", "c", "T", "x16", "C", "M", "m", "n", "1"}), 2);
}

} // namespace
} // namespace kv::registrar
