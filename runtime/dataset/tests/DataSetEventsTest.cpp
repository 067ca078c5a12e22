// The order in which a dataset raises its events, operation by operation.

#include "runtime/dataset/tests/DataSetFixture.h"

namespace kv::testing {
namespace {

// A dataset whose before and after events, scroll events and OnNewRecord each append their name to
// log, so a test can check the order the dataset raises them in.
struct RecordingDataSet : ProductsDataSet {
    std::vector<std::string> log;

    RecordingDataSet()
    {
        // Each handler captures its event's name; the literals passed below outlive the dataset.
        const auto hook = [this](TDataSetNotifyEvent& event, const char* name) {
            event = [this, name](TDataSet&) { log.push_back(name); };
        };
        hook(BeforeOpen, "BeforeOpen");       hook(AfterOpen, "AfterOpen");
        hook(BeforeClose, "BeforeClose");     hook(AfterClose, "AfterClose");
        hook(BeforeInsert, "BeforeInsert");   hook(AfterInsert, "AfterInsert");
        hook(BeforeEdit, "BeforeEdit");       hook(AfterEdit, "AfterEdit");
        hook(BeforePost, "BeforePost");       hook(AfterPost, "AfterPost");
        hook(BeforeCancel, "BeforeCancel");   hook(AfterCancel, "AfterCancel");
        hook(BeforeDelete, "BeforeDelete");   hook(AfterDelete, "AfterDelete");
        hook(BeforeScroll, "BeforeScroll");   hook(AfterScroll, "AfterScroll");
        hook(OnNewRecord, "OnNewRecord");
    }
};

using Log = std::vector<std::string>;

TEST(DataSetEvents, ComeInTheDataAccessLayersOrder)
{
    struct Case { const char* what; std::function<void(TDataSet&)> setup, act; Log expected; };
    // Leaves the record modified, so post, cancel and scrolling have a change to act on.
    const auto edited = [](TDataSet& d) { d.Edit(); d.FieldByName("NAME").setAsString("x"); };
    // Notable cases: Next at the last record raises BeforeScroll but no AfterScroll, Next during
    // an edit posts first, a Locate that finds nothing raises no event, and Edit on an empty
    // dataset runs the insert sequence.
    const std::vector<Case> cases = {
        {"open", [](TDataSet& d) { d.Close(); }, [](TDataSet& d) { d.Open(); }, {"BeforeOpen", "AfterOpen", "AfterScroll"}},
        {"close", {}, [](TDataSet& d) { d.Close(); }, {"BeforeClose", "AfterClose"}},
        {"next", {}, [](TDataSet& d) { d.Next(); }, {"BeforeScroll", "AfterScroll"}},
        {"next at eof", [](TDataSet& d) { d.Last(); }, [](TDataSet& d) { d.Next(); }, {"BeforeScroll"}},
        {"edit", {}, [](TDataSet& d) { d.Edit(); }, {"BeforeEdit", "AfterEdit"}},
        {"insert", {}, [](TDataSet& d) { d.Insert(); },
         {"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll"}},
        {"post", edited, [](TDataSet& d) { d.Post(); }, {"BeforePost", "AfterPost"}},
        {"cancel", edited, [](TDataSet& d) { d.Cancel(); }, {"BeforeCancel", "AfterCancel"}},
        {"delete", {}, [](TDataSet& d) { d.Delete(); }, {"BeforeDelete", "BeforeScroll", "AfterDelete", "AfterScroll"}},
        {"scroll off an edit", edited, [](TDataSet& d) { d.Next(); },
         {"BeforePost", "AfterPost", "BeforeScroll", "AfterScroll"}},
        {"locate", {}, [](TDataSet& d) { d.Locate("ID", 4); }, {"BeforeScroll", "AfterScroll"}},
        {"locate not found", {}, [](TDataSet& d) { d.Locate("ID", 40); }, {}},
        {"edit of an empty dataset inserts", [](TDataSet& d) { d.Close(); d.Recordset()->setFilter("ID = 0"); d.Open(); },
         [](TDataSet& d) { d.Edit(); }, {"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll"}},
    };
    // A fresh dataset per case, opened before setup, so only act's events remain once the log is
    // cleared.
    for (const auto& c : cases) {
        RecordingDataSet ds;
        ds.Open();
        if (c.setup) c.setup(ds);
        ds.log.clear();
        c.act(ds);
        EXPECT_EQ(ds.log, c.expected) << c.what;
    }
}

TEST(DataSetEvents, AFailedPostRaisesBeforePostOnlyAndABeforeEventCanAbort)
{
    RecordingDataSet ds;
    // A required NAME left empty on a new record makes Post fail after BeforePost, so AfterPost
    // never follows.
    ds.name.setRequired(true);
    ds.Open();
    ds.Insert();
    ds.log.clear();
    EXPECT_THROW(ds.Post(), EDatabaseError);
    EXPECT_EQ(ds.log, Log{"BeforePost"});
    ds.Cancel();
    // A BeforeDelete that throws EAbort stops the delete: the exception reaches the caller and all
    // 5 records remain.
    ds.BeforeDelete = [](TDataSet&) { throw EAbort(); };
    EXPECT_THROW(ds.Delete(), EAbort);
    EXPECT_EQ(ds.RecordCount(), 5);
}

TEST(DataSetEvents, FieldsSetInOnNewRecordAreWritten)
{
    RecordingDataSet ds;
    // A value set in OnNewRecord does not mark the record modified, yet Post still writes it to
    // the recordset.
    ds.OnNewRecord = [&](TDataSet&) { ds.price.setAsFloat(1); };
    ds.Open();
    ds.Append();
    EXPECT_FALSE(ds.Modified());
    ds.id.setAsInteger(6);
    ds.Post();
    EXPECT_EQ(ds.Recordset()->Value("PRICE").toDouble(), 1.0);
}

} // namespace
} // namespace kv::testing
