// The launcher's auxiliary programs: one process per program and key, messages to the running one,
// a dead or hung one started again, the close on exit, and the start's failures and waits.

#include "AuxTestSupport.h"

#include "launcher/core/AuxSockets.h"
#include "launcher/core/TAdministraProcesos.h"
#include "runtime/core/Exceptions.h"

#include <signal.h>

#include <gtest/gtest.h>

#include <fstream>
#include <optional>

namespace kv::launcher::testing {
namespace {

using namespace std::chrono_literals;

// The peer stops answering: signalled, then asked until it no longer answers (the answers it still
// gives before the signal is handled change nothing).
void HangNow(pid_t peer)
{
    ::kill(peer, SIGUSR1);
    // Up to 100 asks of 100 ms each, ending at the first that goes unanswered; the peer's SIGUSR1
    // handler only sets a flag, so a request may still be served before it takes effect.
    for (int i = 0; i < 100 && AskLine(AuxControlSocket(peer), "caption", 100ms).state == AskState::Answered; ++i) {
    }
}

// Each test gets a fresh manager inside an optional, so a test can destroy it early with reset()
// and watch what its destructor does to the programs.
class AdministraProcesos : public ::testing::Test {
protected:
    // Makes the runtime folder and sets KOVEX_RUNTIME_DIR before any program starts, so every
    // child inherits it.
    void SetUp() override { TestRuntimeFolder(); }
    void TearDown() override
    {
        // Every pid recorded through pidOf is killed, including replaced ones; the list can hold a
        // pid more than once because pidOf records on each call.
        for (const pid_t pid : started)
            ::kill(pid, SIGKILL);
    }

    // The peer program named as the other platform would (another case), from its folder.
    TAdministraProcesos& managerOfPeer()
    {
        // With StartFolder set to the peer's folder, callers pass only the peer's file name.
        manager->StartFolder = Folder(KV_AUX_PEER);
        return *manager;
    }
    pid_t pidOf(std::size_t entry)
    {
        // at() throws for a missing entry, and the process must be set, so call this only after a
        // start that succeeded.
        const pid_t pid = manager->Procesos().at(entry)->process->Pid();
        // Recorded at once so TearDown kills the process even when a later assertion fails.
        started.push_back(pid);
        return pid;
    }
    std::string status(pid_t pid) { return AskLine(AuxControlSocket(pid), "status", 20s).answer; }

    // std::in_place builds the manager up front; the last test resets it to run the destructor
    // mid-test.
    std::optional<TAdministraProcesos> manager {std::in_place};
    std::vector<pid_t> started;
};

TEST_F(AdministraProcesos, AskingTwiceForARunningProgramStartsOneAndPostsTwice)
{
    manager->StartFolder = Folder(KV_KEYBOARD);
    manager->RunOrActivate("KVTECLADO", "200 21 421 121", 77, 5, false, "", true);
    const pid_t first = pidOf(0);
    ASSERT_TRUE(manager->Procesos()[0]->window);
    manager->RunOrActivate("kvTeclado", "0 0 0 0", 78, 6, false, "", true);
    ASSERT_EQ(manager->Procesos().size(), 1u);
    EXPECT_EQ(pidOf(0), first);
    EXPECT_EQ(*manager->Procesos()[0]->window, first);
    EXPECT_EQ(manager->Procesos()[0]->program, "KVTECLADO");
    EXPECT_EQ(manager->Procesos()[0]->parameters, "200 21 421 121");
    // "messages 2" counts the first call's 77 5 as well as the second's 78 6, and "activations 0"
    // follows from both calls passing false in the fifth argument.
    EXPECT_EQ(status(first), "messages 2 last 78 6 activations 0");
}

TEST_F(AdministraProcesos, TwoKeysGiveTwoEntriesAndTwoProcesses)
{
    managerOfPeer();
    manager->RunOrActivate(FileName(KV_AUX_PEER), "hang 5", 0, 0, false, "uno", false);
    manager->RunOrActivate(FileName(KV_AUX_PEER), "hang 5", 0, 0, false, "dos", false);
    // Keys match without regard to case and are stored in upper case, so "UNO" finds the "uno"
    // entry and adds nothing.
    manager->RunOrActivate(FileName(KV_AUX_PEER), "hang 5", 0, 0, false, "UNO", false);
    ASSERT_EQ(manager->Procesos().size(), 2u);
    EXPECT_EQ(manager->Procesos()[0]->key, "UNO");
    EXPECT_EQ(manager->Procesos()[1]->key, "DOS");
    EXPECT_NE(pidOf(0), pidOf(1));
}

TEST_F(AdministraProcesos, AnEndedOrHungProgramIsStartedAgainAndTheOldHandleClosed)
{
    struct Case { const char* what; const char* parameters; bool kill; };
    // Both cases share one manager, each under its own key, so the first case's entry sits at
    // index 0 and the second case's at index 1.
    for (const auto& c : {Case {"ended", "hang 5", true}, Case {"hung", "hang 1000", false}}) {
        managerOfPeer();
        manager->RunOrActivate(FileName(KV_AUX_PEER), c.parameters, 0, 0, false, c.what, false);
        const std::size_t at = manager->Procesos().size() - 1;
        const pid_t old = pidOf(at);
        ASSERT_TRUE(manager->Procesos()[at]->window) << c.what;
        if (c.kill) {
            ::kill(old, SIGKILL);
            WaitGone(old);
        } else {
            HangNow(old);
        }
        // Holds both for a dead pid and for one whose control socket has stopped answering.
        EXPECT_FALSE(TAdministraProcesos::IsWindowAlive(old)) << c.what;
        manager->RunOrActivate(FileName(KV_AUX_PEER), c.parameters, 0, 0, false, c.what, false);
        const pid_t now = pidOf(at);
        EXPECT_NE(now, old) << c.what;
        // The entry's window is the new process's pid.
        EXPECT_EQ(manager->Procesos()[at]->window, now) << c.what;
        if (c.kill) {   // collected, not left a zombie
            EXPECT_FALSE(ProcessExists(old)) << c.what;
        }
    }
}

TEST_F(AdministraProcesos, AProgramThatCannotStartRaisesUnlessSilent)
{
    managerOfPeer();
    try {
        manager->RunOrActivate("no-such-program", "", 0, 0, false, "", true);
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "No se pudo crear el proceso");
    }
    manager->Silent = true;
    EXPECT_NO_THROW(manager->RunOrActivate("no-such-program", "", 0, 0, false, "", true));
    // The silent call still leaves one entry, holding neither window nor process.
    ASSERT_EQ(manager->Procesos().size(), 1u);
    EXPECT_FALSE(manager->Procesos()[0]->window);
    EXPECT_FALSE(manager->Procesos()[0]->process);
}

TEST_F(AdministraProcesos, TheParametersReachTheProgramSplitByTheOtherPlatformsRulesNeverAShell)
{
    const std::string out = (TestRuntimeFolder() / "args.txt").string();
    managerOfPeer();
    // The peer writes one line per argument it received: "a b" stays whole, \" becomes a quote,
    // "$(id)" and ";" arrive literally, and e\\f keeps both backslashes because they stand before
    // no quote.
    manager->RunOrActivate(FileName(KV_AUX_PEER), "args \"" + out + R"(" "a b" c\"d $(id) ; e\\f)", 0, 0, false, "",
                           false);
    // Recorded before the wait so TearDown kills the peer if it never ends.
    started.push_back(manager->Procesos()[0]->process->Pid());
    WaitGone(manager->Procesos()[0]->process->Pid());
    std::ifstream file(out);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string> {"a b", "c\"d", "$(id)", ";", "e\\\\f"}));
    EXPECT_FALSE(manager->Procesos()[0]->window);   // it ended without one: no 20 s wait either
}

