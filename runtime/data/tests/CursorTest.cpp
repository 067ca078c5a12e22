// Moving through a recordset: BOF / EOF, AbsolutePosition, Move, deleting while walking,
// bookmarks across filters and sorts, and the sort order.

#include "runtime/data/tests/TestRecordsets.h"

namespace kv::testing {
namespace {

// A recordset opened with fields but no rows is at BOF and EOF together. Absolute positioning
// passes, while stepping, reading a value or taking a bookmark raises adErrNoCurrentRecord.
TEST(RecordsetCursor, AnEmptyRecordsetIsAtBofAndEofAtOnce)
{
    auto rs = Recordset::Create();
    rs->Fields().Append("Id", adInteger);
    rs->Open();
    EXPECT_TRUE(rs->Bof());
    EXPECT_TRUE(rs->Eof());
    EXPECT_EQ(rs->RecordCount(), 0);
    EXPECT_EQ(rs->AbsolutePosition(), adPosUnknown);
    rs->MoveFirst();   // no error
    // MoveLast is as lenient as MoveFirst on an empty set. Only the relative moves below refuse
    // when there is nowhere to go.
    rs->MoveLast();
    EXPECT_EQ(oleErrorOf([&] { rs->MoveNext(); }), adErrNoCurrentRecord);
    EXPECT_EQ(oleErrorOf([&] { rs->MovePrevious(); }), adErrNoCurrentRecord);
    EXPECT_EQ(oleErrorOf([&] { rs->Value("Id"); }), adErrNoCurrentRecord);
    EXPECT_EQ(oleErrorOf([&] { rs->Bookmark(); }), adErrNoCurrentRecord);
}

// Walks off both ends of the six rows of people(). One MovePrevious from row 1 reaches BOF and a
// second raises; MoveNext from BOF lands on row 1 again, and EOF behaves the same way. At the
// edges AbsolutePosition reports adPosBOF or adPosEOF rather than 0 or 7.
TEST(RecordsetCursor, PositionsAtTheEdges)
{
    auto rs = people();
    EXPECT_FALSE(rs->Bof());
    EXPECT_EQ(rs->AbsolutePosition(), 1);
    rs->MovePrevious();
    EXPECT_TRUE(rs->Bof());
    EXPECT_FALSE(rs->Eof());
    EXPECT_EQ(rs->AbsolutePosition(), adPosBOF);
    EXPECT_EQ(oleErrorOf([&] { rs->MovePrevious(); }), adErrNoCurrentRecord);
    EXPECT_EQ(oleErrorOf([&] { rs->Value(0); }), adErrNoCurrentRecord);
    rs->MoveNext();
    EXPECT_EQ(rs->Value("Id").toInt32(), 1);
    rs->MoveLast();
    EXPECT_EQ(rs->AbsolutePosition(), 6);
    rs->MoveNext();
    EXPECT_TRUE(rs->Eof());
    EXPECT_FALSE(rs->Bof());
    EXPECT_EQ(rs->AbsolutePosition(), adPosEOF);
    EXPECT_EQ(oleErrorOf([&] { rs->MoveNext(); }), adErrNoCurrentRecord);
    rs->MovePrevious();
    EXPECT_EQ(rs->Value("Id").toInt32(), 6);
    rs->setAbsolutePosition(4);
    EXPECT_EQ(rs->Value("Id").toInt32(), 4);
    for (int bad : {0, 7, -2}) EXPECT_EQ(oleErrorOf([&] { rs->setAbsolutePosition(bad); }), adErrInvalidArgument) << bad;
    EXPECT_EQ(rs->Value("Id").toInt32(), 4);
}

TEST(RecordsetCursor, MoveCountsFromTheCurrentRowOrAStart)
{
    struct Case { std::int32_t n; Variant start; int expectedId; };   // 0: BOF, 7: EOF
    auto rs = people();
    moveToId(*rs, 4);
    const Variant b4 = rs->Bookmark();
    const std::vector<Case> cases{
        {2, Variant(), 5}, {-2, Variant(), 1}, {10, Variant(), 7}, {-10, Variant(), 0}, {0, Variant(), 3},
        {1, Variant(int(adBookmarkFirst)), 2}, {-1, Variant(int(adBookmarkLast)), 5}, {0, Variant(int(adBookmarkLast)), 6},
        {1, b4, 5}, {-4, b4, 0}, {-3, b4, 1},
    };
    for (const auto& c : cases) {
        rs->setAbsolutePosition(3);
        rs->Move(c.n, c.start);
        // Maps BOF and EOF into the same int range as the ids, so one comparison checks rows and
        // edges alike.
        const int got = rs->Bof() ? 0 : rs->Eof() ? 7 : rs->Value("Id").toInt32();
        EXPECT_EQ(got, c.expectedId) << "Move(" << c.n << ", " << c.start << ")";
    }
    rs->MoveLast();
    rs->MoveNext();
    // At EOF there is no current row, so even Move(0) raises. A negative count is still accepted
    // and steps back onto row 6.
    EXPECT_EQ(oleErrorOf([&] { rs->Move(1); }), adErrNoCurrentRecord);
    EXPECT_EQ(oleErrorOf([&] { rs->Move(0); }), adErrNoCurrentRecord);
    rs->Move(-1);
    EXPECT_EQ(rs->Value("Id").toInt32(), 6);
}

// Deletes the even ids inside the usual MoveFirst / Eof / MoveNext loop. The deleted row stays
// current with status adRecDeleted, keeps its bookmark and values, and has no position. A second
// Delete or an edit on it raises DB_E_DELETEDROW.
TEST(RecordsetCursor, DeletingWhileWalkingKeepsTheDeletedRowCurrentUntilTheNextMove)
{
    auto rs = people();
    std::vector<int> seen;
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
        const int id = rs->Value("Id").toInt32();
        seen.push_back(id);
        if (id % 2 == 0) {
            const Variant bookmark = rs->Bookmark();
            rs->Delete();
            EXPECT_EQ(rs->Status(), adRecDeleted);
            EXPECT_EQ(rs->EditMode(), adEditDelete);
            EXPECT_EQ(rs->AbsolutePosition(), adPosUnknown);
            EXPECT_EQ(rs->Bookmark(), bookmark);
            EXPECT_EQ(rs->Value("Id").toInt32(), id);   // still readable
            EXPECT_EQ(oleErrorOf([&] { rs->Delete(); }), DB_E_DELETEDROW);
            EXPECT_EQ(oleErrorOf([&] { rs->setValue("Name", Variant("x")); }), DB_E_DELETEDROW);
        }
    }
    // Each id is visited once, so MoveNext from a deleted row lands on the row after it without
    // skipping one.
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5, 6}));
    // RecordCount and positions count only the remaining rows. After deleting 2, 4 and 6, the last
    // row has AbsolutePosition 3.
    EXPECT_EQ(rs->RecordCount(), 3);
    EXPECT_EQ(ids(*rs), (std::vector<int>{1, 3, 5}));
    rs->MoveLast();
    EXPECT_EQ(rs->AbsolutePosition(), 3);
}

