// The client dataset on its own: temporary IDs, permissions refused silently, the event mask, the
// changed flag, persistent fields the query no longer returns, sorting and vanished bookmarks.

#include "platform/dataset/TClientDatasetBR.h"

#include "runtime/core/Exceptions.h"
#include "runtime/data/Recordset.h"
#include "runtime/dataset/FieldKinds.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kv::testing {
namespace {

namespace ev = client_dataset_events;

// Attribute bits given to each column these tests build by hand; the tests post, insert and write
// values into them.
constexpr int kClientUpdatable = adFldUpdatable | adFldIsNullable | adFldMayBeNull;

// ID, NAME: (1 Tornillo) (2 Arandela) (3 Clavo)
RecordsetRef parts()
{
    // Built in memory with no database. LoadRow adds the rows as stored rows, which is why the
    // permission test treats them as rows not inserted since the open; MoveFirst leaves Tornillo
    // current for a dataset opened on it.
    auto rs = Recordset::Create();
    rs->Fields().Append("ID", adInteger, 0, kClientUpdatable);
    rs->Fields().Append("NAME", adVarWChar, 40, kClientUpdatable);
    rs->Open();
    for (auto& [id, name] : std::vector<std::pair<int, std::string>>{{1, "Tornillo"}, {2, "Arandela"}, {3, "Clavo"}})
        rs->LoadRow({Variant(id), Variant(name)});
    rs->MoveFirst();
    return rs;
}

// Walks from First to Eof, so the cursor ends past the last row; a caller that needs a current
// record afterwards must move back to one, as the sort test does with Locate.
std::vector<std::string> names(TDataSet& ds)
{
    std::vector<std::string> out;
    for (ds.First(); !ds.Eof(); ds.Next()) out.push_back(ds.FieldByName("NAME").AsString());
    return out;
}

// Builds a persistent field before the dataset opens. AddField takes ownership and returns a
// reference, which the open tests keep using even after the field has left the dataset's list.
template <class F> std::unique_ptr<F> named(std::string name, TFieldKind kind = fkData)
{
    auto field = std::make_unique<F>();
    field->setFieldName(std::move(name));
    field->setFieldKind(kind);
    return field;
}

// Each test gets its own dataset, open on the three parts with Tornillo current.
struct Parts : ::testing::Test {
    TClientDatasetBR ds;
    void SetUp() override
    {
        ds.setRecordset(parts());
        ds.Open();
    }
};

TEST(ClientDatasetProperties, TableAndIdNamesAreStoredTrimmedInUpperCase)
{
    TClientDatasetBR ds;
    // Leading and trailing spaces and the tab are dropped, and the mixed case is raised to upper
    // case.
    ds.setIDFieldName("  id_Cliente \t");
    ds.setTableName(" clientes ");
    EXPECT_EQ(ds.IDFieldName(), "ID_CLIENTE");
    EXPECT_EQ(ds.TableName(), "CLIENTES");
    EXPECT_EQ(ds.EventMask(), 0x7FFFFu);
    // All four permissions start on and WithID starts off, so a plain dataset neither refuses nor
    // numbers rows.
    EXPECT_TRUE(ds.CanEdit() && ds.CanInsert() && ds.CanDelete() && ds.CanCopyRecord());
    EXPECT_FALSE(ds.WithID());
}

// The counter belongs to the dataset and is never reset: a re-open goes on where it was.
TEST_F(Parts, NewRowsAreNumberedMinusOneMinusTwoAndOn)
{
    ds.setWithID(true);
    // Given in lower case; the stored name is upper case, so it matches the column ID.
    ds.setIDFieldName("id");
    std::vector<int> ids;
    for (const char* name : {"a", "b", "c"}) {
        // Insert writes the next negative number into the ID field at once, before the name is set
        // or the row posted.
        ds.Insert();
        ids.push_back(ds.FieldByName("ID").AsInteger());
        ds.FieldByName("NAME").setAsString(name);
        ds.Post();
    }
    // The three inserts take -1, -2 and -3 in order. After Close and Open the fourth insert takes
    // -4, not -1.
    EXPECT_EQ(ids, (std::vector<int>{-1, -2, -3}));
    EXPECT_TRUE(ds.Locate("ID", Variant(-2)));
    EXPECT_EQ(ds.FieldByName("NAME").AsString(), "b");
    ds.Close();
    ds.Open();
    ds.Insert();
    EXPECT_EQ(ds.FieldByName("ID").AsInteger(), -4);
}

// Without setWithID the dataset does not number rows itself. Insert calls OnRequireID once, with
// the dataset as sender, and whatever the handler writes becomes the new row's ID, here 77.
TEST_F(Parts, WithoutOwnNumberingTheIdIsAskedFor)
{
    std::vector<TClientDatasetBR*> asked;
    ds.OnRequireID = [&](TClientDatasetBR& sender) {
        asked.push_back(&sender);
        sender.FieldByName("ID").setAsInteger(77);
    };
    ds.Insert();
    EXPECT_EQ(asked, std::vector<TClientDatasetBR*>{&ds});
    EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 77);
}

