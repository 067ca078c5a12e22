// The guessing policy on a clock moved by hand: windows that double, one check at a time past the
// free failures, familiar callers that others' failures never hold back, unfamiliar callers that
// share one window however many they are, and a table that made-up names cannot empty.

#include "platform/guard/GuessPolicy.h"

#include "runtime/core/Seams.h"
#include "runtime/core/testing/ManualClock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv::guard {
namespace {

using namespace std::chrono_literals;

const GuessedName Ana{"demo\n#2", true};

class GuessPolicyTest : public ::testing::Test {
protected:
    // A sign-on with a wrong password; answers whether it was checked at all.
    bool Fail(const GuessedName& name, std::string_view caller)
    {
        GuessPolicy::Attempt attempt = policy.Begin(name, caller, limits);
        if (!attempt.Allowed()) return false;
        attempt.Failed();
        return true;
    }
    // A sign-on with the right password; answers whether it was checked (and so accepted).
    bool SignOn(const GuessedName& name, std::string_view caller)
    {
        GuessPolicy::Attempt attempt = policy.Begin(name, caller, limits);
        if (!attempt.Allowed()) return false;
        attempt.Succeeded();
        return true;
    }
    bool Allowed(const GuessedName& name, std::string_view caller) { return policy.Begin(name, caller, limits).Allowed(); }

    ManualClock time;
    ScopedSeam<Clock> seam{time};
    GuessLimits limits{3, 10s, 35s, 100};
    GuessPolicy policy;
};

// Three failures are free; then each window doubles (10, 20, then 35 at most) and the failure
// checked after a window opens the next one. Attempts inside a window are not checked.
TEST_F(GuessPolicyTest, WindowsDoubleUpToTheLimit)
{
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(Fail(Ana, "10.0.0.1")) << i;
    GuessPolicy::Attempt third = policy.Begin(Ana, "10.0.0.1", limits);
    ASSERT_TRUE(third.Allowed());
    const std::optional<GuessWindow> opened = third.Failed();
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->length, 10s);
    EXPECT_TRUE(opened->shared);
    struct Step { std::chrono::seconds wait; std::chrono::seconds next; };
    for (const Step& s : std::vector<Step>{{10s, 20s}, {20s, 35s}, {35s, 35s}}) {
        time.elapsed += s.wait - 1s;
        EXPECT_FALSE(Allowed(Ana, "10.0.0.1")) << "inside a window of " << s.wait.count();
        time.elapsed += 1s;
        GuessPolicy::Attempt after = policy.Begin(Ana, "10.0.0.1", limits);
        ASSERT_TRUE(after.Allowed()) << "after a window of " << s.wait.count();
        EXPECT_EQ(after.Failed()->length, s.next);
    }
}

// Checks under way count against the free failures, and past them a count is checked one sign-on
// at a time: callers that send many at once get no more guesses than one that waits for each answer.
// A sign-on that ends without an outcome (the server failed, not the password) counts nothing and
// forgets nothing: the failures before it still open the window on time.
TEST_F(GuessPolicyTest, ASignOnEndedWithoutAnOutcomeKeepsTheFailures)
{
    for (const GuessedName& name : {Ana, GuessedName{"demo\nnadie", false}}) {
        EXPECT_TRUE(Fail(name, "10.0.0.1"));
        EXPECT_TRUE(Fail(name, "10.0.0.1"));
        EXPECT_TRUE(Allowed(name, "10.0.0.1"));   // begun, then dropped
        EXPECT_TRUE(Fail(name, "10.0.0.1"));
        EXPECT_FALSE(Allowed(name, "10.0.0.1")) << name.key << ": the third failure opens the window";
    }
}

TEST_F(GuessPolicyTest, SignOnsSentAtOnceGetNoMoreGuesses)
{
    std::vector<GuessPolicy::Attempt> burst;
    for (int i = 0; i < 3; ++i) burst.push_back(policy.Begin(Ana, "10.0.0." + std::to_string(i), limits));
    for (const auto& attempt : burst) EXPECT_TRUE(attempt.Allowed());
    EXPECT_FALSE(Allowed(Ana, "10.0.0.9")) << "three checks under way use up the free failures";
    for (auto& attempt : burst) attempt.Failed();

    time.elapsed += 10s;
    GuessPolicy::Attempt first = policy.Begin(Ana, "10.0.0.1", limits);
    ASSERT_TRUE(first.Allowed());
    EXPECT_FALSE(Allowed(Ana, "10.0.0.2"));
    first.Failed();
    EXPECT_FALSE(Allowed(Ana, "10.0.0.2")) << "the failure opened the next window";
}

