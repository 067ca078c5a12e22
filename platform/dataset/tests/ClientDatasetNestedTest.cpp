// The client dataset as master and detail: temporary IDs carried down, a detail insert under an
// inserting master, the master marked modified by detail changes, detail edits saved before the
// master moves, and masters re-opened, also on a query that returns no rows.

#include "platform/dataset/TClientDatasetBR.h"

#include "runtime/core/Exceptions.h"
#include "runtime/data/Recordset.h"
#include "runtime/dataset/FieldKinds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv::testing {
namespace {

namespace ev = client_dataset_events;

constexpr int kNestedUpdatable = adFldUpdatable | adFldIsNullable | adFldMayBeNull;

struct Line { int id; int order; std::string item; };

// ID_LINEA, ID_PEDIDO, ITEM
RecordsetRef nestedLines(const std::vector<Line>& rows)
{
    auto rs = Recordset::Create();
    rs->Fields().Append("ID_LINEA", adInteger, 0, kNestedUpdatable);
    rs->Fields().Append("ID_PEDIDO", adInteger, 0, kNestedUpdatable);
    rs->Fields().Append("ITEM", adVarWChar, 20, kNestedUpdatable);
    rs->Open();
    for (const Line& l : rows) rs->LoadRow({Variant(l.id), Variant(l.order), Variant(l.item)});
    if (!rows.empty()) rs->MoveFirst();
    return rs;
}

// ID_PEDIDO, CLIENTE, LINEAS: order 1 with lines a and b, order 2 with line c; no rows at all when
// `empty`.
RecordsetRef nestedOrders(bool empty = false)
{
    auto rs = Recordset::Create();
    rs->Fields().Append("ID_PEDIDO", adInteger, 0, kNestedUpdatable);
    rs->Fields().Append("CLIENTE", adVarWChar, 20, kNestedUpdatable);
    rs->Fields().Append("LINEAS", adChapter, 0, adFldIsChapter);
    rs->Open();
    if (empty) return rs;
    rs->LoadRow({Variant(1), Variant("Ana"), Variant(ObjectRef(nestedLines({{10, 1, "a"}, {11, 1, "b"}})))});
    rs->LoadRow({Variant(2), Variant("Luis"), Variant(ObjectRef(nestedLines({{12, 2, "c"}})))});
    rs->MoveFirst();
    return rs;
}

std::vector<std::string> nestedItems(TDataSet& detail)
{
    std::vector<std::string> out;
    if (!detail.Active()) return out;
    for (detail.First(); !detail.Eof(); detail.Next()) out.push_back(detail.FieldByName("ITEM").AsString());
    return out;
}

struct OrdersAndLines : ::testing::Test {
    TClientDatasetBR master;
    TClientDatasetBR detail;
    std::vector<std::string> masterEvents;
    std::vector<std::string> detailEvents;

    void SetUp() override
    {
        master.setName("Pedidos");
        master.setWithID(true);
        master.setIDFieldName("id_pedido");
        detail.setWithID(true);
        detail.setIDFieldName("ID_LINEA");
        master.setRecordset(nestedOrders());
        master.Open();
        detail.setDataSetField(&master.FieldByName("LINEAS"));
        watch(master, masterEvents);
        watch(detail, detailEvents);
    }

    static void watch(TDataSet& ds, std::vector<std::string>& seen)
    {
        auto note = [&seen](const char* name) { return [&seen, name](TDataSet&) { seen.push_back(name); }; };
        ds.BeforeOpen = note("BeforeOpen");
        ds.AfterOpen = note("AfterOpen");
        ds.BeforeClose = note("BeforeClose");
        ds.BeforeEdit = note("BeforeEdit");
        ds.BeforeInsert = note("BeforeInsert");
        ds.AfterInsert = note("AfterInsert");
        ds.BeforePost = note("BeforePost");
        ds.AfterPost = note("AfterPost");
        ds.AfterDelete = note("AfterDelete");
        ds.AfterScroll = note("AfterScroll");
    }