// A refusal is an EAbort (silent: no message is shown for it) that leaves the dataset as it was and
// raises no event; a cleared mask bit lifts the check together with the event.
TEST(ClientDatasetPermissions, RefusalsAreSilentAndTheMaskLiftsThem)
{
    enum Op { Edit, Insert, Delete };
    struct Case {
        const char* what;
        Op op;
        bool newRow;           // act on a row inserted since the open
        std::uint32_t cleared; // mask bit taken away
        bool refused;
    };
    const std::vector<Case> cases{
        {"edit a stored row", Edit, false, 0, true},
        {"edit a row inserted since the open", Edit, true, 0, false},
        {"edit with bit 7 cleared", Edit, false, ev::BeforeEdit, false},
        {"insert", Insert, false, 0, true},
        {"insert with bit 9 cleared", Insert, false, ev::BeforeInsert, false},
        {"delete a stored row", Delete, false, 0, true},
        {"delete a row inserted since the open", Delete, true, 0, false},
        {"delete with bit 5 cleared", Delete, false, ev::BeforeDelete, false},
    };
    for (const Case& c : cases) {
        TClientDatasetBR ds;
        ds.setRecordset(parts());
        ds.Open();
        if (c.newRow) {
            // Appended and posted while the permissions are still on. The posted row stays
            // current, so the later Edit or Delete acts on this row with ID 9 and not on a stored
            // part.
            ds.Append();
            ds.FieldByName("ID").setAsInteger(9);
            ds.Post();
        }
        ds.setCanEdit(false);
        ds.setCanInsert(false);
        ds.setCanDelete(false);
        // Clearing one Before bit removes both that permission check and that event, so the case
        // with the bit cleared is accepted.
        ds.SetEventMask(ev::All & ~c.cleared);
        int beforeEvents = 0;
        // One counter serves all three Before events: a refusal must raise none of them.
        ds.BeforeEdit = ds.BeforeInsert = ds.BeforeDelete = [&](TDataSet&) { ++beforeEvents; };
        // Snapshot of the row count and current ID, which a refused operation must leave as they
        // were.
        const int count = ds.RecordCount();
        const int id = ds.FieldByName("ID").AsInteger();

        bool aborted = false;
        try {
            if (c.op == Edit) ds.Edit();
            else if (c.op == Insert) ds.Insert();
            else ds.Delete();
        } catch (const EAbort&) {
            aborted = true;
        }
        EXPECT_EQ(aborted, c.refused) << c.what;
        // Accepted cases leave the dataset in edit or insert state, so only refusals go on to the
        // state checks.
        if (!c.refused) continue;
        EXPECT_EQ(ds.State(), dsBrowse) << c.what;
        EXPECT_EQ(ds.RecordCount(), count) << c.what;
        EXPECT_EQ(ds.FieldByName("ID").AsInteger(), id) << c.what;
        EXPECT_EQ(beforeEvents, 0) << c.what;
    }
}

