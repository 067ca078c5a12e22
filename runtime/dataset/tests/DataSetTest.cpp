// Moving, editing and bookmarks of a dataset over a recordset, and its calculated and lookup fields.

#include "runtime/dataset/tests/DataSetFixture.h"

namespace kv::testing {
namespace {

// Each step from the state the previous one left: the record number and the Bof / Eof flags.
TEST(DataSetNavigation, BofAndEofFollowTheMoves)
{
    ProductsDataSet ds;
    ds.Open();
    // Each step runs its move and then checks the state it reached. The steps run in order, so
    // every expectation depends on where the step before left the cursor.
    struct Step { const char* what; std::function<void()> move; int recNo; bool bof; bool eof; };
    // In "moveby -10" the cursor starts on record 5 with Eof set and can only go back 4 records.
    // MoveBy returns the distance actually moved, -4, and leaves the cursor on record 1 with Bof
    // set.
    const std::vector<Step> steps = {
        {"open", [] {}, 1, true, false},
        {"next", [&] { ds.Next(); }, 2, false, false},
        {"prior", [&] { ds.Prior(); }, 1, false, false},
        {"prior at first", [&] { ds.Prior(); }, 1, true, false},
        {"moveby 3", [&] { EXPECT_EQ(ds.MoveBy(3), 3); }, 4, false, false},
        {"next to last", [&] { ds.Next(); }, 5, false, false},
        {"next past last", [&] { ds.Next(); }, 5, false, true},
        {"moveby -10", [&] { EXPECT_EQ(ds.MoveBy(-10), -4); }, 1, true, false},
        {"last", [&] { ds.Last(); }, 5, false, true},
        {"first", [&] { ds.First(); }, 1, true, false},
        {"recno 3", [&] { ds.setRecNo(3); }, 3, false, false},
    };
    // The step's text is streamed into each failure message, so a broken expectation names the
    // move that caused it.
    for (const auto& step : steps) {
        step.move();
        EXPECT_EQ(ds.RecNo(), step.recNo) << step.what;
        EXPECT_EQ(ds.Bof(), step.bof) << step.what;
        EXPECT_EQ(ds.Eof(), step.eof) << step.what;
        // The fixture's IDs match the record numbers 1 to 5. The id field therefore checks that
        // the field buffer follows the cursor as well as RecNo does.
        EXPECT_EQ(ds.id.AsInteger(), step.recNo) << step.what;
    }
    // No move adds or removes records, so the count stays at the fixture's five.
    EXPECT_EQ(ds.RecordCount(), 5);
}

TEST(DataSetNavigation, AnEmptyDataSetIsAtBofAndEof)
{
    auto rs = products();
    // Every row is deleted from the recordset before the dataset opens. The cursor goes back to
    // the first row before each Delete.
    while (rs->RecordCount() > 0) { rs->MoveFirst(); rs->Delete(); }
    ProductsDataSet ds(rs);
    ds.Open();
    EXPECT_TRUE(ds.IsEmpty());
    EXPECT_TRUE(ds.Bof() && ds.Eof());
    // MoveBy returns the number of records actually moved, which is 0 when there are none.
    EXPECT_EQ(ds.MoveBy(1), 0);
    // With no records, RecNo reads 0 and every field reads Null.
    EXPECT_EQ(ds.RecNo(), 0);
    EXPECT_TRUE(ds.id.IsNull());
    // databaseErrorOf returns the message of the database error the call throws. The currency
    // tests compare its result with "" when no error is expected.
    EXPECT_EQ(databaseErrorOf([&] { ds.Delete(); }), "Cannot perform this operation on an empty dataset");
}

TEST(DataSetEditing, PostWritesOnlyTheAssignedFields)
{
    auto rs = products();
    ProductsDataSet ds(rs);
    ds.Open();
    // This moves to record 2, "Tuerca" priced 1.25, which the checks below read back.
    ds.Next();
    ds.Edit();
    EXPECT_EQ(ds.State(), dsEdit);
    ds.price.setAsFloat(9.5);
    // The assignment lives only in the dataset's edit buffer until Post writes it.
    EXPECT_EQ(rs->Value("PRICE").toDouble(), 1.25);   // not before Post
    ds.Post();
    EXPECT_EQ(ds.State(), dsBrowse);
    EXPECT_EQ(rs->Value("PRICE").toDouble(), 9.5);
    // Only PRICE was assigned, so the row is marked modified while NAME keeps equal original and
    // current values.
    EXPECT_EQ(rs->Status(), adRecModified);
    EXPECT_EQ(rs->Fields()["NAME"].OriginalValue().toString(), "Tuerca");
    EXPECT_EQ(rs->Fields()["NAME"].Value().toString(), "Tuerca");
}

TEST(DataSetEditing, InsertAndAppendAddARecordAtPost)
{
    auto rs = products();
    ProductsDataSet ds(rs);
    ds.Open();
    // Member function pointers run Insert and Append through the same steps.
    for (auto add : {&TDataSet::Insert, &TDataSet::Append}) {
        (ds.*add)();
        EXPECT_EQ(ds.State(), dsInsert);
        EXPECT_TRUE(ds.id.IsNull());
        ds.id.setAsInteger(9);
        ds.name.setAsString("Tarugo");
        ds.Post();
    }
    // 5 fixture records plus the two posted ones make 7.
    EXPECT_EQ(ds.RecordCount(), 7);
    EXPECT_EQ(ds.name.AsString(), "Tarugo");
    // The recordset stays on the last posted row. Its status is adRecNew, and its PRICE is Null
    // because it was never assigned.
    EXPECT_EQ(rs->Status(), adRecNew);
    EXPECT_TRUE(rs->Value("PRICE").isNull());
}

TEST(DataSetEditing, CancelRestoresTheRecord)
{
    auto rs = products();
    ProductsDataSet ds(rs);
    ds.Open();
    ds.Edit();
    ds.name.setAsString("Otro");
    EXPECT_EQ(ds.name.AsString(), "Otro");
    // Cancel drops the buffer. Nothing reached the recordset, so the row stays adRecUnmodified.
    ds.Cancel();
    EXPECT_EQ(ds.name.AsString(), "Tornillo");
    EXPECT_EQ(rs->Status(), adRecUnmodified);
    ds.Insert();
    ds.id.setAsInteger(8);
    // A cancelled Insert adds no record, and the cursor is back on record 1.
    ds.Cancel();
    EXPECT_EQ(ds.RecordCount(), 5);
    EXPECT_EQ(ds.id.AsInteger(), 1);
}

TEST(DataSetEditing, LeavingAnEditPostsItWhenSomethingWasAssigned)
{
    ProductsDataSet ds;
    ds.Open();
    ds.Edit();
    ds.name.setAsString("Cambiado");
    // Moving off the record with an assignment pending posts it first, which the check after First
    // confirms.
    ds.Next();
    EXPECT_EQ(ds.State(), dsBrowse);
    ds.First();
    EXPECT_EQ(ds.name.AsString(), "Cambiado");
    ds.Insert();   // nothing assigned: cancelled when left
    ds.Last();
    EXPECT_EQ(ds.RecordCount(), 5);
}

TEST(DataSetEditing, ARequiredFieldWithoutValueStopsThePost)
{
    auto rs = products();
    ProductsDataSet ds(rs);
    ds.name.setRequired(true);
    // The error message uses the DisplayLabel in place of the field name.
    ds.name.setDisplayLabel("Nombre");
    ds.Open();
    ds.Insert();
    ds.id.setAsInteger(6);
    EXPECT_EQ(databaseErrorOf([&] { ds.Post(); }), "Field 'Nombre' must have a value");
    // A refused Post keeps the insert state and writes nothing, so the recordset still has 5 rows
    // until NAME is given.
    EXPECT_EQ(ds.State(), dsInsert);
    EXPECT_EQ(rs->RecordCount(), 5);
    ds.name.setAsString("Perno");
    ds.Post();
    EXPECT_EQ(rs->RecordCount(), 6);
}

TEST(DataSetEditing, AssignmentsNeedAnEditStateAndAWritableField)
{
    ProductsDataSet ds;
    ds.id.setReadOnly(true);
    ds.Open();
    // In browse state, both assigning a field and Post are refused.
    EXPECT_EQ(databaseErrorOf([&] { ds.name.setAsString("x"); }), "Dataset not in edit or insert mode");
    EXPECT_EQ(databaseErrorOf([&] { ds.Post(); }), "Dataset not in edit or insert mode");
    ds.Edit();
    EXPECT_EQ(databaseErrorOf([&] { ds.id.setAsInteger(3); }), "Field 'ID' cannot be modified");
    ds.Cancel();
    // A read-only dataset refuses Edit itself, unlike the read-only field above, which only
    // refuses the assignment.
    ds.setReadOnly(true);
    EXPECT_EQ(databaseErrorOf([&] { ds.Edit(); }), "Cannot modify a read-only dataset");
    ds.Close();
    EXPECT_EQ(databaseErrorOf([&] { ds.Next(); }), "Cannot perform this operation on a closed dataset");
}

TEST(DataSetEditing, ARecordsetFailureComesBackAsADatabaseErrorAndKeepsTheEdit)
{
    auto rs = Recordset::Create();
    // The flags omit kNullable, so the recordset refuses a Null CODE.
    rs->Fields().Append("CODE", adInteger, 0, adFldUpdatable);   // not nullable
    rs->Open();
    TDataSet ds;
    ds.setRecordset(rs);
    ds.Open();
    ds.Append();
    // Clearing CODE makes the recordset's update fail. The failure comes back as an
    // EDatabaseError, the dataset stays in dsInsert, and the recordset is left with no row and no
    // edit pending.
    ds.Fields(0).Clear();
    EXPECT_THROW(ds.Post(), EDatabaseError);
    EXPECT_EQ(ds.State(), dsInsert);
    EXPECT_EQ(rs->RecordCount(), 0);
    EXPECT_EQ(rs->EditMode(), adEditNone);
}

TEST(DataSetEditing, DeleteMovesToTheNextRecordOrTheLast)
{
    auto rs = products();
    ProductsDataSet ds(rs);
    ds.Open();
    ds.setRecNo(2);
    // Deleting record 2 moves the cursor to the next record, ID 3. Deleting the last record, ID 5,
    // moves it to the new last record, ID 4.
    ds.Delete();
    EXPECT_EQ(ds.id.AsInteger(), 3);
    ds.Last();
    ds.Delete();
    EXPECT_EQ(ds.id.AsInteger(), 4);
    EXPECT_EQ(ds.RecordCount(), 3);
    // Each Delete is kept as a pending change in the recordset, so two deletes leave two changes.
    EXPECT_EQ(rs->PendingChanges().size(), 2u);
}

TEST(DataSetBookmarks, ReturnCompareAndDetectVanishedRecords)
{
    ProductsDataSet ds;
    ds.Open();
    ds.setRecNo(2);
    const TBookmark second = ds.GetBookmark();
    ds.Next();
    const TBookmark third = ds.GetBookmark();
    EXPECT_EQ(ds.CompareBookmarks(second, third), -1);
    EXPECT_EQ(ds.CompareBookmarks(third, second), 1);
    EXPECT_EQ(ds.CompareBookmarks(second, second), 0);
    // An empty bookmark compares below any record's bookmark.
    EXPECT_EQ(ds.CompareBookmarks(TBookmark(), second), -1);
    ds.Last();
    ds.GotoBookmark(second);
    EXPECT_EQ(ds.id.AsInteger(), 2);
    EXPECT_TRUE(ds.BookmarkValid(third));
    ds.Next();
    // Next from ID 2 lands on ID 3, so this Delete removes the record that `third` marks.
    ds.Delete();
    EXPECT_FALSE(ds.BookmarkValid(third));
    EXPECT_FALSE(ds.BookmarkValid(TBookmark()));
    EXPECT_EQ(databaseErrorOf([&] { ds.GotoBookmark(third); }), "Record not found");
    // ID 2 still exists but the filter hides it, and a hidden record's bookmark is invalid.
    ds.Recordset()->setFilter("ID <> 2");
    EXPECT_FALSE(ds.BookmarkValid(second));   // hidden by the filter
}

TEST(CalculatedFields, AreComputedForEachRecordReached)
{
    ProductsDataSet ds;
    // AddField returns a reference to the added field, which the handler and the checks use.
    auto& label = ds.AddField(ProductsDataSet::named<TStringField>("LABEL", fkCalculated));
    int calls = 0;
    // The handler runs in dsCalcFields state, which is the only state shown here where the
    // calculated field can be assigned.
    ds.OnCalcFields = [&](TDataSet& d) {
        ++calls;
        EXPECT_EQ(d.State(), dsCalcFields);
        label.setAsString(d.FieldByName("NAME").AsString() + " $" + d.FieldByName("PRICE").AsString());
    };
    ds.Open();
    EXPECT_EQ(label.AsString(), "Tornillo $2.5");
    ds.Next();
    EXPECT_EQ(label.AsString(), "Tuerca $1.25");
    ds.Edit();
    // Assigning a data field in the buffer reruns the handler before the next read. Cancel then
    // reruns it with the restored price.
    ds.price.setAsFloat(3);   // a data field change in the buffer recalculates
    EXPECT_EQ(label.AsString(), "Tuerca $3");
    ds.Cancel();
    EXPECT_EQ(label.AsString(), "Tuerca $1.25");
    // The count is at least four: Open, Next, the assignment and Cancel each compute the fields
    // once or more.
    EXPECT_GE(calls, 4);
    EXPECT_EQ(databaseErrorOf([&] { label.setAsString("x"); }), "Dataset not in edit or insert mode");
}

TEST(LookupFields, TakeTheirValueFromTheLookupDataSet)
{
    auto categories = Recordset::Create();
    categories->Fields().Append("CODE", adInteger, 0, kNullable);
    categories->Fields().Append("TITLE", adVarWChar, 20, kNullable);
    categories->Open();
    // The rows are CODE 1 "Uno" and CODE 2 "Dos", so only products 1 and 2 find a title.
    for (const auto& row : std::vector<std::vector<Variant>>{{1, "Uno"}, {2, "Dos"}}) categories->LoadRow(row);
    TDataSet lookup;
    lookup.setRecordset(categories);
    lookup.Open();

    ProductsDataSet ds;
    auto& title = ds.AddField(ProductsDataSet::named<TStringField>("TITLE", fkLookup));
    // The product's ID is matched against CODE in the lookup dataset, and the matching row's TITLE
    // becomes the field's value.
    title.setLookupDataSet(&lookup);
    title.setKeyFields("ID");
    title.setLookupKeyFields("CODE");
    title.setLookupResultField("TITLE");
    ds.Open();
    EXPECT_EQ(title.AsString(), "Uno");
    ds.Next();
    EXPECT_EQ(title.AsString(), "Dos");
    ds.Next();
    // Product 3 has no CODE 3, so the title reads Null.
    EXPECT_TRUE(title.IsNull());
    EXPECT_EQ(lookup.RecNo(), 1);   // the lookup dataset does not move

    ProductsDataSet incomplete;
    auto& broken = incomplete.AddField(ProductsDataSet::named<TStringField>("T", fkLookup));
    // With only KeyFields set, Open fails on the missing lookup dataset, lookup key and result
    // field.
    broken.setKeyFields("ID");
    EXPECT_EQ(databaseErrorOf([&] { incomplete.Open(); }), "Lookup information for field 'T' is incomplete");
}

} // namespace
} // namespace kv::testing
