// Password guessing meets growing back-off windows per source, whatever names it tries; time is the
// clock seam's, moved by hand.

#include "outside/dashboard/GuessLimiter.h"

#include "runtime/core/Seams.h"
#include "runtime/core/testing/ManualClock.h"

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

    // A sign-on with the right or a wrong password; answers whether the password was checked.
    bool Try(std::string_view user, bool right, std::string_view source = "cuenta 65534")
    {
        bool checked = false;
        limiter.Checked(user, source, [&] {
            checked = true;
            return right;
        });
        return checked;
    }
    // Whether a sign-on would be checked, counting nothing (a check that raises has no outcome).
    bool Allowed(std::string_view user, std::string_view source = "cuenta 65534")
    {
        struct Probe {};
        try {
            limiter.Checked(user, source, []() -> bool { throw Probe{}; });
        } catch (const Probe&) {
            return true;
        }
        return false;
    }
};

// Three failures of a source are free, whatever names they give; then its sign-ons are refused
// unchecked for a second, any name's, and each further failure doubles the window up to the
// longest one. A right password gives back no free failures.
TEST_F(GuessLimiterTest, WindowsOpenAfterASourcesFreeFailuresAndGrow)
{
    ASSERT_TRUE(Try("ana", false));
    ASSERT_TRUE(Try("luis", false));
    ASSERT_TRUE(Try("inventado", true)) << "a right password in between";
    ASSERT_TRUE(Try("ANA", false));
    EXPECT_FALSE(Allowed("ana"));
    EXPECT_FALSE(Allowed("luis"));
    for (const auto expected : {1000ms, 2000ms, 4000ms, 4000ms}) {
        // The window began at the last failure: refused just before its end, allowed at it.
        time.elapsed += expected - 1ms;
        EXPECT_FALSE(Allowed("ana")) << expected.count();
        time.elapsed += 1ms;
        ASSERT_TRUE(Try("ana", false)) << expected.count();
    }
}

// Each window is logged once, when it opens, on one line, with the source and the name and
// nothing else.
TEST_F(GuessLimiterTest, LogsEachWindowOnceOnOneLine)
{
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(Try("ana\r\nFORJADO", false));
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(Allowed("ana\r\nFORJADO"));
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0], "kvtablerod: demasiados intentos fallidos desde cuenta 65534 (el último, para el usuario "
                         "\"ana  FORJADO\"); se rechazan sin comprobar durante 1000 ms");
    time.elapsed += 1000ms;
    EXPECT_TRUE(Try("ana\r\nFORJADO", false));
    EXPECT_EQ(logged.size(), 2u);
}

// The user signs on from a source of its own while another source guesses the user's name: the
// user is checked and accepted every time, and no window of the guesser names the user's source.
TEST_F(GuessLimiterTest, AGuesserNeverHoldsBackAnotherSource)
{
    for (int i = 0; i < 40; ++i) {
        Try("ana", false, "cuenta 65534");
        EXPECT_TRUE(Try("ana", true, "cuenta 0")) << i;
        time.elapsed += 100ms;
    }
    EXPECT_FALSE(Allowed("ana", "cuenta 65534"));
    ASSERT_FALSE(logged.empty());
    for (const std::string& line : logged) EXPECT_EQ(line.find("cuenta 0"), std::string::npos) << line;
}

} // namespace
} // namespace kv::tablero