// A program whose window never shows is waited for 20 s (on the clock seam, in 100 ms steps) and
// stays in the list without a window; the next request starts it again.
TEST_F(AdministraProcesos, AWindowNotFoundIn20SecondsLeavesTheEntryWithoutOne)
{
    managerOfPeer();
    FakeTime time;
    {
        // The seams are scoped, so only the manager's calls inside the block use the fake clock
        // and sleeper.
        ScopedSeam<Clock> clockScope(time);
        ScopedSeam<Sleeper> sleeperScope(time);
        manager->RunOrActivate(FileName(KV_AUX_PEER), "quiet", 0, 0, true, "", false);
    }
    // 200 sleeps of 100 ms make exactly 20000 ms, because only the sleeper moves the fake steady
    // clock.
    EXPECT_EQ(time.slept, 20000ms);
    EXPECT_EQ(time.sleeps, 200);
    const pid_t first = pidOf(0);
    EXPECT_FALSE(manager->Procesos()[0]->window);
    EXPECT_TRUE(ProcessExists(first));
    {
        ScopedSeam<Clock> clockScope(time);
        ScopedSeam<Sleeper> sleeperScope(time);
        manager->RunOrActivate(FileName(KV_AUX_PEER), "quiet", 0, 0, true, "", false);
    }
    // An entry without a window makes the next request start a new process; the first is left
    // running and is killed in TearDown.
    EXPECT_NE(pidOf(0), first);
}

TEST_F(AdministraProcesos, ActivatingPausesASecondThenBringsTheWindowToTheFront)
{
    manager->StartFolder = Folder(KV_KEYBOARD);
    manager->RunOrActivate("kvteclado", "", 0, 0, false, "", true);
    const pid_t pid = pidOf(0);
    FakeTime time;
    {
        ScopedSeam<Clock> clockScope(time);
        ScopedSeam<Sleeper> sleeperScope(time);
        // Passing true in the fifth argument brings the 1000 ms pause and one activation, and the
        // status counts this call's message 12 3 after the first call's.
        manager->RunOrActivate("kvteclado", "", 12, 3, true, "", true);
    }
    EXPECT_EQ(time.slept, 1000ms);
    EXPECT_EQ(status(pid), "messages 2 last 12 3 activations 1");
}

TEST_F(AdministraProcesos, TheEndClosesTheMarkedProgramsHungOnesBySignalAndLeavesTheOthers)
{
    manager->StartFolder = Folder(KV_KEYBOARD);
    manager->RunOrActivate("kvteclado", "", 0, 0, false, "cerrar", true);
    manager->RunOrActivate("kvteclado", "", 0, 0, false, "dejar", false);
    manager->StartFolder = Folder(KV_AUX_PEER);
    manager->RunOrActivate(FileName(KV_AUX_PEER), "hang 1000", 0, 0, false, "colgado", true);
    // Entries follow start order: 0 is marked to close, 1 is not, and 2 is marked and about to
    // hang.
    const pid_t closed = pidOf(0), left = pidOf(1), hung = pidOf(2);
    HangNow(hung);
    // Destroying the manager must end entries 0 and 2; the hung peer answers nothing, so it can
    // only be ended by a signal.
    manager.reset();
    EXPECT_TRUE(WaitGone(closed));
    EXPECT_TRUE(WaitGone(hung));
    EXPECT_TRUE(ProcessExists(left));
}

} // namespace
} // namespace kv::launcher::testing
