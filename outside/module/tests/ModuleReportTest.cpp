/*
 * Tests the module program's report in three steps. ReportText is checked for its key=value lines,
 * WriteReport for how it puts the file on disk, and the built program for what it does when run as
 * a child. The child gets its report path and logon socket from the environment and starts in a
 * temporary folder. From the socket path it can find no session, so its exit status and report
 * show the no-session path.
 */
#include "outside/module/ModuleReport.h"
#include "outside/module/ShownArguments.h"

#include "runtime/os/tests/TestSupport.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

// Passed to posix_spawn so the child inherits this process's environment, including the variables
// ScopedEnv set.
extern char** environ;

namespace kv::module {
namespace {

namespace fs = std::filesystem;
using os::testing::ScopedEnv;
using os::testing::TempFolder;

TEST(ModuleReport, KeepsEveryValueOnItsLineAndNeverTheDescriptor)
{
    ModuleCommandLine line{1, "A", "JUAN", "1", 812, " ", {"/facturas", "a\nb"}};
    // "JUAN\r\nsession=live" comes out as "JUAN  session=live", with each CR and LF turned into a
    // space, so an argument cannot add a line of its own. Likewise "a\nb" becomes "a b", and
    // parameters are joined with '|'. The only session= line comes from the answer, and the
    // descriptor shows only as present or missing.
    const std::string text = ReportText({" ", "A", "JUAN\r\nsession=live"}, "/srv/prog", line,
                                        {true, "ok", true, "2: Empresa Uno|1"});
    EXPECT_EQ(text, "arg.1= \narg.2=A\narg.3=JUAN  session=live\ncwd=/srv/prog\nlayout=1\naccount=A\nuser=JUAN\n"
                    "company=1\nprocess=812\nitem= \nparameters=/facturas|a b\nsession=live\nmessage=ok\n"
                    "descriptor=present\ncompanies=2: Empresa Uno|1\n");
    // With no arguments, no command line and a default answer, no arg. lines appear and each other
    // line falls back to none, missing or empty.
    EXPECT_EQ(ReportText({}, "/", std::nullopt, {}),
              "cwd=/\nlayout=none\nsession=none\nmessage=\ndescriptor=missing\ncompanies=\n");
}

// The report shows the arguments as the window does: a parameter 6 in parentheses is a password and
// never reaches the file; any other argument comes as it arrived.
TEST(ModuleReport, MasksThePasswordAsTheWindowDoes)
{
    const std::vector<std::string> args = {"DEMO01/001", "S", "ana", "Acme", "", "(clave-secreta)", "7"};
    const std::string text = ReportText(args, "/", std::nullopt, {});
    EXPECT_EQ(text.find("clave-secreta"), std::string::npos) << text;
    // Only the inside of the parentheses is replaced, so the parentheses themselves stay on the
    // line.
    EXPECT_NE(text.find("arg.6=(" + std::string(MaskedPassword) + ")\n"), std::string::npos) << text;
    // The neighbours are written unchanged, including the empty fifth argument, so masking goes by
    // place and shape, not by content.
    EXPECT_NE(text.find("arg.3=ana\narg.4=Acme\narg.5=\n"), std::string::npos) << text;
    EXPECT_NE(text.find("arg.7=7\n"), std::string::npos) << text;
}

TEST(ModuleReport, IsWrittenWholeForTheOwnerOnly)
{
    TempFolder temp;
    const fs::path file = temp.path() / "report";
    // An existing file with other content shows that the write replaces the report whole rather
    // than appending to it.
    std::ofstream(file) << "old";
    ASSERT_TRUE(WriteReport(file, "a=1\n"));
    EXPECT_EQ(os::testing::ReadText(file), "a=1\n");
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // The report is owner-only even when it replaces a file that already existed.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // No temporary sibling is left after a successful write.
    EXPECT_FALSE(fs::exists(file.string() + ".tmp"));
    // A missing parent folder makes the write fail with false.
    EXPECT_FALSE(WriteReport(temp.path() / "no" / "report", "x"));
}

// A file planted under the report's temporary name by another account, open for all to write, is
// neither written into nor renamed into place: the report stays this account's own.
TEST(ModuleReport, AFilePlantedBesideItNeverBecomesTheReport)
{
    // Only an effective uid of 0 may chown the planted file to another account.
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another account";
    TempFolder temp;
    const fs::path file = temp.path() / "report";
    const fs::path planted = file.string() + ".tmp";
    std::ofstream(planted) << "del otro";
    ASSERT_EQ(::chown(planted.c_str(), 65534, 65534), 0);
    ::chmod(planted.c_str(), 0666);
    ASSERT_TRUE(WriteReport(file, "a=1\n"));
    struct stat info {};
    // lstat inspects the path itself, so the check sees what now sits at the report's name, not
    // what a link would lead to.
    ASSERT_EQ(::lstat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, ::geteuid());
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(os::testing::ReadText(file), "a=1\n");
    // The planted file keeps its own content, so it was neither written into nor moved into place.
    EXPECT_EQ(os::testing::ReadText(planted), "del otro");
}

// Spawns items[0] with items as argv, in the given folder, and waits for it. It returns the exit
// code, or -1 when the spawn fails or the child does not exit normally. The pointers into items
// stay valid while items lives, which covers the whole call.
int run(const std::vector<std::string>& items, const fs::path& folder)
{
    std::vector<char*> argv;
    for (const auto& item : items)
        argv.push_back(const_cast<char*>(item.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child starts in the folder, so the report's cwd line can be compared with the temporary
    // path.
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t pid = 0;
    const int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Without a live session the program says so and fails; a command line of neither layout is
// refused before anything is asked.
TEST(ModuleProgram, WithoutALiveSessionItReportsAndFails)
{
    TempFolder temp;
    const fs::path report = temp.path() / "report";
    ScopedEnv reportEnv("KOVEX_MODULE_REPORT", report.string());
    // The socket path lies in a folder that does not exist, so no session can be reached.
    ScopedEnv socketEnv("KOVEX_LOGON_SOCKET", (temp.path() / "none" / "logon.sock").string());
    ScopedEnv headless("QT_QPA_PLATFORM", "offscreen");   // no window, even where a display is named

    // A layout-1 line with no session to find ends with status 1, after the report has been
    // written.
    EXPECT_EQ(run({KV_MODULE, " ", "A", "JUAN", "1", "812", " ", " ", "/facturas"}, temp.path()), 1);
    const std::string text = os::testing::ReadText(report);
    EXPECT_NE(text.find("arg.3=JUAN\n"), std::string::npos) << text;
    EXPECT_NE(text.find("cwd=" + temp.path().string() + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find("process=812\n"), std::string::npos) << text;
    EXPECT_NE(text.find("session=none\n"), std::string::npos) << text;

    // A line of neither layout ends with status 2, and the report still records layout=none.
    EXPECT_EQ(run({KV_MODULE, "ventas"}, temp.path()), 2);
    EXPECT_NE(os::testing::ReadText(report).find("layout=none\n"), std::string::npos);
}

} // namespace
} // namespace kv::module
