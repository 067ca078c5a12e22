/*
 * Tests the merging rules: MergeErrorType on pairs of codes, Merge with and without a stack on the
 * other side, and the rule that a success never hides a failure. Other tests cover the copying of
 * rows in error with their bookmarks, and MergeVResult reading the array form. The helpers item
 * and failure build stack entries and results with fixed texts, so the copied fields can be
 * compared.
 */
#include "platform/result/TVarResult.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

// A stack entry with only its code and type set; its MasterBookMark stays Empty.
std::shared_ptr<TErrorItem> item(std::int32_t code, std::int32_t type)
{
    auto i = std::make_shared<TErrorItem>();
    i->ErrorCode = code;
    i->ErrorType = type;
    return i;
}

TVarResult failure(std::int32_t type, std::int32_t code)
{
    // Every failure carries the same texts, help "help" with context 3, no buttons and event 'T',
    // and differs only in type and code.
    return TVarResult(type, "Comp", "Met", code, "", "mensaje", "nativo", "help", 3, 0, 'T');
}

TEST(MergeErrorType, SmallerWinsEightyWinsOverAllButSixteenMinusOneKeeps)
{
    struct Case { int current, incoming, kept; };
    // For example, {16, 80, 16} shows that 80 loses only to 16, {80, 48, 48} that the smaller code
    // wins when incoming is not 80, and {32, -1, 32} that -1 keeps the current type.
    for (auto c : std::vector<Case>{{48, 16, 16}, {16, 48, 16}, {16, 80, 16}, {48, 80, 80}, {80, 48, 48},
                                    {32, -1, 32}, {64, 64, 64}})
        EXPECT_EQ(TVarResult::MergeErrorType(c.current, c.incoming), c.kept) << c.current << " " << c.incoming;
}

TEST(Merge, AResultWithoutStackAddsOneItemAndGivesItsType)
{
    TVarResult mine = failure(16, 1);
    TVarResult other = failure(48, 1005);
    mine.Merge(&other);
    ASSERT_EQ(mine.StackErrorCount(), 1);
    const TErrorItem& added = mine.StackError(0);
    EXPECT_EQ(added.ErrorCode, 1005);
    EXPECT_EQ(added.ErrorType, 48);
    EXPECT_EQ(added.Message, "mensaje");
    EXPECT_EQ(added.NativeMessage, "nativo");
    EXPECT_EQ(added.HelpName, "help");
    EXPECT_EQ(added.HelpContext, 3);
    EXPECT_TRUE(added.MasterBookMark.isEmpty());
    EXPECT_EQ(mine.ErrorType, 48);   // assigned, not merged
    // A null other is ignored entirely.
    mine.Merge(nullptr);
    EXPECT_EQ(mine.StackErrorCount(), 1);
}

TEST(Merge, StackedErrorsAreCopiedAndTheirTypesMerged)
{
    TVarResult mine = failure(48, 1);
    mine.AddStackError(item(7, 64));
    TVarResult other = failure(16, 2);
    other.AddStackError(item(8, 32));
    other.AddStackError(item(9, 80));
    // Neither side has a recordset, so each copy gets an Empty bookmark, which also matches the
    // Empty bookmark of the existing item.
    mine.Merge(&other);
    ASSERT_EQ(mine.StackErrorCount(), 3);
    EXPECT_EQ(mine.StackError(0).ErrorType, 32);   // lowered by the first copy on the same (Empty) row
    EXPECT_EQ(mine.StackError(2).ErrorCode, 9);
    EXPECT_EQ(mine.ErrorType, 80);                 // 48 with 32 gives 32; 32 with 80 gives 80
    EXPECT_NE(&mine.StackError(1), &other.StackError(0));   // copies, not shared items
}

// A success merged into a failure must not report the whole as a success; a failure merged into a
// result without errors makes it a failure.
TEST(Merge, SuccessNeverHidesAFailure)
{
    TVarResult success;   // ErrorType 0
    TVarResult mine = failure(16, 1);
    // success has no stack, so Merge adds one item of type 0 and leaves the result's type at 16.
    mine.Merge(&success);
    EXPECT_EQ(mine.ErrorType, 16);

    TVarResult stackedSuccess;
    stackedSuccess.AddStackError(item(0, 0));
    // mergedType turns the incoming 0 into -1, which keeps 16.
    mine.Merge(&stackedSuccess);
    EXPECT_EQ(mine.ErrorType, 16);

    TVarResult fresh;
    TVarResult stackedFailure;
    stackedFailure.AddStackError(item(150, 48));
    // mergedType gives 48 directly because the current type is 0; MergeErrorType alone would keep
    // the 0.
    fresh.Merge(&stackedFailure);
    EXPECT_EQ(fresh.ErrorType, 48);
    Variant v = fresh.ToVResult();
    // The 48 sits at element [0,0] of the array, so the array reports a failure.
    EXPECT_TRUE(IsFailedVResult(v));
}

TEST(Merge, RowsInErrorAreCopiedAndItemsPointAtThem)
{
    auto source = Recordset::Create();
    source->Fields().Append("Id", adInteger, 0, adFldUpdatable);
    source->Fields().Append("Name", adVarWChar, 20, adFldUpdatable | adFldIsNullable);
    source->Open();
    source->LoadRow({Variant(1), Variant("uno")});
    source->LoadRow({Variant(2), Variant("dos")});
    source->MoveFirst();
    // To copy this row, Merge must first restore it and then delete it again.
    source->Delete();   // the first row is a pending deletion

    TVarResult mine = failure(16, 1);
    TVarResult rowError = failure(48, 150);
    // The result has no ErrRecordset yet, so one is made with the source's structure and receives
    // the current, deleted row.
    mine.Merge(&rowError, source.get());
    RecordsetRef own = VarToRecordsetRef(mine.ErrRecordset);
    ASSERT_NE(own, nullptr);
    ASSERT_EQ(own->RecordCount(), 1);
    own->MoveFirst();
    EXPECT_EQ(own->Value("Name"), Variant("uno"));
    EXPECT_EQ(mine.StackError(0).MasterBookMark, own->Bookmark());
    EXPECT_NE(source->Status() & adRecDeleted, 0);   // the source row is deleted again

    source->MoveNext();
    // The second row is appended to the same recordset with a bookmark of its own.
    mine.Merge(&rowError, source.get());
    EXPECT_EQ(own->RecordCount(), 2);
    EXPECT_FALSE(mine.StackError(1).MasterBookMark == mine.StackError(0).MasterBookMark);
}

TEST(Merge, MergeVResultReadsTheArrayForm)
{
    TVarResult mine;
    TVarResult other = failure(64, 1200);
    mine.MergeVResult(other.ToVResult());
    ASSERT_EQ(mine.StackErrorCount(), 1);
    EXPECT_EQ(mine.StackError(0).ErrorCode, 1200);
    EXPECT_EQ(mine.ErrorType, 64);
    // Empty converts to nullptr, which Merge ignores.
    mine.MergeVResult(Variant());
    EXPECT_EQ(mine.StackErrorCount(), 1);
    // A string is neither Empty nor an array, so VResultToVarResult raises before any merging.
    EXPECT_THROW(mine.MergeVResult(Variant("x")), EVariantNotAnArrayError);
}

} // namespace
} // namespace kv
