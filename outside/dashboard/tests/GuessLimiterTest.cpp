// Password guessing meets growing back-off windows per user name; time is the clock seam's, moved
// by hand.

#include "outside/dashboard/GuessLimiter.h"

#include "runtime/core/Seams.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv::tablero {
namespace {

using namespace std::chrono_literals;

class ManualClock final : public Clock {
public:
    std::chrono::system_clock::time_point now() const override { return std::chrono::system_clock::time_point{} + elapsed; }
    std::chrono::steady_clock::time_point steadyNow() const override { return std::chrono::steady_clock::time_point{} + elapsed; }
    std::chrono::milliseconds elapsed{1000000};
};

class GuessLimiterTest : public ::testing::Test {
protected:
    ManualClock time;
    ScopedSeam<Clock> seam{time};
    std::vector<std::string> logged;
    GuessLimiter limiter{GuessLimits{3, 1000ms, 4000ms, 100}, [this](const std::string& line) { logged.push_back(line); }};

    void fail(std::string_view user, int times)
    {
        for (int i = 0; i < times; ++i) {
            ASSERT_TRUE(limiter.Allowed(user)) << user << ", failure " << i;
            limiter.Failed(user);
        }
    }
};

// Three failures are free; the fourth attempt within the next second is refused, whatever the
// name's case; after the window it is checked again, and each further failure doubles the window
// up to the longest one.
TEST_F(GuessLimiterTest, WindowsOpenAfterTheFreeFailuresAndGrow)
{
    fail("ana", 3);
    EXPECT_FALSE(limiter.Allowed("ana"));
    EXPECT_FALSE(limiter.Allowed("ANA"));
    EXPECT_TRUE(limiter.Allowed("luis")) << "another name is not touched";
    for (const auto expected : {1000ms, 2000ms, 4000ms, 4000ms}) {
        // The window began at the last failure: refused just before its end, allowed at it.
        time.elapsed += expected - 1ms;
        EXPECT_FALSE(limiter.Allowed("ana")) << expected.count();
        time.elapsed += 1ms;
        ASSERT_TRUE(limiter.Allowed("ana")) << expected.count();
        limiter.Failed("ana");
    }
}

// A success clears the name; failures older than the longest window are forgotten.
TEST_F(GuessLimiterTest, SuccessAndTimeClearTheCount)
{
    fail("ana", 2);
    limiter.Succeeded("Ana");
    fail("ana", 2);
    EXPECT_TRUE(limiter.Allowed("ana")) << "two failures since the success are free";
    time.elapsed += 4001ms;
    fail("ana", 2);
    EXPECT_TRUE(limiter.Allowed("ana")) << "the old failures no longer count";
    limiter.Failed("ana");
    EXPECT_FALSE(limiter.Allowed("ana"));
}

// Each window is logged once, when it opens, on one line and without anything but the name.
TEST_F(GuessLimiterTest, LogsEachWindowOnceOnOneLine)
{
    fail("ana\r\nFORJADO", 3);
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(limiter.Allowed("ana\r\nFORJADO"));
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0], "kvtablerod: demasiados intentos fallidos para el usuario \"ana  FORJADO\"; "
                         "se rechazan sin comprobar durante 1000 ms");
    time.elapsed += 1000ms;
    limiter.Failed("ana\r\nFORJADO");
    EXPECT_EQ(logged.size(), 2u);
}

// The table of names is bounded: a flood of made-up names pushes out quiet names first, never a
// name inside its window.
TEST_F(GuessLimiterTest, AFloodOfNamesDoesNotFreeAGuessedName)
{
    fail("ana", 3);
    for (int i = 0; i < 500; ++i) limiter.Failed("inventado-" + std::to_string(i));
    EXPECT_FALSE(limiter.Allowed("ana"));
}

} // namespace
} // namespace kv::tablero