// Deleting id 3 and stepping back finds id 2 at position 2. Stepping forward then skips the
// deleted row and lands on id 4, which is now position 3 because row 3 no longer counts.
TEST(RecordsetCursor, MovingBackFromADeletedRowFindsTheRowBefore)
{
    auto rs = people();
    moveToId(*rs, 3);
    rs->Delete();
    rs->MovePrevious();
    EXPECT_EQ(rs->Value("Id").toInt32(), 2);
    EXPECT_EQ(rs->AbsolutePosition(), 2);
    rs->MoveNext();
    EXPECT_EQ(rs->Value("Id").toInt32(), 4);
    EXPECT_EQ(rs->AbsolutePosition(), 3);
}

// With the filter admitting only id 6, deleting it leaves RecordCount 0, yet BOF and EOF stay
// false because the deleted row is still current. The next MoveNext finds nothing and sets both.
// Clearing the filter shows the deletion reached the underlying rows.
TEST(RecordsetCursor, DeletingTheLastRemainingRowLeavesBofAndEofFalseUntilAMove)
{
    auto rs = people();
    rs->setFilter("Id = 6");
    rs->Delete();
    EXPECT_FALSE(rs->Bof());
    EXPECT_FALSE(rs->Eof());
    EXPECT_EQ(rs->RecordCount(), 0);
    rs->MoveNext();
    EXPECT_TRUE(rs->Bof());
    EXPECT_TRUE(rs->Eof());
    rs->setFilter(adFilterNone);
    EXPECT_EQ(ids(*rs), (std::vector<int>{1, 2, 3, 4, 5}));
}

// Delete followed by MoveNext removes every row. The last MoveNext reaches EOF, and BOF is then
// true as well because nothing is left.
TEST(RecordsetCursor, DeletingEveryRowWhileWalkingEndsEmpty)
{
    auto rs = people();
    while (!rs->Eof()) {
        rs->Delete();
        rs->MoveNext();
    }
    EXPECT_TRUE(rs->Bof());
    EXPECT_EQ(rs->RecordCount(), 0);
    EXPECT_EQ(rs->AbsolutePosition(), adPosUnknown);
}

