// The guessing policy on a clock moved by hand: failures that count against the source that makes
// them, free failures and then windows that double, one check at a time past them, a source
// without failures checked at once however many sign-ons it sends, a bounded table and a quiet time
// that never buys fresh guesses.

#include "platform/guard/GuessPolicy.h"

#include "runtime/core/Seams.h"
#include "runtime/core/testing/ManualClock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv::guard {
namespace {

using namespace std::chrono_literals;

class GuessPolicyTest : public ::testing::Test {
protected:
    // A sign-on with a wrong password; answers whether it was checked at all.
    bool Fail(std::string_view source)
    {
        GuessPolicy::Attempt attempt = policy.Begin(source, limits);
        if (!attempt.Allowed()) return false;
        attempt.Failed();
        return true;
    }
    // A sign-on with the right password; answers whether it was checked (and so accepted).
    bool SignOn(std::string_view source)
    {
        GuessPolicy::Attempt attempt = policy.Begin(source, limits);
        if (!attempt.Allowed()) return false;
        attempt.Succeeded();
        return true;
    }
    bool Allowed(std::string_view source) { return policy.Begin(source, limits).Allowed(); }

    ManualClock time;
    ScopedSeam<Clock> seam{time};
    GuessLimits limits{3, 10s, 35s, 100};
    GuessPolicy policy;
};

// Three failures are free; then each window doubles (10, 20, then 35 at most) and the failure
// checked after a window opens the next one. Attempts inside a window are not checked.
TEST_F(GuessPolicyTest, WindowsDoubleUpToTheLimit)
{
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(Fail("10.0.0.1")) << i;
    GuessPolicy::Attempt third = policy.Begin("10.0.0.1", limits);
    ASSERT_TRUE(third.Allowed());
    const std::optional<GuessWindow> opened = third.Failed();
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->length, 10s);
    struct Step { std::chrono::seconds wait; std::chrono::seconds next; };
    for (const Step& s : std::vector<Step>{{10s, 20s}, {20s, 35s}, {35s, 35s}}) {
        time.elapsed += s.wait - 1s;
        EXPECT_FALSE(Allowed("10.0.0.1")) << "inside a window of " << s.wait.count();
        time.elapsed += 1s;
        GuessPolicy::Attempt after = policy.Begin("10.0.0.1", limits);
        ASSERT_TRUE(after.Allowed()) << "after a window of " << s.wait.count();
        EXPECT_EQ(after.Failed()->length, s.next);
    }
}

// A sign-on that ends without an outcome (the server failed, not the password) counts nothing and
// forgets nothing: the failures before it still open the window on time.
TEST_F(GuessPolicyTest, ASignOnEndedWithoutAnOutcomeKeepsTheFailures)
{
    EXPECT_TRUE(Fail("10.0.0.1"));
    EXPECT_TRUE(Fail("10.0.0.1"));
    EXPECT_TRUE(Allowed("10.0.0.1"));   // begun, then dropped
    EXPECT_TRUE(Fail("10.0.0.1"));
    EXPECT_FALSE(Allowed("10.0.0.1")) << "the third failure opens the window";
}

// A source with no failures of its own is checked at once, any number of sign-ons together, even
// while another source is held back; one that has failed gets only what is left of its free
// failures at once, and past them one check at a time.
TEST_F(GuessPolicyTest, OnlyASourceThatFailedIsCheckedOneAtATime)
{
    for (int i = 0; i < 3; ++i) Fail("cuenta 65534");
    std::vector<GuessPolicy::Attempt> clean;
    for (int i = 0; i < 8; ++i) clean.push_back(policy.Begin("cuenta 1000", limits));
    for (const auto& attempt : clean) EXPECT_TRUE(attempt.Allowed());
    for (auto& attempt : clean) attempt.Succeeded();
    EXPECT_FALSE(Allowed("cuenta 65534"));

    EXPECT_TRUE(Fail("10.0.0.2"));
    std::vector<GuessPolicy::Attempt> burst;
    for (int i = 0; i < 3; ++i) burst.push_back(policy.Begin("10.0.0.2", limits));
    EXPECT_TRUE(burst[0].Allowed());
    EXPECT_TRUE(burst[1].Allowed());
    EXPECT_FALSE(burst[2].Allowed()) << "two checks under way use up what is left of the free failures";
    for (auto& attempt : burst) attempt.Failed();

    time.elapsed += 10s;
    GuessPolicy::Attempt first = policy.Begin("10.0.0.2", limits);
    ASSERT_TRUE(first.Allowed());
    EXPECT_FALSE(Allowed("10.0.0.2")) << "one check at a time past the free failures";
    first.Failed();
    EXPECT_FALSE(Allowed("10.0.0.2")) << "the failure opened the next window";
}

