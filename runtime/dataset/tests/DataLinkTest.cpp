// What data links hear from their dataset through a data source, DisableControls, and the buffer
// window a view reads its rows through.

#include "runtime/dataset/DataLink.h"
#include "runtime/dataset/DataSource.h"
#include "runtime/dataset/tests/DataSetFixture.h"

namespace kv::testing {
namespace {

// A link that records each notification as a short text, so a test can compare the whole sequence;
// onUpdateData lets a test act when the link is asked to hand over its data.
struct RecordingLink : TDataLink {
    std::vector<std::string> log;
    std::function<void()> onUpdateData;

protected:
    void ActiveChanged() override { log.push_back(Active() ? "active" : "inactive"); }
    void EditingChanged() override { log.push_back(Editing() ? "editing" : "not editing"); }
    void DataSetChanged() override { log.push_back("changed"); }
    void DataSetScrolled(int distance) override { log.push_back("scrolled " + std::to_string(distance)); }
    // A null field means the whole record changed and logs as "record *".
    void RecordChanged(TField* field) override { log.push_back("record " + (field ? field->FieldName() : std::string("*"))); }
    void UpdateData() override { log.push_back("update"); if (onUpdateData) onUpdateData(); }
    void CheckBrowseMode() override { log.push_back("check"); }
};

using Log = std::vector<std::string>;

TEST(DataLink, HearsWhatHappensToTheDataSet)
{
    // Each case compares only what act produces, after setup has run on an open dataset.
    struct Case { const char* what; std::function<void(TDataSet&)> setup, act; Log expected; };
    const auto editing = [](TDataSet& d) { d.Edit(); };
    const std::vector<Case> cases = {
        {"open", [](TDataSet& d) { d.Close(); }, [](TDataSet& d) { d.Open(); }, {"active"}},
        {"close", {}, [](TDataSet& d) { d.Close(); }, {"inactive"}},
        {"moveby", {}, [](TDataSet& d) { d.MoveBy(2); }, {"check", "scrolled 2"}},
        {"last", {}, [](TDataSet& d) { d.Last(); }, {"check", "changed"}},
        {"edit", {}, editing, {"check", "editing", "record *"}},
        {"assign", editing, [](TDataSet& d) { d.FieldByName("NAME").setAsString("x"); }, {"record NAME"}},
        {"cancel", editing, [](TDataSet& d) { d.Cancel(); }, {"check", "not editing", "changed"}},
        {"post", editing, [](TDataSet& d) { d.Post(); }, {"update", "check", "not editing", "changed"}},
    };
    // A new dataset, source and link per case keeps one case's state out of the next.
    for (const auto& c : cases) {
        ProductsDataSet ds;
        TDataSource source(&ds);
        RecordingLink link;
        link.setDataSource(&source);
        ds.Open();
        if (c.setup) c.setup(ds);
        // Clearing here leaves only the notifications caused by act.
        link.log.clear();
        c.act(ds);
        EXPECT_EQ(link.log, c.expected) << c.what;
    }
}

TEST(DataLink, DisableControlsHoldsNotificationsUntilOneDataSetChanged)
{
    ProductsDataSet ds;
    TDataSource source(&ds);
    RecordingLink link;
    link.setDataSource(&source);
    int dataChanges = 0;
    // The source's own OnDataChange is counted to show that it is held as well.
    source.OnDataChange = [&](TDataSource&, TField*) { ++dataChanges; };
    ds.Open();
    link.log.clear();
    // Two DisableControls calls need two EnableControls; the first one below only lowers the
    // count, so nothing arrives yet.
    ds.DisableControls();
    ds.DisableControls();
    // Scrolls, an edit, an assignment and a post made while disabled all collapse into the single
    // "changed" sent when the count reaches zero.
    for (int i = 0; i < 3; ++i) ds.Next();
    ds.Edit();
    ds.name.setAsString("x");
    ds.Post();
    ds.EnableControls();
    EXPECT_TRUE(link.log.empty());
    EXPECT_EQ(dataChanges, 0);
    ds.EnableControls();
    EXPECT_EQ(link.log, Log{"changed"});
    EXPECT_EQ(dataChanges, 1);

    link.log.clear();
    ds.DisableControls();
    ds.Edit();
    ds.EnableControls();   // the state changed meanwhile: it is told first
    EXPECT_EQ(link.log, (Log{"editing", "changed"}));
}

TEST(DataLink, EditAndUpdateRecordGoThroughTheLink)
{
    ProductsDataSet ds;
    TDataSource source(&ds);
    RecordingLink link;
    link.setDataSource(&source);
    // The link stands in for a control whose UpdateData writes its text into the field.
    link.onUpdateData = [&] { ds.name.setAsString("desde el control"); };
    ds.Open();
    EXPECT_TRUE(link.Edit());
    ds.Post();   // the control hands over its text before the record is written
    EXPECT_EQ(ds.Recordset()->Value("NAME").toString(), "desde el control");
}

TEST(DataLink, TheDataSetAndTheSourceUnhookWhenDestroyed)
{
    RecordingLink link;
    {
        auto ds = std::make_unique<ProductsDataSet>();
        TDataSource source(ds.get());
        link.setDataSource(&source);
        ds->Open();
        // Destroying the dataset while the source still points at it must deactivate the link and
        // leave the source inactive.
        ds.reset();
        EXPECT_FALSE(link.Active());
        EXPECT_EQ(source.State(), dsInactive);
    }
    // Leaving the scope destroys the source, which detaches the link.
    EXPECT_EQ(link.DataSource(), nullptr);
}

// Reads each window row's NAME through ActiveRecord and puts the current record back, as a grid
// paints its visible rows.
std::vector<std::string> paint(TDataLink& link, TField& field)
{
    std::vector<std::string> rows;
    // The current row is saved and restored, so painting leaves the dataset on the record it was
    // on.
    const int current = link.ActiveRecord();
    for (int i = 0; i < link.RecordCount(); ++i) {
        link.setActiveRecord(i);
        rows.push_back(field.AsString());
    }
    link.setActiveRecord(current);
    return rows;
}

TEST(DataLinkWindow, FollowsTheCurrentRecordAndReadsRowsOnDemand)
{
    ProductsDataSet ds;
    // A calculated field set to twice the ID shows which records OnCalcFields ran for.
    auto& upper = ds.AddField(ProductsDataSet::named<TStringField>("ID2", fkCalculated));
    std::vector<int> calculatedFor;
    ds.OnCalcFields = [&](TDataSet&) {
        calculatedFor.push_back(ds.id.AsInteger());
        upper.setAsInteger(ds.id.AsInteger() * 2);
    };
    TDataSource source(&ds);
    RecordingLink link;
    link.setDataSource(&source);
    // A window of three rows: after Open it holds records 1 to 3, with the current record at row
    // 0.
    link.setBufferCount(3);
    ds.Open();
    calculatedFor.clear();

    EXPECT_EQ(link.RecordCount(), 3);
    EXPECT_EQ(link.ActiveRecord(), 0);
    // Row 2 holds record 3, so the name is "tornillera", the calculated value is 3 * 2 = 6 and
    // only record 3 is calculated.
    link.setActiveRecord(2);   // only this row is read
    EXPECT_EQ(ds.name.AsString(), "tornillera");
    EXPECT_EQ(upper.AsInteger(), 6);
    EXPECT_EQ(calculatedFor, std::vector<int>{3});
    link.setActiveRecord(0);   // the current record again, read as always
    EXPECT_EQ(ds.name.AsString(), "Tornillo");

    ds.setRecNo(4);             // the window moves by one: rows 2 and 3 stay known
    EXPECT_EQ(link.ActiveRecord(), 2);
    calculatedFor.clear();
    EXPECT_EQ(paint(link, ds.name), (std::vector<std::string>{"Tuerca", "tornillera", "Arandela"}));
    EXPECT_EQ(calculatedFor, std::vector<int>{2});   // the one row that came into the window
    EXPECT_EQ(ds.id.AsInteger(), 4);

    // At the last record the window holds records 3 to 5.
    ds.Last();
    EXPECT_EQ(paint(link, ds.name), (std::vector<std::string>{"tornillera", "Arandela", "Clavo"}));
    // Growing the buffer to 10 still gives 5 rows, as only 5 records exist; the current record 5
    // sits at row 4, and row 5 is out of range.
    link.setBufferCount(10);
    EXPECT_EQ(link.RecordCount(), 5);
    EXPECT_EQ(link.ActiveRecord(), 4);
    EXPECT_THROW(link.setActiveRecord(5), EListError);
}

TEST(DataLinkWindow, ShowsTheEditBufferOnlyOnTheCurrentRecord)
{
    ProductsDataSet ds;
    TDataSource source(&ds);
    RecordingLink link;
    link.setDataSource(&source);
    link.setBufferCount(2);
    ds.Open();
    ds.Edit();
    ds.name.setAsString("editado");
    // Row 0 is the record being edited and shows the text not yet posted; row 1 comes from the
    // recordset.
    EXPECT_EQ(paint(link, ds.name), (std::vector<std::string>{"editado", "Tuerca"}));
}

} // namespace
} // namespace kv::testing
