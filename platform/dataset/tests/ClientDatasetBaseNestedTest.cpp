// Nested datasets: a detail shows the chapter of its master's current row, follows the master's
// moves, and stays bound across a close and re-open of the master, also over a new recordset.

#include "platform/dataset/TCustomClientDatasetBR.h"

#include "runtime/data/Recordset.h"
#include "runtime/dataset/FieldKinds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv::testing {
namespace {

constexpr int kBaseNestedUpdatable = adFldUpdatable | adFldIsNullable;

RecordsetRef lines(std::vector<std::string> items)
{
    auto rs = Recordset::Create();
    rs->Fields().Append("ITEM", adVarChar, 20, kBaseNestedUpdatable);
    rs->Open();
    for (auto& item : items) rs->LoadRow({Variant(item)});
    if (!items.empty()) rs->MoveFirst();
    return rs;
}

// Orders with their lines as a chapter column; the order numbers start at `first`.
RecordsetRef orders(int first, std::vector<std::vector<std::string>> lineItems)
{
    auto rs = Recordset::Create();
    rs->Fields().Append("ID", adInteger, 0, kBaseNestedUpdatable);
    rs->Fields().Append("LINES", adChapter, 0, adFldIsChapter);
    rs->Open();
    for (auto& items : lineItems) rs->LoadRow({Variant(first++), Variant(lines(std::move(items)))});
    rs->MoveFirst();
    return rs;
}

std::vector<std::string> items(TDataSet& detail)
{
    std::vector<std::string> out;
    for (detail.First(); !detail.Eof(); detail.Next()) out.push_back(detail.Fields(0).AsString());
    return out;
}

struct MasterDetail : ::testing::Test {
    TCustomClientDatasetBR master;
    TCustomClientDatasetBR detail;

    void SetUp() override
    {
        master.setRecordset(orders(1, {{"a", "b"}, {"c"}, {}}));
        master.Open();
        detail.setDataSetField(&master.FieldByName("LINES"));
    }
};

TEST_F(MasterDetail, TheDetailFollowsTheMastersRow)
{
    EXPECT_EQ(master.FieldByName("LINES").DataType(), ftDataSet);
    EXPECT_EQ(items(detail), (std::vector<std::string>{"a", "b"}));
    master.Next();
    EXPECT_EQ(items(detail), (std::vector<std::string>{"c"}));
    master.Next();
    EXPECT_EQ(items(detail), std::vector<std::string>{});
    master.First();
    EXPECT_EQ(items(detail), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(master.NestedDataSets(), std::vector<TCustomClientDatasetBR*>{&detail});
}

// The master's default fields are made again at each open; the detail finds its field by name and
// reads the chapters of whatever recordset the master now shows.
TEST_F(MasterDetail, ReOpeningTheMasterKeepsTheDetailBound)
{
    struct Case { RecordsetRef recordset; std::vector<std::string> firstRow; };
    for (auto& c : std::vector<Case>{{nullptr, {"a", "b"}}, {orders(10, {{"x"}, {"y", "z"}}), {"x"}}}) {
        master.Close();
        EXPECT_FALSE(detail.Active());
        if (c.recordset) master.setRecordset(c.recordset);
        master.Open();
        EXPECT_EQ(items(detail), c.firstRow);
        EXPECT_EQ(detail.DataSetField(), master.FindField("LINES"));
        EXPECT_EQ(detail.MasterDataSet(), &master);
    }
    master.Next();
    EXPECT_EQ(items(detail), (std::vector<std::string>{"y", "z"}));
}

TEST_F(MasterDetail, ADetailWritesIntoItsChapter)
{
    detail.Edit();
    detail.Fields(0).setAsString("A");
    detail.Post();
    master.Next();
    master.First();
    EXPECT_EQ(items(detail), (std::vector<std::string>{"A", "b"}));
}

// A new master row has no lines yet: the detail answers no records and finds nothing, and shows
// the lines again when the insert is cancelled.
TEST_F(MasterDetail, UnderAnInsertingMasterTheDetailHasNoRecords)
{
    master.Insert();
    master.Fields(0).setAsInteger(4);
    EXPECT_EQ(detail.RecordCount(), 0);
    EXPECT_FALSE(detail.Locate("ITEM", Variant("a")));
    master.Cancel();
    ASSERT_TRUE(detail.Active());
    EXPECT_EQ(detail.RecordCount(), 2);
    EXPECT_TRUE(detail.Locate("ITEM", Variant("b")));
}

TEST_F(MasterDetail, UnbindingKeepsTheLastMasterAndGoneDatasetsAreForgotten)
{
    detail.setDataSetField(nullptr);
    EXPECT_FALSE(detail.Active());
    EXPECT_EQ(detail.MasterDataSet(), &master);
    EXPECT_TRUE(master.NestedDataSets().empty());
    {
        TCustomClientDatasetBR other;
        other.setDataSetField(&master.FieldByName("LINES"));
        EXPECT_EQ(items(other), (std::vector<std::string>{"a", "b"}));
    }
    EXPECT_TRUE(master.NestedDataSets().empty());
    master.Next();
}

} // namespace
} // namespace kv::testing