// One run through every kind of event; with one bit cleared, exactly that event is missing.
TEST(ClientDatasetEventMask, EachBitSwitchesItsOwnEventOff)
{
    struct Bit { std::uint32_t bit; const char* event; };
    const std::vector<Bit> bits{
        {ev::AfterCancel, "AfterCancel"}, {ev::BeforeCancel, "BeforeCancel"}, {ev::AfterClose, "AfterClose"},
        {ev::BeforeClose, "BeforeClose"}, {ev::AfterDelete, "AfterDelete"}, {ev::BeforeDelete, "BeforeDelete"},
        {ev::AfterEdit, "AfterEdit"}, {ev::BeforeEdit, "BeforeEdit"}, {ev::AfterInsert, "AfterInsert"},
        {ev::BeforeInsert, "BeforeInsert"}, {ev::AfterOpen, "AfterOpen"}, {ev::BeforeOpen, "BeforeOpen"},
        {ev::AfterPost, "AfterPost"}, {ev::BeforePost, "BeforePost"}, {ev::AfterScroll, "AfterScroll"},
        {ev::BeforeScroll, "BeforeScroll"}, {ev::CalcFields, "OnCalcFields"},
    };
    // Each call runs the same operations on a fresh dataset with the given mask and returns the
    // event names in the order they fired.
    auto run = [](std::uint32_t mask) {
        std::vector<std::string> seen;
        TClientDatasetBR ds;
        ds.setRecordset(parts());
        auto& id = ds.AddField(named<TIntegerField>("ID"));
        ds.AddField(named<TWideStringField>("NAME"));
        // A calculated field, so that OnCalcFields has something to compute and fires during the
        // run.
        ds.AddField(named<TIntegerField>("TWICE", fkCalculated));
        // SetEventMask returns the mask it replaces; on a fresh dataset that is ev::All.
        EXPECT_EQ(ds.SetEventMask(mask), ev::All);
        auto note = [&](const char* name) { return [&seen, name](TDataSet&) { seen.push_back(name); }; };
        ds.AfterCancel = note("AfterCancel");
        ds.BeforeCancel = note("BeforeCancel");
        ds.AfterClose = note("AfterClose");
        ds.BeforeClose = note("BeforeClose");
        ds.AfterDelete = note("AfterDelete");
        ds.BeforeDelete = note("BeforeDelete");
        ds.AfterEdit = note("AfterEdit");
        ds.BeforeEdit = note("BeforeEdit");
        ds.AfterInsert = note("AfterInsert");
        ds.BeforeInsert = note("BeforeInsert");
        ds.AfterOpen = note("AfterOpen");
        ds.BeforeOpen = note("BeforeOpen");
        ds.AfterPost = note("AfterPost");
        ds.BeforePost = note("BeforePost");
        ds.AfterScroll = note("AfterScroll");
        ds.BeforeScroll = note("BeforeScroll");
        ds.OnCalcFields = [&](TDataSet& d) {
            seen.push_back("OnCalcFields");
            // Reads through the reference kept from AddField: on the part with ID 2 it writes 4.
            d.FieldByName("TWICE").setAsInteger(id.AsInteger() * 2);
        };
        // Open, a scroll, an edit posted, an edit cancelled, an insert cancelled, a delete and a
        // close: together they raise each event in the list at least once.
        ds.Open();
        ds.Next();
        ds.Edit();
        ds.FieldByName("NAME").setAsString("x");
        ds.Post();
        ds.Edit();
        ds.Cancel();
        ds.Insert();
        ds.Cancel();
        ds.Delete();
        ds.Close();
        return seen;
    };
    const std::vector<std::string> all = run(ev::All);
    for (const Bit& b : bits) {
        std::vector<std::string> expected = all;
        // std::erase removes every occurrence of the name and keeps the order of the rest, so the
        // expected list is the full run minus that one event.
        std::erase(expected, std::string(b.event));
        // If the event never fired in the full run, the comparison below would pass without
        // testing its bit.
        ASSERT_NE(expected.size(), all.size()) << b.event << " never ran";
        EXPECT_EQ(run(ev::All & ~b.bit), expected) << b.event;
    }
}

