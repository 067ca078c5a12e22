// A program's window found by the program's file name: only a running program of that name whose
// control socket answers, whatever the name's case or ".exe".

#include "AuxTestSupport.h"

#include "launcher/core/AuxSockets.h"
#include "launcher/core/ProgramWindows.h"
#include "runtime/os/CleanSpawn.h"

#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <filesystem>

namespace kv::launcher::testing {
namespace {

namespace fs = std::filesystem;

class ProgramWindows : public ::testing::Test {
protected:
    void TearDown() override
    {
        for (const pid_t pid : started_) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }

    // The peer program installed under `name` and started with `mode`; waits for its socket when
    // it opens one.
    pid_t Start(const std::string& name, std::vector<std::string> mode)
    {
        const fs::path file = TestRuntimeFolder() / name;
        fs::copy_file(KV_AUX_PEER, file, fs::copy_options::overwrite_existing);
        mode.insert(mode.begin(), file.string());
        const pid_t pid = os::spawnClean(file, mode).pid;
        EXPECT_GT(pid, 0);
        started_.push_back(pid);
        if (mode.at(1) == "hang") {
            EXPECT_TRUE(SpinUntil([&] { return SomebodyListens(AuxControlSocket(pid)); }));
        }
        return pid;
    }

private:
    std::vector<pid_t> started_;
};

TEST_F(ProgramWindows, FindsTheRunningProgramByItsFileNameIgnoringCaseAndExtension)
{
    const pid_t viewer = Start("kvtablero-cliente.exe", {"hang", "100"});
    Start("kvlive.exe", {"quiet"});   // runs, but shows no window
    struct Case { const char* name; bool found; };
    const Case cases[] = {{"kvtablero-cliente.exe", true}, {"KVTABLERO-CLIENTE", true},
                          {"/otra/carpeta/kvtablero-cliente.Exe", true}, {"kvtablero", false},
                          {"kvlive.exe", false}, {"kvtablero-cliente.exe.bak", false}};
    for (const Case& c : cases) {
        const auto window = FindProgramWindow(c.name);
        EXPECT_EQ(window.has_value(), c.found) << c.name;
        if (c.found && window) {
            EXPECT_EQ(*window, viewer) << c.name;
        }
    }
    EXPECT_TRUE(ActivateProgramWindow(viewer));
}

TEST_F(ProgramWindows, AnEndedProgramLeavesNoWindowBehindItsSocketFile)
{
    const pid_t viewer = Start("kvtablero-cliente.exe", {"hang", "100"});
    ::kill(viewer, SIGKILL);
    ::waitpid(viewer, nullptr, 0);
    EXPECT_FALSE(FindProgramWindow("kvtablero-cliente.exe"));
    EXPECT_FALSE(ActivateProgramWindow(viewer));
}

} // namespace
} // namespace kv::launcher::testing