// For a simulated hour, a thousand guessing sources fail five times a second between them, and
// every ten seconds a user signs on from a source of its own: it is checked and accepted every time,
// whatever the others do. A right password forgets nothing of its source's failures.
TEST_F(GuessPolicyTest, GuessersNeverHoldBackAnotherSource)
{
    int signOns = 0, accepted = 0;
    for (int tick = 0; tick < 3600 * 5; ++tick) {
        time.elapsed += 200ms;
        Fail("10.0." + std::to_string(tick % 1000 / 250) + "." + std::to_string(tick % 250));
        if (tick % 50 == 0) {
            ++signOns;
            if (SignOn("cuenta 1000")) ++accepted;
        }
    }
    EXPECT_EQ(accepted, signOns);

    for (int i = 0; i < 3; ++i) Fail("10.1.0.1");
    time.elapsed += 10s;
    EXPECT_TRUE(SignOn("10.1.0.1"));
    EXPECT_TRUE(Fail("10.1.0.1"));
    EXPECT_FALSE(Allowed("10.1.0.1")) << "the right password gave back no free failures";
}

// One source guessing as fast as it is answered, ten tries a second for two simulated hours, over
// any user names (they make no difference): the default limits (five free, windows from 1 s
// doubling to 300 s) allow 5 + 9 checks while the windows grow (511 s) and then one each 300 s, so
// at most 24 in the first hour and 12 in every hour after.
TEST_F(GuessPolicyTest, ASourceGuessesAtMostTheStatedRate)
{
    limits = GuessLimits{};
    int checked[2] = {0, 0};
    for (int hour = 0; hour < 2; ++hour)
        for (int tick = 0; tick < 36000; ++tick) {
            time.elapsed += 100ms;
            if (Fail("203.0.113.9")) ++checked[hour];
        }
    EXPECT_EQ(checked[0], 24);
    EXPECT_EQ(checked[1], 12);
}

// Failures are forgotten only after a day without one (or longer, when the longest window makes a
// fresh start worth more), never once a window is over: waiting buys no fresh free failures.
TEST_F(GuessPolicyTest, QuietTimeForgetsFailuresOnlyWhenWaitingBuysNothing)
{
    for (int i = 0; i < 3; ++i) Fail("10.0.0.1");
    time.elapsed += 36s;
    EXPECT_TRUE(Fail("10.0.0.1"));
    EXPECT_FALSE(Allowed("10.0.0.1")) << "a failure after the longest window still opens one";
    time.elapsed += 24h;
    EXPECT_TRUE(Fail("10.0.0.1"));
    EXPECT_FALSE(Allowed("10.0.0.1")) << "a day since the first failures, not since the last";
    time.elapsed += 24h + 1s;
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(Fail("10.0.0.1")) << i;
    EXPECT_TRUE(Allowed("10.0.0.1")) << "a quiet day later the source starts afresh";

    struct Case { GuessLimits limits; std::chrono::steady_clock::duration quiet; };
    for (const Case& c : std::vector<Case>{{GuessLimits{}, 24h},
                                           {GuessLimits{5, 1s, 86400s, 10}, 86400s * (5 + 17)},
                                           {GuessLimits{100, 3600s, 3600s, 10}, 100h}})
        EXPECT_EQ(GuessPolicy::QuietTime(c.limits), c.quiet) << c.limits.longestWindow.count();
}

// Sources that fail fill the table and make room among themselves, the one that failed least lately
// first: the table stays bounded, the guesser that keeps failing keeps its window, a source under
// check is never dropped, and a source without failures needs no place at all.
TEST_F(GuessPolicyTest, TheTableOfSourcesStaysBoundedAndKeepsTheActiveGuesser)
{
    EXPECT_TRUE(Fail("10.9.9.9"));
    GuessPolicy::Attempt underWay = policy.Begin("10.9.9.9", limits);
    ASSERT_TRUE(underWay.Allowed());
    for (int i = 0; i < 5000; ++i) {
        time.elapsed += 1ms;
        Fail("10.1." + std::to_string(i / 250) + "." + std::to_string(i % 250));
        if (i % 50 == 0) Fail("10.0.0.1");
    }
    EXPECT_LE(policy.SourcesKept(), limits.maxSources);
    EXPECT_FALSE(Allowed("10.0.0.1")) << "the source failing all along kept its count";
    underWay.Failed();
    EXPECT_TRUE(Fail("10.9.9.9"));
    EXPECT_FALSE(Allowed("10.9.9.9")) << "the source under check kept its failures";
    EXPECT_TRUE(SignOn("cuenta 1000"));
    EXPECT_LE(policy.SourcesKept(), limits.maxSources);
}

} // namespace
} // namespace kv::guard