TEST_F(Parts, ChangedIsSetByPostsAndDeletesAndClearedByAnOpen)
{
    EXPECT_FALSE(ds.Changed());
    ds.Edit();
    ds.FieldByName("NAME").setAsString("Tuerca");
    ds.Post();
    EXPECT_TRUE(ds.Changed());
    ds.Close();
    ds.Open();
    // Reopening resets the flag set by the earlier Post. The Delete that follows sets it again.
    EXPECT_FALSE(ds.Changed());
    ds.Delete();
    EXPECT_TRUE(ds.Changed());
}

// The form keeps pointers to its persistent fields: those the query no longer returns leave the
// list but stay alive; a lookup field whose key column is gone leaves it too.
TEST(ClientDatasetOpen, PersistentFieldsWithoutAColumnDoNotStopTheOpen)
{
    TClientDatasetBR other;
    other.setRecordset(parts());
    other.Open();
    TClientDatasetBR ds;
    ds.setRecordset(parts());
    ds.AddField(named<TIntegerField>("ID"));
    auto& gone = ds.AddField(named<TIntegerField>("PRICE"));
    auto& byGoneKey = ds.AddField(named<TWideStringField>("OTHER_NAME", fkLookup));
    byGoneKey.setLookupDataSet(&other);
    // PRICE is no column of the recordset, so this lookup has a key field that does not exist.
    byGoneKey.setKeyFields("ID;PRICE");
    byGoneKey.setLookupKeyFields("ID;ID");
    byGoneKey.setLookupResultField("NAME");
    auto& name = ds.AddField(named<TWideStringField>("NAME"));

    // Opening does not throw. PRICE and the lookup drop out, so NAME moves from index 3 to index 1
    // and FieldCount is 2.
    ASSERT_NO_THROW(ds.Open());
    EXPECT_EQ(ds.FieldCount(), 2);
    EXPECT_EQ(ds.FindField("PRICE"), nullptr);
    EXPECT_EQ(ds.FindField("OTHER_NAME"), nullptr);
    EXPECT_EQ(gone.FieldName(), "PRICE");
    // The dropped field is detached from the dataset but still alive, so the form's reference to
    // it stays valid.
    EXPECT_EQ(gone.DataSet(), nullptr);
    EXPECT_EQ(name.Index(), 1);
    EXPECT_EQ(name.AsString(), "Tornillo");
}

// Fields named as the dataset names unnamed and repeated columns are no missing columns: they stay
// bound to those columns, and only a name the query no longer gives leaves the list.
TEST(ClientDatasetOpen, PersistentFieldsOfUnnamedAndRepeatedColumnsStay)
{
    auto rs = Recordset::Create();
    // One unnamed column and two columns named ID. The dataset names them COLUMN1, ID and ID_1.
    for (const char* column : {"", "ID", "ID"}) rs->Fields().Append(column, adInteger, 0, kClientUpdatable);
    rs->Open();
    rs->LoadRow({Variant(7), Variant(1), Variant(2)});
    rs->MoveFirst();
    TClientDatasetBR ds;
    auto& unnamed = ds.AddField(named<TIntegerField>("COLUMN1"));
    auto& second = ds.AddField(named<TIntegerField>("ID_1"));
    auto& gone = ds.AddField(named<TIntegerField>("COLUMN2"));
    ds.setRecordset(rs);
    ASSERT_NO_THROW(ds.Open());
    EXPECT_EQ(ds.FieldCount(), 2);
    EXPECT_EQ(unnamed.AsInteger(), 7);
    // 2 is the third column's value, so ID_1 is bound to the repeated column, not to the first ID.
    EXPECT_EQ(second.AsInteger(), 2);
    EXPECT_EQ(gone.DataSet(), nullptr);
}

TEST(ClientDatasetOpen, ChapterColumnsShowDetalle)
{
    auto rs = Recordset::Create();
    rs->Fields().Append("ID", adInteger, 0, kClientUpdatable);
    // A chapter column whose value, loaded below, is a whole recordset.
    rs->Fields().Append("LINES", adChapter, 0, adFldIsChapter);
    rs->Open();
    rs->LoadRow({Variant(1), Variant(ObjectRef(parts()))});
    rs->MoveFirst();
    TClientDatasetBR ds;
    ds.setRecordset(rs);
    ds.Open();
    EXPECT_EQ(ds.FieldByName("LINES").DisplayText(), "Detalle");
    EXPECT_EQ(ds.FieldByName("LINES").Text(), "Detalle");
}

