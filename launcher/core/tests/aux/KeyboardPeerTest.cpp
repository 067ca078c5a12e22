// The on-screen keyboard program speaks the auxiliary programs' protocol on its control socket.

#include "AuxTestSupport.h"

#include "launcher/core/AuxSockets.h"
#include "runtime/os/CleanSpawn.h"
#include "runtime/os/testing/OtherAccount.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <thread>

namespace kv::launcher::testing {
namespace {

using namespace std::chrono_literals;

TEST(KeyboardPeer, AnswersTheProtocolAndEndsOnClose)
{
    TestRuntimeFolder();
    // The keyboard starts with four numbers as its parameters.
    const auto outcome = os::spawnClean(KV_KEYBOARD, {KV_KEYBOARD, "200", "21", "421", "121"});
    ASSERT_EQ(outcome.error, 0);
    const auto socket = AuxControlSocket(outcome.pid);
    // Up to 500 checks 20 ms apart, about 10 s, for the control socket to start listening.
    for (int i = 0; i < 500 && !SomebodyListens(socket); ++i)
        std::this_thread::sleep_for(20ms);
    ASSERT_TRUE(SomebodyListens(socket));

    struct Case { const char* request; const char* answer; };
    // Requests are sent in order, so "status" reports only the valid "msg 5 9" and the one
    // activation; "msg 5" and "nonsense" count nothing, and "close" ends the keyboard.
    for (const auto& c : {Case {"caption", "Teclado en pantalla"}, Case {"msg 5 9", "ok"}, Case {"msg 5", "error"},
                          Case {"activate", "ok"}, Case {"nonsense", "error"},
                          Case {"status", "messages 1 last 5 9 activations 1"}, Case {"close", "ok"}}) {
        const AskOutcome asked = AskLine(socket, c.request, 20s);
        EXPECT_EQ(asked.state, AskState::Answered) << c.request;
        EXPECT_EQ(asked.answer, c.answer) << c.request;
    }
    int status = 0;
    for (int i = 0; i < 500 && ::waitpid(outcome.pid, &status, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(20ms);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "still running or failed";
    ::kill(outcome.pid, SIGKILL);
}

// Another account's program that reaches the socket gets no answer and cannot close the keyboard.
// (Needs root to become another account.)
TEST(KeyboardPeer, AnotherUserIsNotServed)
{
    // Skipped without root, since becoming another account needs it.
    if (::geteuid() != 0)
        GTEST_SKIP() << "becoming another account needs root";
    TestRuntimeFolder();
    const auto outcome = os::spawnClean(KV_KEYBOARD, {KV_KEYBOARD});
    ASSERT_EQ(outcome.error, 0);
    const auto socket = AuxControlSocket(outcome.pid);
    for (int i = 0; i < 500 && !SomebodyListens(socket); ++i)
        std::this_thread::sleep_for(20ms);
    // Open the way on purpose: only the keyboard's own check stands.
    ::chmod(TestRuntimeFolder().c_str(), 0711);
    ::chmod(socket.c_str(), 0777);
    // It starts as NobodyListens, so a request that was never made cannot pass the check below.
    AskState asked = AskState::NobodyListens;
    bool reached = false;
    int status = 0;
    {
        kv::os::testing::OtherAccountDoorway otherAccount(socket);
        // The request goes through the doorway's path(), and reached() reports whether it got to
        // the socket.
        asked = AskLine(otherAccount.path(), "close", 1s).state;
        reached = otherAccount.reached();
    }
    ::chmod(TestRuntimeFolder().c_str(), 0700);
    // The test passes only when the other account reached the socket yet got no answer.
    EXPECT_TRUE(reached && asked == AskState::NoAnswer) << "reached and answered, or never reached";
    std::this_thread::sleep_for(100ms);
    // After 100 ms the keyboard must still be running, so the refused "close" had no effect.
    EXPECT_EQ(::waitpid(outcome.pid, &status, WNOHANG), 0) << "the keyboard ended";
    // The keyboard's own user is still served after the refusal.
    EXPECT_EQ(AskLine(socket, "caption", 20s).answer, "Teclado en pantalla");
    ::kill(outcome.pid, SIGKILL);
    ::waitpid(outcome.pid, &status, 0);
}

} // namespace
} // namespace kv::launcher::testing
