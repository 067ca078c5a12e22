// Editing in batch-optimistic mode: Update makes changes pending with their original values,
// UpdateBatch commits them, CancelBatch restores them; the pending-records filter; clones sharing
// rows; values converted to the field types; the data layer's view of the batch.

#include "runtime/data/tests/TestRecordsets.h"

namespace kv::testing {
namespace {

// Update turns an open edit into a pending modification. Value holds the new data, while
// OriginalValue and UnderlyingValue keep what was loaded until CancelBatch discards every pending
// change.
TEST(RecordsetBatch, UpdateKeepsOriginalValuesAndCancelBatchRestoresThem)
{
    auto rs = people();
    moveToId(*rs, 2);
    rs->setValue("Name", Variant("Bruna"));
    // Setting a value only opens an edit; the row's status stays unmodified until Update makes the
    // change pending.
    EXPECT_EQ(rs->EditMode(), adEditInProgress);
    EXPECT_EQ(rs->Status(), adRecUnmodified);
    rs->setValue("Amount", Variant(21));
    rs->Update();
    EXPECT_EQ(rs->EditMode(), adEditNone);
    EXPECT_EQ(rs->Status(), adRecModified);
    EXPECT_EQ(rs->Fields()["Name"].Value(), Variant("Bruna"));
    EXPECT_EQ(rs->Fields()["Name"].OriginalValue(), Variant("bruno"));
    EXPECT_EQ(rs->Fields()["Name"].UnderlyingValue(), Variant("bruno"));
    // Amount was assigned the integer 21 but reads back as VT_R8.
    EXPECT_EQ(rs->Fields()["Amount"].Value().type(), VT_R8);   // converted to the field's type

    rs->setValue("Name", Variant("Bruni"));   // a second change keeps the first originals
    rs->Update();
    EXPECT_EQ(rs->Fields()["Name"].OriginalValue(), Variant("bruno"));

    // After CancelBatch the test finds row 2 again instead of relying on where the cursor was
    // left.
    rs->CancelBatch();
    moveToId(*rs, 2);
    EXPECT_EQ(rs->Status(), adRecUnmodified);
    EXPECT_EQ(rs->Value("Name"), Variant("bruno"));
    EXPECT_EQ(rs->Value("Amount").toDouble(), 20.0);
}

// Three kinds of pending change exist at once: new row 7, deleted row 3 and edited row 4.
// CancelBatch must undo all of them, leaving Ids 1 to 6, Amount 7.0 on row 4, and no pending
// changes.
TEST(RecordsetBatch, CancelBatchDropsNewRowsAndBringsDeletedRowsBack)
{
    auto rs = people();
    rs->AddNew();
    EXPECT_EQ(rs->EditMode(), adEditAdd);
    rs->setValue("Id", Variant(7));
    rs->Update();
    EXPECT_EQ(rs->Status(), adRecNew);
    // A new row has no original values, so its OriginalValue is Empty.
    EXPECT_TRUE(rs->Fields()["Id"].OriginalValue().isEmpty());
    moveToId(*rs, 3);
    rs->Delete();
    moveToId(*rs, 4);
    rs->setValue("Amount", Variant(8.0));
    rs->MoveNext();   // leaving the row updates it
    // While its deletion is pending, row 3 is skipped by navigation, and the added row 7 comes
    // after the loaded rows.
    EXPECT_EQ(ids(*rs), (std::vector<int>{1, 2, 4, 5, 6, 7}));
    rs->CancelBatch();
    EXPECT_EQ(ids(*rs), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    moveToId(*rs, 4);
    EXPECT_EQ(rs->Value("Amount").toDouble(), 7.0);
    EXPECT_TRUE(rs->PendingChanges().empty());
}

// CancelUpdate discards only the open edit. On an existing row it restores the values without
// making the row pending; after AddNew it removes the row being added and returns to the row that
// was current before.
TEST(RecordsetBatch, CancelUpdateDropsTheEditAndANewRow)
{
    auto rs = people();
    moveToId(*rs, 3);
    rs->setValue("Name", Variant("Zoe"));
    rs->CancelUpdate();
    EXPECT_EQ(rs->Value("Name"), Variant("Carla"));
    EXPECT_EQ(rs->Status(), adRecUnmodified);
    rs->AddNew();
    rs->setValue("Id", Variant(8));
    rs->CancelUpdate();
    EXPECT_EQ(rs->Value("Id").toInt32(), 3);   // back on the row current before AddNew
    // The count stays at the six loaded rows, so the cancelled new row left nothing behind.
    EXPECT_EQ(rs->RecordCount(), 6);
}

// Under adFilterPendingRecords, deleted rows show again alongside new and modified ones, and
// UpdateBatch empties that view.
TEST(RecordsetBatch, PendingFilterShowsNewChangedAndDeletedRowsUntilUpdateBatch)
{
    auto rs = people();
    moveToId(*rs, 2);
    rs->Delete();
    moveToId(*rs, 5);
    rs->setValue("Name", Variant("Ana M."));
    rs->Update();
    rs->AddNew(std::vector<Variant>{Variant("Id"), Variant("Name")}, std::vector<Variant>{Variant(9), Variant("Nueva")});
    rs->setFilter(adFilterPendingRecords);
    EXPECT_EQ(rs->RecordCount(), 3);
    std::vector<std::pair<int, int>> statuses;
    // Deleted and modified rows are identified by their original Id, and a new row, whose
    // OriginalValue is Empty, by its current Id; each pair is (Id, Status).
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
        statuses.emplace_back(rs->Fields()["Id"].OriginalValue().isEmpty() ? rs->Value("Id").toInt32()
                                                                            : rs->Fields()["Id"].OriginalValue().toInt32(),
                              rs->Status());
    EXPECT_EQ(statuses, (std::vector<std::pair<int, int>>{{2, adRecDeleted}, {5, adRecModified}, {9, adRecNew}}));

    // UpdateBatch drops deleted rows for good and makes the committed values the new originals, as
    // the Name check below shows.
    rs->UpdateBatch();
    // The pending filter is applied again to show that nothing is left pending after the commit.
    rs->setFilter(adFilterPendingRecords);
    EXPECT_EQ(rs->RecordCount(), 0);
    rs->setFilter(adFilterNone);
    EXPECT_EQ(ids(*rs), (std::vector<int>{1, 3, 4, 5, 6, 9}));
    moveToId(*rs, 5);
    EXPECT_EQ(rs->Status(), adRecUnmodified);
    EXPECT_EQ(rs->Fields()["Name"].OriginalValue(), Variant("Ana M."));
}

TEST(RecordsetBatch, UndoingAndCommittingOneRowAtATimeEmptiesARecordset)
{
    // The way the platform empties a recordset: under the pending filter and then none, undo a
    // pending deletion, delete the row unless deleted, commit the current row, move on.
    auto rs = people();
    moveToId(*rs, 2);
    rs->Delete();
    rs->AddNew(std::vector<Variant>{Variant("Id")}, std::vector<Variant>{Variant(7)});
    // The pending pass must come first, because the deleted row 2 is reachable only under that
    // filter. Trace: row 2 is deleted, so CancelBatch restores it, Delete marks it again and
    // UpdateBatch commits just that row. New row 7 is deleted and committed the same way. The
    // adFilterNone pass then does the same for rows 1 and 3 to 6.
    for (int group : {adFilterPendingRecords, adFilterNone}) {
        rs->setFilter(Variant(group));
        // An empty group is skipped before MoveFirst is called on it.
        if (rs->RecordCount() == 0) continue;
        for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
            if (rs->Status() & adRecDeleted) rs->CancelBatch(adAffectCurrent);
            if (!(rs->Status() & adRecDeleted)) rs->Delete();
            rs->UpdateBatch(adAffectCurrent);
        }
    }
    rs->setFilter(adFilterNone);
    EXPECT_EQ(rs->RecordCount(), 0);
    EXPECT_TRUE(rs->PendingChanges().empty());
}

// A clone shares the rows but has its own cursor and filter. The clone's filter leaves the
// original's count at six, while edits, additions and deletions made through either are seen
// through both.
TEST(RecordsetBatch, ClonesShareRowsAndKeepTheirOwnCursorAndFilter)
{
    auto rs = people();
    auto clone = rs->Clone();
    EXPECT_EQ(clone->Value("Id").toInt32(), 1);
    clone->setFilter("Id > 4");
    EXPECT_EQ(rs->RecordCount(), 6);

    moveToId(*rs, 5);
    rs->setValue("Name", Variant("Changed"));
    rs->Update();
    clone->MoveFirst();
    EXPECT_EQ(clone->Value("Name"), Variant("Changed"));
    EXPECT_EQ(clone->Status(), adRecModified);

    clone->setBookmark(rs->Bookmark());   // bookmarks are shared
    EXPECT_EQ(clone->Value("Id").toInt32(), 5);

    rs->AddNew(std::vector<Variant>{Variant("Id")}, std::vector<Variant>{Variant(10)});
    clone->setFilter(adFilterNone);
    // Seven rows: the six loaded plus the one with Id 10 added through the original.
    EXPECT_EQ(clone->RecordCount(), 7);
    clone->MoveFirst();
    // The clone stands on row 1 and deletes it; the original stops counting that row at once.
    clone->Delete();
    EXPECT_EQ(rs->RecordCount(), 6);
    EXPECT_EQ(ids(*rs), (std::vector<int>{2, 3, 4, 5, 6, 10}));

    // A CancelBatch on the original undoes both the addition of row 10 and the deletion made
    // through the clone.
    rs->CancelBatch();
    EXPECT_EQ(ids(*clone), (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

// A Variant holding a recordset is VT_DISPATCH, and a copy refers to the same object, so moving
// through the copy moves the original's cursor. A Variant holding anything else gives a null
// reference.
TEST(RecordsetBatch, ARecordsetTravelsInAVariantByReference)
{
    auto rs = people();
    Variant v(rs);
    Variant copy = v;
    EXPECT_EQ(v.type(), VT_DISPATCH);
    EXPECT_EQ(VarToRecordsetRef(copy).get(), rs.get());
    EXPECT_EQ(VarToRecordsetRef(Variant(42)), nullptr);
    VarToRecordsetRef(copy)->MoveLast();
    EXPECT_EQ(rs->Value("Id").toInt32(), 6);
}

// Each case builds a one-field recordset, assigns through AddNew and Update, and checks the stored
// Variant type and text. For example, currency 1.23456 rounds to "1.2346", and adChar of size 5
// pads "ab" to "ab   ". Empty becomes Null in a nullable field but an empty string in one that is
// not.
TEST(RecordsetBatch, AssignedValuesAreConvertedToTheFieldType)
{
    struct Case { DataTypeEnum type; std::int32_t size; int attributes; Variant in; VarTypeCode vt; std::string text; };
    const std::vector<Case> cases{
        {adInteger, 0, 0, Variant("42"), VT_I4, "42"},
        {adSmallInt, 0, 0, Variant(7.0), VT_I2, "7"},
        {adBigInt, 0, 0, Variant("9000000000"), VT_I8, "9000000000"},
        {adUnsignedTinyInt, 0, 0, Variant(200), VT_UI1, "200"},
        {adBoolean, 0, 0, Variant(1), VT_BOOL, "True"},
        {adCurrency, 0, 0, Variant(1.23456), VT_CY, "1.2346"},
        {adNumeric, 0, 0, Variant("1.5"), VT_DECIMAL, "1.5"},
        {adVarChar, 5, 0, Variant(12), VT_BSTR, "12"},
        {adChar, 5, 0, Variant("ab"), VT_BSTR, "ab   "},
        {adWChar, 3, 0, Variant("ñ"), VT_BSTR, "ñ  "},
        {adVarWChar, 0, 0, Variant(std::string(5000, 'x')), VT_BSTR, std::string(5000, 'x')},
        {adLongVarChar, 2, 0, Variant("long text"), VT_BSTR, "long text"},
        {adGUID, 0, 0, Variant("0e984725-c51c-4bf4-9960-e1c80e27aba0"), VT_BSTR, "{0E984725-C51C-4BF4-9960-E1C80E27ABA0}"},
        {adVarChar, 5, adFldIsNullable, Variant::null(), VT_NULL, ""},
        {adVarChar, 5, adFldMayBeNull, Variant(), VT_NULL, ""},
        {adVarChar, 5, 0, Variant(), VT_BSTR, ""},
        {adVariant, 0, 0, Variant(Currency::fromRaw(5)), VT_CY, "0.0005"},
    };
    for (const auto& c : cases) {
        auto rs = Recordset::Create();
        rs->Fields().Append("F", c.type, c.size, c.attributes);
        rs->Open();
        rs->AddNew();
        rs->setValue("F", c.in);
        rs->Update();
        const Variant got = rs->Value("F");
        EXPECT_EQ(got.type(), c.vt) << dataTypeInfo(c.type)->name << " " << c.in;
        EXPECT_EQ(VarToStr(got), c.text) << dataTypeInfo(c.type)->name << " " << c.in;
    }
    // With precision 6 and scale 2, 1.5 is stored as "1.50". The value 123456 needs 6 integer
    // digits plus 2 decimals, 8 in all, which exceeds the precision, so it is refused.
    auto numeric = Recordset::Create();
    numeric->Fields().Append("N", adNumeric);
    numeric->Fields().DefinitionForUpdate(0).precision = 6;
    numeric->Fields().DefinitionForUpdate(0).numericScale = 2;
    numeric->Open();
    numeric->AddNew();
    numeric->setValue("N", Variant(1.5));
    EXPECT_EQ(numeric->Value("N").toDecimal().toString(), "1.50");
    EXPECT_EQ(oleErrorOf([&] { numeric->setValue("N", Variant(123456)); }), DB_E_ERRORSOCCURRED);
}

// Each value the field cannot hold, such as 1e12 in a 32-bit integer, "abcd" in size 3, three
// characters in a size-2 adChar, Null without a nullable attribute, or three bytes in a 2-byte
// binary, raises DB_E_ERRORSOCCURRED. The field keeps its earlier type.
TEST(RecordsetBatch, ValuesAFieldCannotHoldRaiseMultipleStepErrors)
{
    struct Case { DataTypeEnum type; std::int32_t size; int attributes; Variant in; };
    const std::vector<Case> cases{
        {adInteger, 0, 0, Variant("abc")},
        {adInteger, 0, 0, Variant(1e12)},
        {adVarChar, 3, 0, Variant("abcd")},
        {adChar, 2, 0, Variant("ñññ")},
        {adInteger, 0, 0, Variant::null()},
        {adGUID, 0, 0, Variant("not a guid")},
        {adVarBinary, 2, 0, Variant::bytes("abc")},
        {adVarBinary, 0, 0, Variant("text")},
        {adChapter, 0, 0, Variant(5)},
        {adDate, 0, 0, Variant("no date")},
    };
    for (const auto& c : cases) {
        auto rs = Recordset::Create();
        rs->Fields().Append("F", c.type, c.size, c.attributes);
        rs->Open();
        rs->AddNew();
        const Variant before = rs->Value("F");
        EXPECT_EQ(oleErrorOf([&] { rs->setValue("F", c.in); }), DB_E_ERRORSOCCURRED) << dataTypeInfo(c.type)->name << " " << c.in;
        EXPECT_EQ(rs->Value("F").type(), before.type());
    }
}

// PendingChanges lists modified row 1, deleted row 3 and new row -1 in that order. Column 2 is
// Amount (10.5 loaded, 11.0 now) and column 0 is Id.
TEST(RecordsetBatch, DataLayerSeesPendingRowsAndMarksThemCommittedOrConflicting)
{
    auto rs = people();
    moveToId(*rs, 1);
    rs->setValue("Amount", Variant(11.0));
    rs->Update();
    moveToId(*rs, 3);
    rs->Delete();
    rs->AddNew(std::vector<Variant>{Variant("Id")}, std::vector<Variant>{Variant(-1)});
    const auto pending = rs->PendingChanges();
    ASSERT_EQ(pending.size(), 3u);
    EXPECT_EQ(pending[0].kind, adRecModified);
    EXPECT_EQ(rs->OriginalValueAt(pending[0].bookmark, 2).toDouble(), 10.5);
    EXPECT_EQ(rs->ValueAt(pending[0].bookmark, 2).toDouble(), 11.0);
    EXPECT_EQ(pending[1].kind, adRecDeleted);
    EXPECT_EQ(rs->OriginalValueAt(pending[1].bookmark, 0).toInt32(), 3);
    EXPECT_EQ(pending[2].kind, adRecNew);

    rs->setCommittedValueAt(pending[2].bookmark, 0, Variant(77));   // the identity the database gave
    // CommitRow turns the new row into an unmodified one that carries the identity 77.
    rs->CommitRow(pending[2].bookmark);
    EXPECT_EQ(rs->StatusAt(pending[2].bookmark), adRecUnmodified);
    EXPECT_EQ(rs->ValueAt(pending[2].bookmark, 0).toInt32(), 77);

    // The conflict bit is added to the existing status, so row 1 reads adRecModified combined with
    // it and is the only row under the conflicting filter.
    rs->setConflictStatus(pending[0].bookmark, adRecConcurrencyViolation);
    rs->setFilter(adFilterConflictingRecords);
    EXPECT_EQ(ids(*rs), (std::vector<int>{1}));
    rs->MoveFirst();
    EXPECT_EQ(rs->Status(), adRecModified | adRecConcurrencyViolation);
    // Committing the pending deletion removes row 3 entirely, so its bookmark now raises
    // adErrInvalidArgument.
    rs->CommitRow(pending[1].bookmark);
    EXPECT_EQ(oleErrorOf([&] { rs->ValueAt(pending[1].bookmark, 0); }), adErrInvalidArgument);   // gone for good
    rs->setFilter(adFilterAffectedRecords);
    EXPECT_EQ(rs->RecordCount(), 0);   // the dropped row is no longer there to show
}

// A read-only lock refuses setValue, AddNew and Delete with adErrFeatureNotAvailable. MaxRecords
// can be set only before Open, so on the already open recordset it raises adErrObjectOpen.
TEST(RecordsetBatch, ReadOnlyRecordsetsRefuseEditsAndMaxRecordsCapsLoading)
{
    auto rs = people();
    rs->setLockType(adLockReadOnly);
    EXPECT_EQ(oleErrorOf([&] { rs->setValue("Name", Variant("x")); }), adErrFeatureNotAvailable);
    EXPECT_EQ(oleErrorOf([&] { rs->AddNew(); }), adErrFeatureNotAvailable);
    EXPECT_EQ(oleErrorOf([&] { rs->Delete(); }), adErrFeatureNotAvailable);
    EXPECT_EQ(oleErrorOf([&] { rs->setMaxRecords(2); }), adErrObjectOpen);

    auto capped = Recordset::Create();
    capped->Fields().Append("Id", adInteger);
    capped->setMaxRecords(2);
    capped->Open();
    EXPECT_TRUE(capped->LoadRow({Variant(1)}));
    EXPECT_TRUE(capped->LoadRow({Variant(2)}));
    // Once the cap of 2 is reached, LoadRow returns false and the row is not added.
    EXPECT_FALSE(capped->LoadRow({Variant(3)}));
    EXPECT_EQ(capped->RecordCount(), 2);
    EXPECT_EQ(capped->Value("Id").toInt32(), 1);   // loading leaves the cursor on the first row
    // A row whose value count does not match the single field is refused.
    EXPECT_EQ(oleErrorOf([&] { capped->LoadRow({Variant(1), Variant(2)}); }), adErrInvalidArgument);
}

// Loading converts to the field types; a row with a value that does not fit is refused whole, and
// the rows loaded before and after it are untouched.
TEST(RecordsetBatch, LoadingConvertsAndRefusesARowThatDoesNotFit)
{
    auto rs = Recordset::Create();
    rs->Fields().Append("Id", adInteger);
    rs->Fields().Append("Code", adVarWChar, 4, kNullable);
    rs->Fields().Append("Fixed", adWChar, 3, kNullable);
    rs->Open();
    // "7" is converted to an integer, and the four characters of "ñañá" fit adVarWChar of size 4.
    EXPECT_TRUE(rs->LoadRow({Variant("7"), Variant("ñañá"), Variant("a")}));
    // Five characters exceed size 4, so the whole row is refused, including its valid Id and Fixed
    // values.
    EXPECT_EQ(oleErrorOf([&] { rs->LoadRow({Variant(8), Variant("ñañáx"), Variant("b")}); }), DB_E_ERRORSOCCURRED);
    EXPECT_TRUE(rs->LoadRow(std::vector<Variant>{Variant(9), Variant::null(), Variant("abc")}));
    EXPECT_EQ(rs->RecordCount(), 2);
    rs->MoveFirst();
    EXPECT_EQ(rs->Value("Id").type(), VT_I4);
    EXPECT_EQ(rs->Value("Code").textValue(), "ñañá");
    // adWChar of size 3 pads "a" with two spaces.
    EXPECT_EQ(rs->Value("Fixed").textValue(), "a  ");
    rs->MoveNext();
    EXPECT_EQ(rs->Value("Id").toInt32(), 9);
    EXPECT_TRUE(rs->Value("Code").isNull());
}

// Thousands of rows (more than one block of storage): every value and bookmark stays where it was
// loaded, across an added row, a cancelled one and a committed deletion.
TEST(RecordsetBatch, ManyRowsKeepTheirValuesAndBookmarks)
{
    auto rs = Recordset::Create();
    rs->Fields().Append("Id", adInteger);
    rs->Fields().Append("Text", adVarWChar, 0, kNullable);
    rs->Open();
    constexpr int kRows = 5000;
    for (int i = 1; i <= kRows; ++i) rs->LoadRow({Variant(i), Variant("fila número " + std::to_string(i))});
    rs->AddNew();
    rs->setValue("Id", Variant(kRows + 1));
    rs->Update();
    rs->AddNew();
    rs->CancelUpdate();
    // Rows were loaded in Id order, so absolute position 4097 is Id 4097. Deleting it and running
    // UpdateBatch leaves 5000 of the 5001 rows.
    rs->setAbsolutePosition(4097);
    rs->Delete();
    rs->UpdateBatch();
    EXPECT_EQ(rs->RecordCount(), kRows);
    // Bookmark 4098.0 still reaches the row loaded 4098th after an earlier row was removed, so
    // bookmarks do not shift.
    rs->setBookmark(Variant(4098.0));
    EXPECT_EQ(rs->Value("Text").textValue(), "fila número 4098");
    int expected = 1;
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext(), ++expected) {
        // Id 4097 was deleted, so the expected sequence jumps over it.
        if (expected == 4097) ++expected;
        ASSERT_EQ(rs->Value("Id").toInt32(), expected);
    }
    // The last row read is Id 5001, after which the loop's increment leaves expected at 5002.
    EXPECT_EQ(expected, kRows + 2);
    // Saving and reloading keeps the added row last and the count at 5000.
    auto copy = Recordset::FromBytes(rs->SaveToBytes());
    copy->MoveLast();
    EXPECT_EQ(copy->Value("Id").toInt32(), kRows + 1);
    EXPECT_EQ(copy->RecordCount(), kRows);
}

// Delete(adAffectGroup) deletes every row the current filter shows. Amount > 10 matches rows 1, 2,
// 5 and 6, leaving 3 and 4; the affected filter then shows the four deleted rows.
TEST(RecordsetBatch, DeletingAGroupDeletesWhatTheFilterShows)
{
    auto rs = people();
    rs->setFilter("Amount > 10");
    rs->Delete(adAffectGroup);
    rs->setFilter(adFilterNone);
    EXPECT_EQ(ids(*rs), (std::vector<int>{3, 4}));
    rs->setFilter(adFilterAffectedRecords);
    EXPECT_EQ(ids(*rs), (std::vector<int>{1, 2, 5, 6}));
}

} // namespace
} // namespace kv::testing