TEST_F(Parts, AVanishedBookmarkIsIgnored)
{
    ds.Next();
    const TBookmark gone = ds.GetBookmark();
    ds.Delete();
    ds.First();
    // The bookmark points at the deleted Arandela. GotoBookmark neither throws nor moves, so the
    // record made current by First is still current.
    ASSERT_NO_THROW(ds.GotoBookmark(gone));
    EXPECT_EQ(ds.FieldByName("NAME").AsString(), "Tornillo");
    ds.Last();
    // A bookmark from no row at all is ignored the same way, and Clavo, current after Last, stays
    // current.
    ds.GotoBookmark(Variant(12345.0));   // never a bookmark of this recordset
    EXPECT_EQ(ds.FieldByName("NAME").AsString(), "Clavo");
}

// A grid's title click: the rows come in the field's order, the current record stays current.
TEST_F(Parts, SortByOrdersTheRowsAndKeepsTheCurrentRecord)
{
    ds.Next();   // Arandela
    struct Case { std::string field; bool descending; std::vector<std::string> order; };
    // "name" in lower case is accepted, and SortFieldName reports the field's own spelling. The
    // empty name ends the sort: the rows come back in load order, 1, 2, 3.
    for (const auto& c : std::vector<Case>{
             {"name", false, {"Arandela", "Clavo", "Tornillo"}},
             {"NAME", true, {"Tornillo", "Clavo", "Arandela"}},
             {"ID", true, {"Clavo", "Arandela", "Tornillo"}},
             {"", false, {"Tornillo", "Arandela", "Clavo"}},
         }) {
        ASSERT_TRUE(ds.SortBy(c.field, c.descending)) << c.field;
        EXPECT_EQ(ds.FieldByName("NAME").AsString(), "Arandela") << c.field;
        EXPECT_EQ(ds.SortFieldName(), c.field.empty() ? "" : ds.FieldByName(c.field).FieldName());
        EXPECT_EQ(ds.SortDescending(), c.descending);
        EXPECT_EQ(names(ds), c.order) << c.field;
        // names() left the cursor past the end, so Arandela is made current again before the next
        // case checks it.
        ds.Locate("NAME", Variant("Arandela"));
    }
}

TEST(ClientDatasetSort, FieldsTheRecordsetCannotNameAreNotSorted)
{
    auto rs = Recordset::Create();
    // The dataset names these columns COLUMN1, CODE and CODE_1. Only CODE is a name the recordset
    // itself carries.
    rs->Fields().Append("", adInteger, 0, kClientUpdatable);
    rs->Fields().Append("CODE", adInteger, 0, kClientUpdatable);
    rs->Fields().Append("CODE", adInteger, 0, kClientUpdatable);
    rs->Open();
    rs->LoadRow({Variant(2), Variant(1), Variant(3)});
    rs->LoadRow({Variant(1), Variant(2), Variant(4)});
    rs->MoveFirst();
    TClientDatasetBR ds;
    ds.setRecordset(rs);
    ds.Open();
    EXPECT_FALSE(ds.SortBy("COLUMN1"));
    EXPECT_FALSE(ds.SortBy("CODE_1"));
    EXPECT_FALSE(ds.SortBy("NOSUCH"));
    // The three refused calls set no sort on the recordset.
    EXPECT_EQ(rs->Sort(), "");
    // Descending CODE puts the second row, with CODE 2, first. The first row, with CODE 1, stays
    // current.
    EXPECT_TRUE(ds.SortBy("CODE", true));
    EXPECT_EQ(ds.FieldByName("CODE").AsInteger(), 1);   // still the current record
    ds.First();
    EXPECT_EQ(ds.FieldByName("CODE").AsInteger(), 2);
}

} // namespace
} // namespace kv::testing
