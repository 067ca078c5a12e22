/*
 * Tests the update administrator against real files in a temporary folder. The fixture writes a
 * shell program that records its arguments and installation, lists it in a manifest, and points
 * the settings at a fresh source folder and program folder. The tests drive the administrator
 * directly, through the late-bound object after registration, and as a separate process. Each then
 * reads the files the started program writes and the log. The started program runs on its own, so
 * waitForFile polls until its marker appears.
 */
#include "outside/update/UpdateAdministrator.h"
#include "outside/update/UpdateAdministratorClass.h"

#include "runtime/com/ComErrors.h"
#include "runtime/os/tests/TestSupport.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace kv::update {
namespace {

namespace fs = std::filesystem;
using os::testing::ScopedEnv;
using os::testing::TempFolder;

std::optional<std::string> waitForFile(const fs::path& file)
{
    // Polls every 10 ms, up to 3000 times. The script writes a temporary name and renames it, so a
    // file found here is already complete.
    for (int i = 0; i < 3000; ++i) {   // up to 30 s on a loaded machine; ends when the file is there
        if (fs::exists(file))
            return os::testing::ReadText(file);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::nullopt;
}

// A source folder with one program that records its arguments, listed in the manifest, and an
// empty program folder.
class UpdateFixture : public ::testing::Test {
protected:
    UpdateFixture()
    {
        fs::create_directories(source());
        fs::create_directories(target());
        addProgram("ventas.exe");
    }

    void addProgram(const std::string& name)
    {
        // Each argument is written in brackets, so "[ ][A]" shows a blank argument arrived as one
        // argument. The files land in the program folder because the program is started there.
        std::ofstream(source() / name) << "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done > started.tmp\n"
                                          "printf %s \"$KOVEX_INSTALLATION\" > installation\n"
                                          "mv started.tmp started\n";
        // Appended in sha256sum's two-blank form, with the digest of the file exactly as just
        // written.
        std::ofstream(source() / "manifest.sha256", std::ios::app)
            << FileSha256(source() / name) << "  " << name << "\n";
    }

    // The log's folder does not exist yet, so log has to create it.
    UpdateSettings settings() const { return {source(), target(), temp_.path() / "log" / "update.log"}; }
    fs::path source() const { return temp_.path() / "origen"; }
    fs::path target() const { return temp_.path() / "programas"; }

    TempFolder temp_;
    ScopedEnv root_{"KOVEX_ROOT", temp_.path().string()};
};

TEST_F(UpdateFixture, ListedProgramIsCopiedStartedAndLogged)
{
    UpdateAdministrator administrator(settings());
    // The command line holds three quoted arguments: a blank, "A", and a name with a space and an
    // accent. They are checked as three bracketed values.
    EXPECT_TRUE(administrator.ActualizarEjecutable("ventas.exe", "\" \" \"A\" \"JUAN PÉREZ\"", true, "DEMO01"));
    EXPECT_EQ(os::testing::ReadText(target() / "ventas.exe"), os::testing::ReadText(source() / "ventas.exe"));
    EXPECT_EQ(waitForFile(target() / "started"), "[ ][A][JUAN PÉREZ]");
    // The program learns which installation it works on.
    EXPECT_EQ(os::testing::ReadText(target() / "installation"), "DEMO01");

    const std::string log = os::testing::ReadText(settings().logFile);
    // The flag true is logged as 1.
    EXPECT_NE(log.find("\tActualizarEjecutable\tventas.exe\t\" \" \"A\" \"JUAN PÉREZ\"\t1\tDEMO01\n"), std::string::npos)
        << log;
    EXPECT_NE(log.find("\tIniciado\t"), std::string::npos) << log;
    struct stat info {};
    ASSERT_EQ(::stat(settings().logFile.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(UpdateFixture, UnlistedChangedOrClimbingFilesAreRefused)
{
    // extra.exe is in the source but not the manifest. contab.exe is listed and then changed.
    // fuera.exe lies outside the source and can only be reached by climbing.
    std::ofstream(source() / "extra.exe") << "#!/bin/sh\n";
    addProgram("contab.exe");
    std::ofstream(source() / "contab.exe", std::ios::app) << "# changed after the manifest\n";
    std::ofstream(temp_.path() / "fuera.exe") << "#!/bin/sh\n";

    UpdateAdministrator administrator(settings());
    // Each name is refused by a different check: unlisted, changed digest, path separator, empty
    // name, and absent from both source and manifest.
    for (const char* name : {"extra.exe", "contab.exe", "../fuera.exe", "", "nada.exe"})
        EXPECT_FALSE(administrator.ActualizarEjecutable(name, "", true, "DEMO01")) << name;
    EXPECT_TRUE(fs::is_empty(target())) << "nothing was put in place";
    // With no source folder, even a listed program is refused.
    UpdateAdministrator noSource({{}, target(), settings().logFile});
    EXPECT_FALSE(noSource.ActualizarEjecutable("ventas.exe", "", true, "DEMO01"));
    EXPECT_FALSE(fs::exists(target() / "ventas.exe"));

    const std::string log = os::testing::ReadText(settings().logFile);
    EXPECT_NE(log.find("\tRechazado\tSHA-256 distinto\tcontab.exe\n"), std::string::npos) << log;
    EXPECT_NE(log.find("\tRechazado\tno figura en el manifiesto\textra.exe\n"), std::string::npos) << log;
    EXPECT_NE(log.find("\tRechazado\tnombre de archivo inválido\t../fuera.exe\n"), std::string::npos) << log;
}

// Until the registration step has run, the launcher's creation fails as for any class that is
// not installed; afterwards the object answers ActualizarEjecutable by late binding.
TEST_F(UpdateFixture, ObjectExistsOnlyOnceRegistered)
{
    ScopedEnv sourceEnv("KOVEX_UPDATE_SOURCE", source().string());
    ScopedEnv targetEnv("KOVEX_UPDATE_TARGET", target().string());
    ScopedEnv logEnv("KOVEX_UPDATE_LOG", settings().logFile.string());
    try {
        CreateUpdateAdministrator();
        FAIL() << "made without registration";
    } catch (const EOleSysError& e) {
        EXPECT_EQ(e.ErrorCode(), REGDB_E_CLASSNOTREG);
    }

    RegisterUpdateAdministrator(KV_UPDATE_ADMINISTRATOR);
    const auto object = CreateUpdateAdministrator();
    ASSERT_TRUE(object);
    DispId id = 0;
    // The name lookup ignores case: the lower-case spelling still finds id 1.
    ASSERT_EQ(object->GetIDsOfNames("actualizarejecutable", id), S_OK);
    EXPECT_EQ(id, kActualizarEjecutable);
    // Arguments travel last first.
    std::vector<Variant> args{Variant("DEMO01"), Variant(true), Variant("\"x y\""), Variant("ventas.exe")};
    Variant result;
    ExcepInfo excep;
    ASSERT_EQ(object->Invoke(id, DISPATCH_METHOD, args, &result, &excep), S_OK) << excep.description;
    EXPECT_EQ(waitForFile(target() / "started"), "[x y]");

    UnregisterUpdateAdministrator();
    EXPECT_THROW(CreateUpdateAdministrator(), EOleSysError);
}

int runProgram(const std::vector<std::string>& items)
{
    std::vector<char*> argv;
    for (const auto& item : items)
        argv.push_back(const_cast<char*>(item.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // The child gets this process's environment, so the ScopedEnv values reach it. The result is
    // -1 when the program cannot be started or does not exit normally.
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The launcher's self-update: kind, the quoted file name, then its own arguments.
TEST_F(UpdateFixture, ProgramTakesTheLaunchersParameters)
{
    ScopedEnv sourceEnv("KOVEX_UPDATE_SOURCE", source().string());
    ScopedEnv targetEnv("KOVEX_UPDATE_TARGET", target().string());
    ScopedEnv logEnv("KOVEX_UPDATE_LOG", settings().logFile.string());
    // The recorded "[1][a b]" shows that the empty argument is not passed on and that the inner
    // quotes are removed.
    EXPECT_EQ(runProgram({KV_UPDATE_ADMINISTRATOR, "EjecutableCliente", "ventas.exe", "1", "", "a \"b\""}), 0);
    EXPECT_EQ(waitForFile(target() / "started"), "[1][a b]");
    EXPECT_NE(os::testing::ReadText(settings().logFile).find("\tPrograma\tEjecutableCliente\tventas.exe\t"), std::string::npos);

    // A refused request exits with 1, and too few arguments exit with 2.
    EXPECT_EQ(runProgram({KV_UPDATE_ADMINISTRATOR, "EjecutableCliente", "nada.exe"}), 1);
    EXPECT_EQ(runProgram({KV_UPDATE_ADMINISTRATOR}), 2);
}

// The launcher names itself with its folder: its update is put in place there; a relative or
// missing folder is refused.
TEST_F(UpdateFixture, ALauncherNamedWithItsFolderIsUpdatedThere)
{
    const fs::path launcher = temp_.path() / "lanzador";
    fs::create_directories(launcher);
    UpdateAdministrator administrator(settings());
    // An absolute, existing folder receives the update instead of the configured program folder,
    // which stays untouched.
    EXPECT_TRUE(administrator.RunRequest("EjecutableCliente", (launcher / "ventas.exe").string(), {"x"}));
    EXPECT_EQ(waitForFile(launcher / "started"), "[x]");
    EXPECT_FALSE(fs::exists(target() / "ventas.exe"));

    // A relative folder is refused, and so is an absolute folder that does not exist.
    EXPECT_FALSE(administrator.RunRequest("EjecutableCliente", "lanzador/ventas.exe", {}));
    EXPECT_FALSE(administrator.RunRequest("EjecutableCliente", (temp_.path() / "no-existe" / "ventas.exe").string(), {}));
    EXPECT_NE(os::testing::ReadText(settings().logFile).find("Rechazado\tcarpeta de programa inválida"), std::string::npos);
}

} // namespace
} // namespace kv::update
