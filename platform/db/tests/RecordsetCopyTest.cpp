/*
 * Checks the copy helpers of TTalvoRecordset. CloneRecordsetStructure makes an empty open
 * recordset with the source's field definitions and properties, and CopyRecordsetRows or
 * CopyRecord then fill it. CloneRecordset does both steps, and EmptyRecordset clears rows and
 * pending changes. Each test builds its source from the fixtures, runs the helpers in that order,
 * and compares rows through snapshot. Because snapshot lists every row with its batch status and
 * its current and original values, equality also covers pending deletions and original values.
 * Chapter fields are left out of snapshots, so child recordsets are fetched through linesOf and
 * compared on their own.
 */
#include "platform/db/TKvDB.h"

#include "RecordsetFixtures.h"

#include <gtest/gtest.h>

namespace {

using kv::TTalvoRecordset;
using kv::Variant;
using namespace kv::testing;

// The destination's batch holds every row as the source's does: unchanged, modified with the
// source's original values, new, and deleted.
TEST(RecordsetCopy, RowsKeepTheirBatchStatus)
{
    auto source = makeCustomersWithPendingChanges();
    // The rows helper needs a destination that already has the source's fields, so the structure
    // is cloned first.
    auto copy = TTalvoRecordset::CloneRecordsetStructure(*source);
    TTalvoRecordset::CopyRecordsetRows(*source, *copy);

    const auto rows = snapshot(*copy);
    // Comparing whole snapshots also checks row 2's original value "Bea" and the deleted row 3,
    // which a plain view of the copy would hide.
    EXPECT_EQ(rows, snapshot(*source));
    ASSERT_EQ(rows.size(), 4u);
    std::vector<int> kinds;
    for (const auto& row : rows) kinds.push_back(row.status);
    // Snapshot sorts by Id, so the statuses follow rows 1 to 4 as the fixture left them: 1
    // untouched, 2 renamed, 3 deleted, 4 added after the batch.
    EXPECT_EQ(kinds, (std::vector<int>{kv::adRecUnmodified, kv::adRecModified, kv::adRecDeleted, kv::adRecNew}));
}

TEST(RecordsetCopy, SourceFilterIsPutBack)
{
    auto source = makeCustomersWithPendingChanges();
    source->setFilter("Importe > 15");
    auto copy = TTalvoRecordset::CloneRecordsetStructure(*source);
    TTalvoRecordset::CopyRecordsetRows(*source, *copy);
    EXPECT_EQ(source->Filter(), Variant("Importe > 15"));
    // Amounts are 10.5, 20.25, 30 and 40. The filter keeps 20.25 and 40, and row 3 is a pending
    // deletion the view does not show, so 2 rows are visible.
    EXPECT_EQ(source->RecordCount(), 2);
    EXPECT_EQ(snapshot(*copy).size(), 4u);   // the copy takes every row, whatever the filter showed
}

// A row changed back to its own values is still a modification; the copy must say so too.
TEST(RecordsetCopy, ModifiedRowWithUnchangedValuesStaysModified)
{
    auto source = makeCustomers();
    addCustomer(*source, 1, "Ana", 1);
    // The row is committed first, so the edit that follows is a change to a stored row rather than
    // part of a new one.
    source->UpdateBatch();
    source->MoveFirst();
    source->setValue("Nombre", Variant("Ana"));
    source->Update();
    ASSERT_EQ(source->Status(), kv::adRecModified);

    auto copy = TTalvoRecordset::CloneRecordsetStructure(*source);
    TTalvoRecordset::CopyRecord(*source, *copy);
    EXPECT_EQ(copy->Status(), kv::adRecModified);
    EXPECT_EQ(snapshot(*copy), snapshot(*source));
}

// Values go only into fields of the destination that are marked updatable, matched by name.
TEST(RecordsetCopy, OnlyUpdatableNamesakesReceiveValues)
{
    auto source = makeCustomers();
    addCustomer(*source, 7, "Eva", 3);
    auto destination = kv::Recordset::Create();
    destination->Fields().Append("NOMBRE", kv::adVarWChar, 40, kEditable);
    destination->Fields().Append("Importe", kv::adCurrency, 0, kv::adFldIsNullable);   // not updatable
    destination->Fields().Append("Extra", kv::adInteger, 0, kEditable);
    destination->Open();

    TTalvoRecordset::CopyRecord(*source, *destination);
    // The destination held no row, so the copied record arrives as a new row.
    EXPECT_EQ(destination->Status(), kv::adRecNew);
    EXPECT_EQ(destination->Value("Nombre"), Variant("Eva"));
    // Importe has a namesake in the source but is not updatable, so it stays null. Extra on the
    // next line has no namesake at all.
    EXPECT_TRUE(destination->Value("Importe").isNull());
    EXPECT_TRUE(destination->Value("Extra").isNull());
}

// Children travel with their parent, each child row with its own status; a deleted parent takes its
// children's deletions with it.
TEST(RecordsetCopy, ChaptersAreCopiedWithTheirRows)
{
    // Order 1 keeps its two lines, its first line is renamed and a third is added. Order 2, which
    // has one line, is deleted while still pending.
    auto orders = makeOrdersWithLines();
    auto lines = linesOf(*orders);
    lines->MoveFirst();
    lines->setValue("Articulo", Variant("Arandela"));
    lines->Update();
    addLine(*lines, 3, "Clavo");
    orders->MoveNext();
    auto secondLines = linesOf(*orders);
    orders->Delete();

    auto copy = TTalvoRecordset::CloneRecordsetStructure(*orders);
    TTalvoRecordset::CopyRecordsetRows(*orders, *copy);
    EXPECT_EQ(snapshot(*copy), snapshot(*orders));

    moveToId(*copy, 1);
    auto copiedLines = linesOf(*copy);
    ASSERT_TRUE(copiedLines);
    // The copy holds its own child recordset, not a shared reference to the source's.
    EXPECT_NE(copiedLines, lines);
    EXPECT_EQ(snapshot(*copiedLines), snapshot(*lines));
    EXPECT_EQ(copy->Status(), kv::adRecUnmodified);   // receiving its children does not change the parent

    // Order 1 stays unmodified despite its changed children, so the pending filter shows only the
    // deleted order 2.
    copy->setFilter(kv::adFilterPendingRecords);
    copy->MoveFirst();
    ASSERT_EQ(copy->Status(), kv::adRecDeleted);
    auto deletedLines = linesOf(*copy);
    ASSERT_TRUE(deletedLines);
    const auto rows = snapshot(*deletedLines);
    // Order 2 had a single line, "Tornillo", and it comes across as deleted with its parent.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].status, kv::adRecDeleted);
    EXPECT_EQ(snapshot(*secondLines)[0].status, kv::adRecUnmodified);   // the source's children stay as they were
}

TEST(RecordsetCopy, CloneIsIndependentAndKeepsPendingChanges)
{
    auto source = makeCustomersWithPendingChanges();
    const auto before = snapshot(*source);
    auto clone = TTalvoRecordset::CloneRecordset(*source);
    // The clone is expected to use a keyset cursor whatever the source's cursor was.
    EXPECT_EQ(clone->CursorType(), kv::adOpenKeyset);
    EXPECT_EQ(snapshot(*clone), before);

    moveToId(*clone, 1);
    clone->setValue("Nombre", Variant("Otra"));
    clone->Update();
    // Committing the clone's batch must leave the source's pending changes and values exactly as
    // snapshotted.
    clone->UpdateBatch();
    EXPECT_EQ(snapshot(*source), before);
}

TEST(RecordsetCopy, StructureCopyIsEmptyAndLeavesTheSourceAlone)
{
    auto source = makeCustomersWithPendingChanges();
    source->Properties().set("Unique Table", Variant("Clientes"));
    source->setFilter("Id >= 2");
    source->MoveNext();
    // The source's bookmark and filter are recorded so the test can confirm that cloning the
    // structure leaves its position and view as they were.
    const Variant position = source->Bookmark();

    auto copy = TTalvoRecordset::CloneRecordsetStructure(*source);
    EXPECT_EQ(copy->State(), kv::adStateOpen);
    EXPECT_TRUE(copy->Bof() && copy->Eof());
    EXPECT_TRUE(copy->PendingChanges().empty());
    ASSERT_EQ(copy->Fields().Count(), source->Fields().Count());
    for (int i = 0; i < source->Fields().Count(); ++i)
        EXPECT_TRUE(copy->Fields().Item(i).Definition() == source->Fields().Item(i).Definition()) << i;
    EXPECT_EQ(copy->Properties().Value("Unique Table"), Variant("Clientes"));

    EXPECT_EQ(source->Filter(), Variant("Id >= 2"));
    EXPECT_EQ(source->Bookmark(), position);
}

TEST(RecordsetCopy, EmptyingLeavesNoRowsAndNoPendingChanges)
{
    auto rs = makeCustomersWithPendingChanges();
    rs->setFilter("Id > 1");
    TTalvoRecordset::EmptyRecordset(*rs);
    // Emptying keeps the filter that was set. Clearing it afterwards shows that no row at all
    // remains, not just none under the filter.
    EXPECT_EQ(rs->Filter(), Variant("Id > 1"));
    rs->setFilter(kv::adFilterNone);
    EXPECT_TRUE(rs->Bof() && rs->Eof());
    EXPECT_TRUE(rs->PendingChanges().empty());
}

TEST(RecordsetCopy, EmptyingRecursesIntoChapters)
{
    auto orders = makeOrdersWithLines();
    auto first = linesOf(*orders);
    orders->MoveNext();
    auto second = linesOf(*orders);
    // Order 2 is a pending deletion, so its chapter is still reachable only through the source's
    // pending rows.
    orders->Delete();   // a pending deletion: its children are emptied as well

    TTalvoRecordset::EmptyRecordset(*orders);
    EXPECT_TRUE(orders->PendingChanges().empty());
    for (const auto& lines : {first, second}) {
        // Each child's own filter is cleared so that Bof and Eof reflect every row it has.
        lines->setFilter(kv::adFilterNone);
        EXPECT_TRUE(lines->Bof() && lines->Eof());
        EXPECT_TRUE(lines->PendingChanges().empty());
    }
}

} // namespace
