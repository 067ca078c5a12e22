// The master link: a dataset linked to the current row of a master through a data source shows the
// rows of that row, follows the master, saves its pending edit before the master leaves its row,
// and gives a new row the master's values.

#include "platform/dataset/TCustomClientDatasetBR.h"

#include "runtime/data/Recordset.h"
#include "runtime/dataset/DataSetErrors.h"
#include "runtime/dataset/DataSource.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv::testing {
namespace {

constexpr int kLinkUpdatable = adFldUpdatable | adFldIsNullable;

// ID, CODE: (1 ANA) (2 O'NEIL) (3 Null)
RecordsetRef customers()
{
    auto rs = Recordset::Create();
    rs->Fields().Append("ID", adInteger, 0, kLinkUpdatable);
    rs->Fields().Append("CODE", adVarChar, 10, kLinkUpdatable);
    rs->Open();
    rs->LoadRow({Variant(1), Variant("ANA")});
    rs->LoadRow({Variant(2), Variant("O'NEIL")});
    rs->LoadRow({Variant(3), Variant::null()});
    rs->MoveFirst();
    return rs;
}

// NUM, ID (the customer's, read-only for the screen), CLIENT (the customer's code), NOTE
RecordsetRef linkOrders()
{
    auto rs = Recordset::Create();
    rs->Fields().Append("NUM", adInteger, 0, kLinkUpdatable);
    rs->Fields().Append("ID", adInteger, 0, adFldIsNullable | adFldUnknownUpdatable);
    rs->Fields().Append("CLIENT", adVarChar, 10, kLinkUpdatable);
    rs->Fields().Append("NOTE", adVarChar, 10, kLinkUpdatable);
    rs->Open();
    for (auto& [num, id, client] : std::vector<std::tuple<int, int, std::string>>{
             {10, 1, "ANA"}, {11, 2, "O'NEIL"}, {12, 1, "ANA"}, {13, 2, "ana"}})
        rs->LoadRow({Variant(num), Variant(id), Variant(client), Variant("")});
    rs->MoveFirst();
    return rs;
}

template <class Fn> std::string linkErrorOf(Fn fn)
{
    try {
        fn();
    } catch (const EDatabaseError& e) {
        return e.Message();
    }
    return "(no error)";
}

std::vector<int> numbers(TDataSet& ds)
{
    std::vector<int> out;
    for (ds.First(); !ds.Eof(); ds.Next()) out.push_back(ds.FieldByName("NUM").AsInteger());
    return out;
}

struct CustomersAndOrders : ::testing::Test {
    TCustomClientDatasetBR customer;
    TDataSource customerSource{&customer};
    TCustomClientDatasetBR order;

    void SetUp() override
    {
        customer.setRecordset(customers());
        customer.Open();
        order.setRecordset(linkOrders());
        order.Open();
        order.FieldByName("ID").setReadOnly(true);
    }
};

// By the field of the same name, and by an index field of another name (texts ignoring case, a
// quote in the value); a Null master value relates to no row; ending the link shows every row.
TEST_F(CustomersAndOrders, TheDetailShowsTheRowsOfTheMastersRowAndFollowsIt)
{
    struct Case { const char* masterFields; const char* indexFields; std::vector<std::vector<int>> byCustomer; };
    for (const Case& c : std::vector<Case>{{"ID", "", {{10, 12}, {11, 13}, {}}},
                                           {"CODE", "CLIENT", {{10, 12, 13}, {11}, {}}},
                                           {"ID;CODE", "ID;CLIENT", {{10, 12}, {11}, {}}}}) {
        order.setMasterFields(c.masterFields);
        order.setIndexFieldNames(c.indexFields);
        order.setMasterSource(&customerSource);
        customer.First();
        for (const auto& expected : c.byCustomer) {
            EXPECT_EQ(numbers(order), expected) << c.masterFields << " at customer " << customer.RecNo();
            customer.Next();
        }
        ASSERT_TRUE(customer.Locate("ID", Variant(2)));
        EXPECT_EQ(numbers(order), c.byCustomer[1]) << c.masterFields << " after Locate";
        order.setMasterSource(nullptr);
        EXPECT_EQ(numbers(order), (std::vector<int>{10, 11, 12, 13})) << c.masterFields;
    }
    order.setMasterFields("ID");
    order.setMasterSource(&customerSource);
    customer.Close();
    EXPECT_EQ(numbers(order), (std::vector<int>{10, 11, 12, 13}));
    customer.Open();
    EXPECT_EQ(numbers(order), (std::vector<int>{10, 12}));
}

// The link fields of a new row hold the master's values, even when the screen keeps them
// read-only; the row is then one of the master row's rows.
TEST_F(CustomersAndOrders, ANewRowTakesTheMastersValues)
{
    order.setMasterFields("ID;CODE");
    order.setIndexFieldNames("ID;CLIENT");
    order.setMasterSource(&customerSource);
    customer.Next();
    order.Insert();
    EXPECT_EQ(order.FieldByName("ID").AsInteger(), 2);
    EXPECT_EQ(order.FieldByName("CLIENT").AsString(), "O'NEIL");
    EXPECT_TRUE(order.FieldByName("ID").ReadOnly());
    EXPECT_FALSE(order.Modified());
    order.FieldByName("NUM").setAsInteger(14);
    order.Post();
    EXPECT_EQ(numbers(order), (std::vector<int>{11, 14}));
    customer.First();
    EXPECT_EQ(numbers(order), (std::vector<int>{10, 12}));

    // A master field without an index field needs a field of its name: CODE has none here.
    EXPECT_EQ(linkErrorOf([&] { order.setIndexFieldNames("ID"); }), "Field 'CODE' not found");
}

// An edit of the detail is saved before the master moves on, so it stays with its own master row.
TEST_F(CustomersAndOrders, APendingDetailEditIsSavedBeforeTheMasterMoves)
{
    order.setMasterFields("ID");
    order.setMasterSource(&customerSource);
    order.Edit();
    order.FieldByName("NOTE").setAsString("urgente");
    customer.Next();
    EXPECT_EQ(order.State(), dsBrowse);
    EXPECT_EQ(numbers(order), (std::vector<int>{11, 13}));
    customer.First();
    EXPECT_EQ(order.FieldByName("NOTE").AsString(), "urgente");
}

} // namespace
} // namespace kv::testing