// For a simulated hour, wrong passwords come five times a second from a thousand unfamiliar
// addresses, and every ten seconds the user signs on from the caller it signed on from before.
// The guesses checked stay within the design (three free, then one per window: 10 + 20 + 35 s,
// then one every 35 s) and the user's right password is checked and accepted every time.
TEST_F(GuessPolicyTest, GuessesFromManyCallersNeverHoldBackTheFamiliarCaller)
{
    ASSERT_TRUE(SignOn(Ana, "127.0.0.1"));
    int checkedGuesses = 0, signOns = 0, accepted = 0;
    for (int tick = 0; tick < 3600 * 5; ++tick) {
        time.elapsed += 200ms;
        if (Fail(Ana, "10.0." + std::to_string(tick % 1000 / 250) + "." + std::to_string(tick % 250))) ++checkedGuesses;
        if (tick % 50 == 0) {
            ++signOns;
            if (SignOn(Ana, "127.0.0.1")) ++accepted;
        }
    }
    EXPECT_EQ(accepted, signOns);
    EXPECT_LE(checkedGuesses, 3 + 2 + (3600 - 65) / 35 + 1);
    EXPECT_GE(checkedGuesses, 3);
}

// A familiar caller's own failures hold back that caller only; the success of an unfamiliar caller
// makes it familiar without forgetting the failures the unfamiliar callers share; a caller the
// transport proved nothing about never becomes familiar.
TEST_F(GuessPolicyTest, EachFamiliarCallerHasItsOwnCount)
{
    ASSERT_TRUE(SignOn(Ana, "uid 1000"));
    ASSERT_TRUE(SignOn(Ana, "127.0.0.1"));
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(Fail(Ana, "uid 1000")) << i;
    EXPECT_FALSE(Allowed(Ana, "uid 1000"));
    EXPECT_TRUE(Allowed(Ana, "127.0.0.1"));
    EXPECT_TRUE(Allowed(Ana, "10.0.0.1")) << "the unfamiliar callers' count has no failures";

    EXPECT_TRUE(SignOn(Ana, ""));
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(Fail(Ana, "10.0.0." + std::to_string(i))) << i;
    EXPECT_FALSE(Allowed(Ana, "")) << "an unproven caller stays unfamiliar";
    time.elapsed += 10s;
    EXPECT_TRUE(SignOn(Ana, "10.0.0.7"));
    EXPECT_TRUE(Fail(Ana, "10.0.0.8")) << "checked after the window";
    EXPECT_FALSE(Allowed(Ana, "10.0.0.9")) << "and it opened the next window: the success forgot nothing shared";
    EXPECT_TRUE(Allowed(Ana, "10.0.0.7")) << "the caller that signed on is familiar now";
}

// Made-up names fill the unknown names' table, each guessed into a window that ends after the known
// name's, and make room among themselves: the known name being guessed keeps its count (its next
// try from an unfamiliar caller is still refused unchecked), the table stays bounded, and a fresh
// name, known or not, is checked even when every unknown entry is held by a check under way.
TEST_F(GuessPolicyTest, MadeUpNamesNeverPushOutAKnownNamesCount)
{
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(Fail(Ana, "10.0.0.1")) << i;
    for (int i = 0; i < 5000; ++i) {
        time.elapsed += 1ms;
        for (int j = 0; j < limits.freeFailures; ++j) Fail(GuessedName{"demo\ninventado" + std::to_string(i), false}, "10.0.0.2");
    }
    EXPECT_LE(policy.UnknownNamesKept(), limits.maxUnknownNames);
    EXPECT_FALSE(Allowed(Ana, "10.0.0.3"));

    std::vector<GuessPolicy::Attempt> underWay;
    for (int i = 0; i < 200; ++i) underWay.push_back(policy.Begin(GuessedName{"demo\nlleno" + std::to_string(i), false}, "10.0.0.2", limits));
    EXPECT_TRUE(Allowed(GuessedName{"demo\nnuevo", false}, "10.0.0.4"));
    EXPECT_TRUE(Allowed(GuessedName{"demo\n#5", true}, "10.0.0.4"));
    GuessPolicy::Attempt fresh = policy.Begin(GuessedName{"demo\notro", false}, "10.0.0.4", limits);
    ASSERT_TRUE(fresh.Allowed());
    EXPECT_FALSE(fresh.Failed()) << "one failure opens no window";
}

// Failures are forgotten after a quiet time: the unfamiliar callers' only after a day, so waiting
// out the longest window buys no fresh free failures; a familiar caller's own once the longest
// window is long over.
TEST_F(GuessPolicyTest, QuietTimeForgetsFailures)
{
    ASSERT_TRUE(SignOn(Ana, "127.0.0.1"));
    for (int i = 0; i < 3; ++i) Fail(Ana, "10.0.0.1");
    for (int i = 0; i < 2; ++i) Fail(Ana, "127.0.0.1");
    time.elapsed += 36s;
    EXPECT_TRUE(Fail(Ana, "10.0.0.1"));
    EXPECT_FALSE(Allowed(Ana, "10.0.0.1")) << "a failure after the longest window still opens one";
    EXPECT_TRUE(Fail(Ana, "127.0.0.1"));
    EXPECT_TRUE(Fail(Ana, "127.0.0.1"));
    EXPECT_TRUE(Allowed(Ana, "127.0.0.1")) << "the familiar caller's old failures were forgotten";
    time.elapsed += 24h + 1s;
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(Fail(Ana, "10.0.0.1")) << i;
    EXPECT_TRUE(Allowed(Ana, "10.0.0.1")) << "a day later the shared count starts afresh";
}

} // namespace
} // namespace kv::guard
