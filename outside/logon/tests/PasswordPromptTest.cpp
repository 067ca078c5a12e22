// kvlogond's side of the sign-on dialog without a server: the dialog program is a script that
// answers as the real one does, on its output and with its exit code.

#include "outside/logon/PasswordPrompt.h"
#include "runtime/data/connection/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/eventfd.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

namespace kv::logond {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

class PasswordPrompt : public ::testing::Test {
protected:
    PromptRequest Dialog(const std::string& answer)
    {
        const fs::path script = folder_.path() / ("dialog" + std::to_string(++scripts_) + ".sh");
        std::ofstream(script) << "#!/bin/sh\n" << answer << "\n";
        fs::permissions(script, fs::perms::owner_all);
        return PromptRequest{script, "ana", "2", "DEMO01/001", 20s, -1, {}};
    }

    kv::testing::TempFolder folder_;
    int scripts_ = 0;
};

// The answer is everything the program wrote, however it wrote it, kept only when it exits 0; a
// text past the room is a failure, not a cut password.
TEST_F(PasswordPrompt, TheAnswerIsTheWholeOutputOfAProgramThatExitsZero)
{
    const std::string room(MaxTypedPasswordBytes, 'x');
    struct Case {
        std::string answer;
        PromptAnswer expected;
        std::string password;
    };
    const std::vector<Case> cases{
        {"printf '%s' 'clave con espacios '", PromptAnswer::Typed, "clave con espacios "},
        {"printf 'ab'; sleep 0.2; printf 'cd'", PromptAnswer::Typed, "abcd"},
        {"exit 0", PromptAnswer::Typed, ""},
        {"head -c 1024 /dev/zero | tr '\\0' x", PromptAnswer::Typed, room},
        {"head -c 1025 /dev/zero | tr '\\0' x", PromptAnswer::Failed, ""},
        {"printf '%s' abc; exit 1", PromptAnswer::Cancelled, ""},
        {"printf '%s' abc; exit 2", PromptAnswer::Failed, ""},
    };
    for (const Case& c : cases) {
        SecretText password(MaxTypedPasswordBytes);
        std::string failure;
        EXPECT_EQ(AskPassword(Dialog(c.answer), password, failure), c.expected) << c.answer;
        EXPECT_EQ(password.Text(), c.password) << c.answer;
        EXPECT_EQ(failure.empty(), c.expected != PromptAnswer::Failed) << c.answer;
    }
}

// A stop of the daemon ends the wait at once and kills the dialog.
TEST_F(PasswordPrompt, AStopEndsTheWait)
{
    const int stop = ::eventfd(0, EFD_CLOEXEC);
    ASSERT_GE(stop, 0);
    PromptRequest request = Dialog("exec sleep 30");
    request.wait = 60s;
    request.stopFd = stop;
    std::thread stopper([stop] {
        std::this_thread::sleep_for(200ms);
        const std::uint64_t one = 1;
        EXPECT_EQ(::write(stop, &one, sizeof one), static_cast<ssize_t>(sizeof one));
    });
    SecretText password(MaxTypedPasswordBytes);
    std::string failure;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(AskPassword(request, password, failure), PromptAnswer::Expired);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    stopper.join();
    ::close(stop);
}

TEST(SecretText, RefusesWhatPassesItsRoom)
{
    SecretText secret(4);
    EXPECT_TRUE(secret.Append("ab"));
    EXPECT_FALSE(secret.Append("cde"));
    EXPECT_EQ(secret.Text(), "ab");
    EXPECT_TRUE(secret.Append("cd"));
    EXPECT_EQ(secret.Text(), "abcd");
    secret.Wipe();
    EXPECT_EQ(secret.Text(), "");
}

} // namespace
} // namespace kv::logond