    void addLine(const std::string& item)
    {
        detail.Insert();
        detail.FieldByName("ITEM").setAsString(item);
        detail.Post();
    }
};

// The detail's own column gets the detail's own counter; the column named like the master's ID
// column gets the master's (temporary) ID.
TEST_F(OrdersAndLines, DetailRowsTakeTheirOwnIdAndTheirMastersId)
{
    struct Expected { int line; int order; };
    master.Next();   // order 2
    addLine("d");
    EXPECT_EQ(detail.FieldByName("ID_LINEA").AsInteger(), -1);
    EXPECT_EQ(detail.FieldByName("ID_PEDIDO").AsInteger(), 2);

    master.Insert();
    EXPECT_EQ(master.FieldByName("ID_PEDIDO").AsInteger(), -1);
    master.FieldByName("CLIENTE").setAsString("Eva");
    for (const auto& [item, want] : std::vector<std::pair<std::string, Expected>>{{"x", {-2, -1}}, {"y", {-3, -1}}}) {
        addLine(item);
        EXPECT_EQ(detail.FieldByName("ID_LINEA").AsInteger(), want.line) << item;
        EXPECT_EQ(detail.FieldByName("ID_PEDIDO").AsInteger(), want.order) << item;
    }
    master.Post();
    master.First();
    ASSERT_TRUE(master.Locate("ID_PEDIDO", Variant(-1)));
    EXPECT_EQ(master.FieldByName("CLIENTE").AsString(), "Eva");
    EXPECT_EQ(nestedItems(detail), (std::vector<std::string>{"x", "y"}));
}

// The master's new row is stored first (its required check lifted for that post and back
// afterwards) and edited again, quietly; its insert is then a row of the master's recordset.
TEST_F(OrdersAndLines, ADetailInsertPostsTheInsertingMasterFirst)
{
    master.FieldByName("CLIENTE").setRequired(true);
    master.Insert();
    EXPECT_TRUE(detail.Active());
    EXPECT_EQ(detail.RecordCount(), 0);
    masterEvents.clear();

    detail.Insert();
    EXPECT_EQ(master.State(), dsEdit);
    EXPECT_EQ(master.Recordset()->RecordCount(), 3);
    EXPECT_EQ(master.Recordset()->Status(), adRecNew);
    EXPECT_TRUE(master.FieldByName("CLIENTE").Required());
    EXPECT_TRUE(masterEvents.empty()) << masterEvents.front();
    detail.FieldByName("ITEM").setAsString("z");
    detail.Post();
    EXPECT_THROW(master.Post(), EDatabaseError);   // the required value is asked for again
    master.FieldByName("CLIENTE").setAsString("Eva");
    master.Post();
    master.First();
    master.Last();
    EXPECT_EQ(nestedItems(detail), std::vector<std::string>{"z"});
}

// A posted or deleted line makes the order a modified row: the order goes into edit mode with only
// its calculated fields at work, and is saved when it moves on.
TEST_F(OrdersAndLines, DetailChangesMarkTheMasterModified)
{
    struct Case { const char* what; void (*change)(TDataSet&); };
    for (const Case& c : std::vector<Case>{
             {"post", [](TDataSet& d) { d.Edit(); d.FieldByName("ITEM").setAsString("A"); d.Post(); }},
             {"delete", [](TDataSet& d) { d.Delete(); }},
         }) {
        masterEvents.clear();
        c.change(detail);
        EXPECT_EQ(master.State(), dsEdit) << c.what;
        EXPECT_TRUE(master.Modified()) << c.what;
        EXPECT_TRUE(masterEvents.empty()) << c.what << ": " << masterEvents.front();
        master.Post();
        EXPECT_EQ(master.Recordset()->Status() & adRecModified, adRecModified) << c.what;
    }
    EXPECT_EQ(nestedItems(detail), std::vector<std::string>{"b"});
}

// Leaving the order saves the line being edited first; the lines follow the order without opening
// or closing events, and scroll once per move.
TEST_F(OrdersAndLines, TheMastersMoveSavesThePendingDetailEdit)
{
    detail.Edit();
    detail.FieldByName("ITEM").setAsString("A");
    detailEvents.clear();
    master.Next();
    EXPECT_EQ(master.State(), dsBrowse);
    EXPECT_EQ(detailEvents, (std::vector<std::string>{"BeforePost", "AfterPost", "AfterScroll"}));
    EXPECT_TRUE(detail.Changed());   // following the master is no open of the detail's own
    EXPECT_EQ(nestedItems(detail), std::vector<std::string>{"c"});
    master.Prior();
    EXPECT_EQ(nestedItems(detail), (std::vector<std::string>{"A", "b"}));
}

// A re-open binds the details again and the counters go on; a query without rows leaves the master
// empty with its details bound, no trace of the blank row and its after-open event raised once.
TEST_F(OrdersAndLines, ReOpenedMastersKeepTheirDetailsBound)
{
    addLine("l");
    ASSERT_TRUE(detail.Changed());
    master.Insert();
    master.Cancel();   // took -1
    master.Close();
    master.Open();
    EXPECT_FALSE(detail.Changed());
    EXPECT_EQ(detail.DataSetField(), master.FindField("LINEAS"));
    EXPECT_EQ(nestedItems(detail), (std::vector<std::string>{"a", "b", "l"}));
    master.Insert();
    EXPECT_EQ(master.FieldByName("ID_PEDIDO").AsInteger(), -2);
    master.Cancel();

    master.Close();
    master.setRecordset(nestedOrders(true));
    masterEvents.clear();
    master.Open();
    EXPECT_TRUE(master.IsEmpty());
    EXPECT_FALSE(master.Changed());
    EXPECT_EQ(master.State(), dsBrowse);
    EXPECT_EQ(masterEvents, (std::vector<std::string>{"BeforeOpen", "AfterOpen"}));
    EXPECT_TRUE(master.Recordset()->PendingChanges().empty());
    EXPECT_EQ(detail.DataSetField(), master.FindField("LINEAS"));
    EXPECT_EQ(detail.MasterDataSet(), &master);

    // The empty master still takes an order with lines.
    master.Insert();
    addLine("n");
    master.Post();
    EXPECT_EQ(master.RecordCount(), 1);
    EXPECT_EQ(nestedItems(detail), std::vector<std::string>{"n"});
    EXPECT_EQ(detail.FieldByName("ID_PEDIDO").AsInteger(), master.FieldByName("ID_PEDIDO").AsInteger());
}

// A blank row that cannot be stored is an error of the open that reaches the caller: the master is
// left open, empty and without the row, its mask as it was, its details bound. A read-only master
// tries no blank row and opens.
TEST_F(OrdersAndLines, ABlankRowThatCannotBePostedFailsTheOpen)
{
    struct Case { bool readOnly; const char* error; };
    for (const Case& c : std::vector<Case>{{false, "sin numerador"}, {true, ""}}) {
        master.Close();
        master.setWithID(false);
        master.OnRequireID = [](TClientDatasetBR&) { throw Exception("sin numerador"); };
        master.setReadOnly(c.readOnly);
        master.setRecordset(nestedOrders(true));
        std::string error;
        try {
            master.Open();
        } catch (const Exception& e) {
            error = e.Message();
        }
        EXPECT_EQ(error, c.error) << c.readOnly;
        EXPECT_TRUE(master.Active());
        EXPECT_EQ(master.State(), dsBrowse);
        EXPECT_TRUE(master.IsEmpty());
        EXPECT_TRUE(master.Recordset()->PendingChanges().empty());
        EXPECT_EQ(master.EventMask(), ev::All);
        EXPECT_FALSE(master.ControlsDisabled());
        EXPECT_EQ(detail.DataSetField(), master.FindField("LINEAS")) << c.readOnly;
    }
}

// Every master up the chain hands its ID down, each into the column named like its ID column.
TEST(ClientDatasetIds, IdsComeDownFromEveryMasterAbove)
{
    auto orderRows = Recordset::Create();
    orderRows->Fields().Append("ID_PEDIDO", adInteger, 0, kNestedUpdatable);
    orderRows->Fields().Append("ID_CLIENTE", adInteger, 0, kNestedUpdatable);
    orderRows->Fields().Append("LINEAS", adChapter, 0, adFldIsChapter);
    orderRows->Open();
    auto lineRows = nestedLines({{10, 1, "a"}});
    lineRows->Close();
    lineRows->Fields().Append("ID_CLIENTE", adInteger, 0, kNestedUpdatable);
    lineRows->Open();
    orderRows->LoadRow({Variant(1), Variant(5), Variant(ObjectRef(lineRows))});
    orderRows->MoveFirst();
    auto customers = Recordset::Create();
    customers->Fields().Append("ID_CLIENTE", adInteger, 0, kNestedUpdatable);
    customers->Fields().Append("PEDIDOS", adChapter, 0, adFldIsChapter);
    customers->Open();
    customers->LoadRow({Variant(5), Variant(ObjectRef(orderRows))});
    customers->MoveFirst();

    TClientDatasetBR customer, order, line;
    for (auto& [ds, id] : std::vector<std::pair<TClientDatasetBR*, const char*>>{
             {&customer, "ID_CLIENTE"}, {&order, "ID_PEDIDO"}, {&line, "ID_LINEA"}}) {
        ds->setWithID(true);
        ds->setIDFieldName(id);
    }
    customer.setRecordset(customers);
    customer.Open();
    order.setDataSetField(&customer.FieldByName("PEDIDOS"));
    line.setDataSetField(&order.FieldByName("LINEAS"));

    order.Insert();
    line.Insert();
    EXPECT_EQ(order.State(), dsEdit);   // posted for its line, edited again
    EXPECT_EQ(order.FieldByName("ID_PEDIDO").AsInteger(), -1);
    EXPECT_EQ(order.FieldByName("ID_CLIENTE").AsInteger(), 5);
    EXPECT_EQ(line.FieldByName("ID_LINEA").AsInteger(), -1);
    EXPECT_EQ(line.FieldByName("ID_PEDIDO").AsInteger(), -1);
    EXPECT_EQ(line.FieldByName("ID_CLIENTE").AsInteger(), 5);
}

TEST_F(OrdersAndLines, RefusedDetailInsertsLeaveTheMasterAlone)
{
    detail.setCanInsert(false);
    master.Insert();
    EXPECT_THROW(detail.Insert(), EAbort);
    EXPECT_EQ(master.State(), dsInsert);
    EXPECT_EQ(master.Recordset()->RecordCount(), 2);
}

} // namespace
} // namespace kv::testing