// Bookmarks are VT_R8 values that order like the underlying rows, so b3 comes before b5. They
// still find their row after a sort, or under a filter that admits it. Under a filter that hides
// the row, setBookmark raises adErrInvalidArgument.
TEST(RecordsetCursor, BookmarksStayValidAcrossFilterAndSort)
{
    auto rs = people();
    moveToId(*rs, 3);
    const Variant b3 = rs->Bookmark();
    moveToId(*rs, 5);
    const Variant b5 = rs->Bookmark();
    EXPECT_EQ(b3.type(), VT_R8);
    EXPECT_EQ(rs->CompareBookmarks(b3, b5), adCompareLessThan);
    EXPECT_EQ(rs->CompareBookmarks(b5, b3), adCompareGreaterThan);
    EXPECT_EQ(rs->CompareBookmarks(b3, b3), adCompareEqual);

    rs->setSort("Name DESC");
    rs->setBookmark(b3);
    EXPECT_EQ(rs->Value("Id").toInt32(), 3);
    rs->setFilter("Id >= 3");
    rs->setBookmark(b3);
    EXPECT_EQ(rs->Value("Id").toInt32(), 3);
    // The bookmark read back after sorting and filtering equals the one taken before, so it does
    // not depend on either.
    EXPECT_EQ(rs->Bookmark(), b3);
    rs->setFilter("Id < 3");
    EXPECT_EQ(oleErrorOf([&] { rs->setBookmark(b3); }), adErrInvalidArgument);
    // Numbers that name no row, text and Empty are all refused with the same code.
    for (const Variant& bad : {Variant(0.0), Variant(1.5), Variant(100.0), Variant("x"), Variant()})
        EXPECT_EQ(oleErrorOf([&] { rs->setBookmark(bad); }), adErrInvalidArgument) << bad;
}

// Each case sets the filter and then the sort on the same recordset and reads the ids in the
// resulting order. Sort() returns the text as given, brackets and lowercase "desc" included. Later
// keys break ties, and rows with equal keys keep their underlying order. The empty sort restores
// the order 1 to 6.
TEST(RecordsetCursor, SortIsStableAndCombinesWithFilter)
{
    struct Case { const char* sort; const char* filter; std::vector<int> expected; };
    const std::vector<Case> cases{
        {"Name", "", {6, 1, 5, 2, 3, 4}},                 // Null first, then ignoring case
        {"Name DESC", "", {4, 3, 2, 5, 1, 6}},
        {"Born, Id DESC", "", {2, 4, 3, 6, 1, 5}},
        {"Born DESC, Id", "", {5, 1, 6, 3, 4, 2}},
        {"Born ASC", "", {2, 4, 3, 1, 6, 5}},             // stable: 1 before 6
        {"[Full Name] desc", "Id > 2", {6, 3, 5, 4}},
        {"Amount DESC", "Amount > 10", {5, 2, 6, 1}},
        {"", "", {1, 2, 3, 4, 5, 6}},
    };
    auto rs = people();
    for (const auto& c : cases) {
        rs->setFilter(c.filter);
        rs->setSort(c.sort);
        EXPECT_EQ(ids(*rs), c.expected) << c.sort << " / " << c.filter;
        EXPECT_EQ(rs->Sort(), c.sort);
    }
    // An unknown field and "Name UP" raise adErrItemNotFound. Text that does not parse raises
    // adErrInvalidArgument: a trailing comma, an unclosed bracket, or "[Name] UP". So the two
    // spellings of the same direction word give different codes.
    EXPECT_EQ(oleErrorOf([&] { rs->setSort("Nope"); }), adErrItemNotFound);
    EXPECT_EQ(oleErrorOf([&] { rs->setSort("Name UP"); }), adErrItemNotFound);
    EXPECT_EQ(oleErrorOf([&] { rs->setSort("Name,"); }), adErrInvalidArgument);
    EXPECT_EQ(oleErrorOf([&] { rs->setSort("[Name"); }), adErrInvalidArgument);
    EXPECT_EQ(oleErrorOf([&] { rs->setSort("[Name] UP"); }), adErrInvalidArgument);
}

// Close keeps the five field definitions but refuses cursor calls and RecordCount with
// adErrObjectClosed. Reopening gives zero rows, so rows do not survive Close.
TEST(RecordsetCursor, AClosedRecordsetRefusesCursorWork)
{
    auto rs = people();
    rs->Close();
    EXPECT_EQ(rs->State(), adStateClosed);
    EXPECT_EQ(oleErrorOf([&] { rs->MoveFirst(); }), adErrObjectClosed);
    EXPECT_EQ(oleErrorOf([&] { rs->RecordCount(); }), adErrObjectClosed);
    EXPECT_EQ(rs->Fields().Count(), 5);   // the definitions stay for a new Open
    rs->Open();
    EXPECT_EQ(rs->RecordCount(), 0);
}

} // namespace
} // namespace kv::testing
