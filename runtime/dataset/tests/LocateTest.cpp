// Locate and Lookup: exact, case-insensitive and partial keys, several key fields, no match.

#include "runtime/dataset/tests/DataSetFixture.h"

namespace kv::testing {
namespace {

TEST(Locate, FindsTheFirstMatchingRecord)
{
    // A foundId of 0 means no record matches.
    struct Case { const char* fields; Variant key; TLocateOptions options; int foundId; };
    // "ID; NAME" is still read as two fields despite the space: the pair finds no record, but no
    // error is raised.
    const std::vector<Case> cases = {
        {"ID", 3, 0, 3},
        {"ID", "4", 0, 4},                                  // compared as values
        {"NAME", "tuerca", 0, 0},                           // case matters without the option
        {"NAME", "tuerca", loCaseInsensitive, 2},
        {"NAME", "Tornill", 0, 0},                          // a partial key needs the option
        {"NAME", "Tornill", loPartialKey, 1},
        {"NAME", "tornill", loPartialKey, 3},               // partial but case-sensitive
        {"NAME", "TORNILLE", loPartialKey | loCaseInsensitive, 3},
        {"ID;NAME", VarArrayOf({5, "Clavo"}), 0, 5},
        {"ID; NAME", VarArrayOf({5, "Tuerca"}), 0, 0},
        {"PRICE", 0.5, 0, 4},
        {"PRICE", Variant::null(), 0, 0},
    };
    for (const auto& c : cases) {
        ProductsDataSet ds;
        ds.Open();
        // Each case starts on the last record, ID 5, so a failed Locate shows the cursor did not
        // move.
        ds.Last();
        EXPECT_EQ(ds.Locate(c.fields, c.key, c.options), c.foundId != 0) << c.fields << " " << VarToStr(c.key);
        EXPECT_EQ(ds.id.AsInteger(), c.foundId != 0 ? c.foundId : 5) << c.fields << " " << VarToStr(c.key);
    }
}

TEST(Locate, BadKeysAreErrors)
{
    ProductsDataSet ds;
    ds.Open();
    EXPECT_EQ(databaseErrorOf([&] { ds.Locate("COLOR", 1); }), "Field 'COLOR' not found");
    // One key value for two key fields is an error, not a failed match.
    EXPECT_EQ(databaseErrorOf([&] { ds.Locate("ID;NAME", 1); }), "Number of key values does not match the key fields");
}

TEST(Locate, FollowsTheRecordsetsFilter)
{
    ProductsDataSet ds;
    // The filter hides ID 1, and RecNo counts only the visible records, IDs 2, 4 and 5, so ID 5 is
    // record 3.
    ds.Recordset()->setFilter("PRICE < 2");
    ds.Open();
    EXPECT_FALSE(ds.Locate("ID", 1));
    EXPECT_TRUE(ds.Locate("ID", 5));
    EXPECT_EQ(ds.RecNo(), 3);
}

TEST(Lookup, AnswersValuesWithoutMoving)
{
    ProductsDataSet ds;
    ds.Open();
    EXPECT_EQ(ds.Lookup("ID", 2, "NAME").toString(), "Tuerca");
    // Two result fields return an array in the order named, ID then PRICE.
    const Variant both = ds.Lookup("NAME", "Clavo", "ID;PRICE");
    ASSERT_TRUE(both.isArray());
    EXPECT_EQ(both.array().getFlat(0).toInt32(), 5);
    EXPECT_EQ(both.array().getFlat(1).toDouble(), 0.1);
    EXPECT_TRUE(ds.Lookup("ID", 99, "NAME").isNull());
    // Lookup leaves the cursor on record 1 whether or not it finds a match.
    EXPECT_EQ(ds.RecNo(), 1);
}

} // namespace
} // namespace kv::testing
