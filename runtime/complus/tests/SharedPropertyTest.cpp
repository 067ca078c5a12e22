/*
 * Checks the shared property store through TMTSharedProperty and SharedPropertyManager: concurrent
 * creation of one group and property, value round trips, refused writes, and exact-case names with
 * a fixed lock mode. The tests expect CreateGroup and CreateProperty to return false when they
 * made the item and true when it already existed. Each test uses its own group names, since a new
 * TMTSharedProperty sees groups made by earlier ones.
 */
#include "runtime/complus/SharedPropertyManager.h"
#include "runtime/complus/TMTSharedProperty.h"
#include "runtime/core/testing/TestThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace kv {
namespace {

// Of many objects creating the same group and property at once, exactly one hears "new": that
// one fills the value, the others find it filled.
TEST(SharedProperties, ExactlyOneRacingCreatorHearsNew)
{
    constexpr int kThreads = 16;
    std::atomic<int> newGroups{0}, newProperties{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.push_back(TestThread([&] {
            TMTSharedProperty shared;
            // False means this thread made the group, so across 16 racing threads the counter
            // should end at exactly 1.
            if (!shared.CreateGroup("Race_group")) ++newGroups;
            if (!shared.CreateProperty("Race_group", "Race_groupServer")) ++newProperties;
        }));
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(newGroups.load(), 1);
    EXPECT_EQ(newProperties.load(), 1);
    // A fresh instance made after the race still finds the group, so the store outlives the
    // instances that filled it.
    EXPECT_TRUE(TMTSharedProperty().CreateGroup("Race_group"));
}

TEST(SharedProperties, ValuesComeBackAsTextAndAbsentOnesAsEmpty)
{
    TMTSharedProperty shared;
    shared.CreateGroup("Values_group");
    ASSERT_FALSE(shared.CreateProperty("Values_group", "Number"));
    EXPECT_TRUE(shared.SetValue("Values_group", "Number", Variant(42)));

    Variant value;
    shared.GetValue("Values_group", "Number", value);
    // The integer 42 goes in but comes back as a string.
    EXPECT_EQ(value.type(), VT_BSTR);
    EXPECT_EQ(VarToStr(value), "42");

    // `value` still holds "42" here, so an empty result shows that GetValue clears it rather than
    // leaving the old value.
    shared.GetValue("Values_group", "Missing", value);
    EXPECT_TRUE(value.isEmpty());
    shared.GetValue("No_such_group", "Number", value);
    EXPECT_TRUE(value.isEmpty());
}

TEST(SharedProperties, SettingARequiresItsPropertyToExist)
{
    TMTSharedProperty shared;
    shared.CreateGroup("Set_group");
    // Writing to a property or group that was never created is refused, not treated as an implicit
    // create.
    EXPECT_FALSE(shared.SetValue("Set_group", "Never_created", Variant("x")));
    EXPECT_FALSE(shared.SetValue("Set_missing_group", "P", Variant("x")));
}

TEST(SharedProperties, NamesAreExactAndTheFirstCreatorsLockModeStays)
{
    auto& manager = SharedPropertyManager::instance();
    EXPECT_FALSE(manager.CreateGroup("Case_group", "ilcq6"));
    // Names match exactly, so "CASE_GROUP" is a second new group and this call returns false.
    EXPECT_FALSE(manager.CreateGroup("CASE_GROUP", "other"));
    EXPECT_TRUE(manager.CreateGroup("Case_group", "other"));
    // The repeated create with "other" does not replace the lock mode the first creator chose.
    EXPECT_EQ(manager.GroupLockMode("Case_group"), "ilcq6");
    EXPECT_TRUE(TMTSharedProperty().ProbeManager());
}

} // namespace
} // namespace kv
