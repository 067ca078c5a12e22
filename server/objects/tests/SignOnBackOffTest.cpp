// The back-off of failed sign-ons, on the process clock (a manual one here): free failures, windows
// that double up to a limit, a success that forgets, names matched as the dictionary matches them,
// one check at a time past the free failures, and a bounded number of names.

#include "server/objects/SignOnBackOff.h"

#include "platform/sysinfo/tests/SysInfoTestSupport.h"
#include "runtime/core/Seams.h"

#include <gtest/gtest.h>

#include <vector>

namespace kv::objects {
namespace {

using namespace std::chrono_literals;

class BackOff : public ::testing::Test {
protected:
    // A checked sign-on of `name` that fails; answers whether it was checked at all.
    bool Fail(const char* name = "kovex\\ana")
    {
        SignOnBackOff::Attempt attempt = backOff_.Begin("DEMO01/001", name, limits_);
        if (!attempt.Allowed()) return false;
        attempt.Failed();
        return true;
    }
    bool Allowed(const char* name = "kovex\\ana") { return backOff_.Begin("DEMO01/001", name, limits_).Allowed(); }

    sysinfo::testing::ManualClock clock_;
    ScopedSeam<Clock> seam_{clock_};
    SignOnBackOffLimits limits_{3, 10s, 35s};
    SignOnBackOff backOff_;
};

// Three failures are free; then each window doubles (10, 20, then 35 at most) and the failure
// checked after a window opens the next one. Attempts inside a window are not checked.
TEST_F(BackOff, WindowsDoubleUpToTheLimit)
{
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(Fail()) << i;
    SignOnBackOff::Attempt third = backOff_.Begin("DEMO01/001", "kovex\\ana", limits_);
    ASSERT_TRUE(third.Allowed());
    EXPECT_EQ(third.Failed(), 10s);
    struct Step { std::chrono::seconds wait; std::chrono::seconds next; };
    for (const Step& s : std::vector<Step>{{10s, 20s}, {20s, 35s}, {35s, 35s}}) {
        clock_.advance(s.wait - 1s);
        EXPECT_FALSE(Allowed()) << "inside a window of " << s.wait.count();
        clock_.advance(1s);
        SignOnBackOff::Attempt after = backOff_.Begin("DEMO01/001", "kovex\\ana", limits_);
        ASSERT_TRUE(after.Allowed()) << "after a window of " << s.wait.count();
        EXPECT_EQ(after.Failed(), s.next);
    }
}

// A success after the window forgets the name: its free failures start again.
TEST_F(BackOff, ASuccessForgetsTheName)
{
    for (int i = 0; i < 3; ++i) Fail();
    EXPECT_FALSE(Allowed());
    clock_.advance(10s);
    backOff_.Begin("DEMO01/001", "kovex\\ana", limits_).Succeeded();
    EXPECT_EQ(backOff_.NamesKept(), 0u);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(Fail()) << i;
    EXPECT_FALSE(Allowed());
}

// Names count as the dictionary matches them (trimmed, ignoring case); other names and other
// installations are untouched. An attempt that ends without an outcome counts nothing.
TEST_F(BackOff, NamesAreMatchedAsTheDictionaryMatchesThem)
{
    EXPECT_TRUE(Fail("kovex\\ana"));
    EXPECT_TRUE(Fail(" KOVEX\\Ana "));
    EXPECT_TRUE(Fail("kovex\\ANA"));
    EXPECT_FALSE(Allowed("Kovex\\ana"));
    EXPECT_TRUE(Allowed("kovex\\luis"));
    EXPECT_TRUE(backOff_.Begin("DEMO02/001", "kovex\\ana", limits_).Allowed());
    { SignOnBackOff::Attempt unfinished = backOff_.Begin("DEMO01/001", "kovex\\bea", limits_); }
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(Fail("kovex\\bea")) << i;
}

// Past its free failures a name is checked one sign-on at a time: callers that send many at once
// get no more guesses than one that waits for each answer.
TEST_F(BackOff, PastTheFreeFailuresOneCheckAtATime)
{
    for (int i = 0; i < 3; ++i) Fail();
    clock_.advance(10s);
    SignOnBackOff::Attempt first = backOff_.Begin("DEMO01/001", "kovex\\ana", limits_);
    ASSERT_TRUE(first.Allowed());
    EXPECT_FALSE(Allowed());
    first.Failed();
    EXPECT_FALSE(Allowed());   // the failure opened the next window
}

// A flood of new names keeps the table bounded and does not wipe out a name's window.
TEST_F(BackOff, AFloodOfNamesStaysBounded)
{
    for (int i = 0; i < 3; ++i) Fail();
    for (std::size_t i = 0; i < SignOnBackOff::MaxNames + 500; ++i) {
        SignOnBackOff::Attempt attempt = backOff_.Begin("DEMO01/001", "nadie" + std::to_string(i), limits_);
        attempt.Failed();
    }
    EXPECT_LE(backOff_.NamesKept(), SignOnBackOff::MaxNames);
    EXPECT_FALSE(Allowed());
}

} // namespace
} // namespace kv::objects
