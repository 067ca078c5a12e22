// Password guessing meets growing back-off windows per user name and caller; time is the clock
// seam's, moved by hand.

#include "outside/dashboard/GuessLimiter.h"

#include "runtime/core/Seams.h"
#include "runtime/core/testing/ManualClock.h"
#include "runtime/text/Text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv::tablero {
namespace {

using namespace std::chrono_literals;

class GuessLimiterTest : public ::testing::Test {
protected:
    ManualClock time;
    ScopedSeam<Clock> seam{time};
    std::vector<std::string> logged;
    GuessLimiter limiter{GuessLimits{3, 1000ms, 4000ms, 100}, [this](const std::string& line) { logged.push_back(line); }};

    static bool Known(std::string_view user) { return text::equalsIgnoreCase(user, "ana") || text::equalsIgnoreCase(user, "luis"); }

    // A sign-on with the right or a wrong password; answers whether the password was checked.
    bool Try(std::string_view user, bool right, std::string_view caller = "127.0.0.1")
    {
        bool checked = false;
        limiter.Checked(user, Known(user), caller, [&] {
            checked = true;
            return right;
        });
        return checked;
    }
    // Whether a sign-on would be checked, counting nothing (a check that raises has no outcome).
    bool Allowed(std::string_view user, std::string_view caller = "127.0.0.1")
    {
        struct Probe {};
        try {
            limiter.Checked(user, Known(user), caller, []() -> bool { throw Probe{}; });
        } catch (const Probe&) {
            return true;
        }
        return false;
    }
    void fail(std::string_view user, int times)
    {
        for (int i = 0; i < times; ++i) ASSERT_TRUE(Try(user, false)) << user << ", failure " << i;
    }
};

// Three failures are free; the fourth attempt within the next second is refused, whatever the
// name's case; after the window it is checked again, and each further failure doubles the window
// up to the longest one.
TEST_F(GuessLimiterTest, WindowsOpenAfterTheFreeFailuresAndGrow)
{
    fail("ana", 3);
    EXPECT_FALSE(Allowed("ana"));
    EXPECT_FALSE(Allowed("ANA"));
    EXPECT_TRUE(Allowed("luis")) << "another name is not touched";
    for (const auto expected : {1000ms, 2000ms, 4000ms, 4000ms}) {
        // The window began at the last failure: refused just before its end, allowed at it.
        time.elapsed += expected - 1ms;
        EXPECT_FALSE(Allowed("ana")) << expected.count();
        time.elapsed += 1ms;
        ASSERT_TRUE(Try("ana", false)) << expected.count();
    }
}

// A success clears the caller's own count; a familiar caller's failures older than the longest
// window are forgotten.
TEST_F(GuessLimiterTest, SuccessAndTimeClearTheCount)
{
    fail("ana", 2);
    ASSERT_TRUE(Try("Ana", true));
    fail("ana", 2);
    EXPECT_TRUE(Allowed("ana")) << "two failures since the success are free";
    time.elapsed += 4001ms;
    fail("ana", 2);
    EXPECT_TRUE(Allowed("ana")) << "the old failures no longer count";
    EXPECT_TRUE(Try("ana", false));
    EXPECT_FALSE(Allowed("ana"));
}

// Each window is logged once, when it opens, on one line, with the name and the caller and nothing
// else.
TEST_F(GuessLimiterTest, LogsEachWindowOnceOnOneLine)
{
    fail("ana\r\nFORJADO", 3);
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(Allowed("ana\r\nFORJADO"));
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0], "kvtablerod: demasiados intentos fallidos para el usuario \"ana  FORJADO\" desde 127.0.0.1; "
                         "se rechazan sin comprobar durante 1000 ms los de todo llamador no habitual");
    time.elapsed += 1000ms;
    EXPECT_TRUE(Try("ana\r\nFORJADO", false));
    EXPECT_EQ(logged.size(), 2u);
}

// The table of names is bounded: a flood of made-up names makes room among made-up names, never
// pushing out a user's count.
TEST_F(GuessLimiterTest, AFloodOfNamesDoesNotFreeAGuessedName)
{
    fail("ana", 3);
    for (int i = 0; i < 500; ++i) Try("inventado-" + std::to_string(i), false, "127.0.0." + std::to_string(i % 200 + 2));
    EXPECT_FALSE(Allowed("ana"));
}

// The user signs on from the address it signed on from before while guesses from other addresses
// hold the name back: the user is checked and accepted every time, the guessers share one window.
TEST_F(GuessLimiterTest, GuessersElsewhereNeverHoldBackTheUsersOwnAddress)
{
    ASSERT_TRUE(Try("ana", true, "127.0.0.1"));
    for (int i = 0; i < 20; ++i) {
        Try("ana", false, "127.0.0." + std::to_string(i + 2));
        EXPECT_TRUE(Try("ana", true, "127.0.0.1")) << i;
        time.elapsed += 100ms;
    }
    EXPECT_FALSE(Allowed("ana", "127.0.0.99"));
    ASSERT_FALSE(logged.empty());
    EXPECT_NE(logged[0].find("desde 127.0.0.4;"), std::string::npos) << logged[0];
}

} // namespace
} // namespace kv::tablero
