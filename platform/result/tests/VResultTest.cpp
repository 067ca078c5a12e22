/*
 * Tests TVarResult's VResult form: a 13-by-1 variant array with eleven properties, the stack of
 * error items in element 11 and the error recordset in element 12. It checks the round trip
 * through VResultToVarResult, the refusal of arrays of the wrong shape, and that Initialize keeps
 * the stack and the recordset. It also covers the stack list's item checks and DefaultTitle's
 * mapping from error type to title.
 */
#include "platform/result/TVarResult.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

// The field name and master bookmark are fixed so the round trip can check that both survive.
std::shared_ptr<TErrorItem> item(std::int32_t code, std::int32_t type, std::string message)
{
    auto i = std::make_shared<TErrorItem>();
    i->ErrorCode = code;
    i->ErrorType = type;
    i->Message = std::move(message);
    i->FieldName = "Campo";
    i->MasterBookMark = Variant(2.0);
    return i;
}

TVarResult sample()
{
    // These eleven arguments land in elements 0 to 10 of the VResult in this order, as the next
    // test checks.
    return TVarResult(16, "TalvoData", "Login", 1005, "", "No existe el usuario", "native", "ayuda.chm", 7, 4, 'L');
}

TEST(VResult, IsAThirteenByOneArrayOfVariantsInPropertyOrder)
{
    Variant v = sample().ToVResult();
    // 8204 is VT_ARRAY (8192) plus VT_VARIANT (12): an array whose elements are variants.
    EXPECT_EQ(VarType(v), 8204);
    // Rows 0 to 12 in a single column, so each element is read as {row, 0}.
    ASSERT_EQ(v.array().bounds(), (std::vector<ArrayBound>{{0, 12}, {0, 0}}));
    const std::vector<Variant> expected = {Variant(std::int32_t(16)), Variant("TalvoData"), Variant("Login"),
                                           Variant(std::int32_t(1005)), Variant(""), Variant("No existe el usuario"),
                                           Variant("native"), Variant("ayuda.chm"), Variant(std::int32_t(7)),
                                           Variant(std::int32_t(4)), Variant("L")};
    for (std::int32_t c = 0; c < 11; ++c) {
        // The type is compared apart from the value, so the numeric cells must be 32-bit integers
        // and the event type a one-character string.
        EXPECT_EQ(v.array().at({c, 0}).type(), expected[c].type()) << c;
        EXPECT_EQ(v.array().at({c, 0}), expected[c]) << c;
    }
    // With no stack and no recordset set, elements 11 and 12 stay Empty.
    EXPECT_TRUE(v.array().at({11, 0}).isEmpty());
    EXPECT_TRUE(v.array().at({12, 0}).isEmpty());
    // Error type 16 is what makes this result a failure.
    EXPECT_TRUE(IsFailedVResult(v));
}

TEST(VResult, RoundTripKeepsPropertiesStackAndRecordset)
{
    TVarResult r = sample();
    r.AddStackError(item(150, 16, "duplicado"));
    r.AddStackError(item(155, 48, "conflicto"));
    auto rs = Recordset::Create();
    rs->Fields().Append("Id", adInteger);
    rs->Open();
    r.ErrRecordset = Variant(ObjectRef(rs));

    Variant v = r.ToVResult();
    const Variant& stack = v.array().at({11, 0});
    ASSERT_TRUE(stack.isArray());
    // Two items give bounds 0..9 by 0..1: ten property rows, one column per item. Row 7 of column
    // 1 holds the second item's message.
    EXPECT_EQ(stack.array().bounds(), (std::vector<ArrayBound>{{0, 9}, {0, 1}}));
    EXPECT_EQ(stack.array().at({7, 1}), Variant("conflicto"));
    EXPECT_EQ(v.array().at({12, 0}).objectAs<Recordset>(), rs);

    auto back = TVarResult::VResultToVarResult(v);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->ErrorType, 16);
    EXPECT_EQ(back->Component, "TalvoData");
    EXPECT_EQ(back->ErrorCode, 1005);
    EXPECT_EQ(back->Title, "Atención");   // filled from the type
    EXPECT_EQ(back->NativeMessage, "native");
    EXPECT_EQ(back->HelpContext, 7);
    EXPECT_EQ(back->Buttons, 4);
    EXPECT_EQ(back->EventType, 'L');
    ASSERT_EQ(back->StackErrorCount(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(back->StackError(i).ErrorCode, r.StackError(i).ErrorCode);
        EXPECT_EQ(back->StackError(i).ErrorType, r.StackError(i).ErrorType);
        EXPECT_EQ(back->StackError(i).Message, r.StackError(i).Message);
        EXPECT_EQ(back->StackError(i).FieldName, "Campo");
        EXPECT_EQ(back->StackError(i).MasterBookMark, Variant(2.0));
        // DetailBookMark was never set, so it comes back Empty.
        EXPECT_TRUE(back->StackError(i).DetailBookMark.isEmpty());
    }
    EXPECT_EQ(VarToRecordsetRef(back->ErrRecordset), rs);
}

TEST(VResult, AnEmptyStackTravelsAsEmptyAndComesBackWithoutList)
{
    TVarResult r = sample();
    // An empty list, not a null one.
    r.setStackErrors(std::make_shared<ObjectList>());
    Variant v = r.ToVResult();
    // An empty stack is written as Empty, like no stack at all, so the reader gives back a null
    // list.
    EXPECT_TRUE(v.array().at({11, 0}).isEmpty());
    auto back = TVarResult::VResultToVarResult(v);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->StackErrors(), nullptr);
}

TEST(VResult, ASuccessIsNoFailureWhateverItsTexts)
{
    TVarResult ok;
    ok.Message = "todo bien";
    Variant v = ok.ToVResult();
    EXPECT_FALSE(IsFailedVResult(v));
    // Error type 0 maps to the empty title, so nothing is filled in.
    EXPECT_EQ(TVarResult::VResultToVarResult(v)->Title, "");
    EXPECT_FALSE(IsFailedVResult(Variant()));
    EXPECT_FALSE(IsFailedVResult(Variant(16)));
    // The reference sees the later change of element 0 to 48, so IsFailedVResult reads through
    // references and counts 48 as a failure.
    Variant ref = Variant::reference(v);
    v.array().at({0, 0}) = Variant(48);
    EXPECT_TRUE(IsFailedVResult(ref));
}

TEST(VResult, ReadingRefusesVariantsOfTheWrongShape)
{
    // Empty yields null instead of raising, while other non-array values raise.
    EXPECT_EQ(TVarResult::VResultToVarResult(Variant()), nullptr);
    EXPECT_THROW(TVarResult::VResultToVarResult(Variant(16)), EVariantNotAnArrayError);
    // Two elements are too few for the thirteen rows the reader indexes.
    EXPECT_THROW(TVarResult::VResultToVarResult(VarArrayOf({Variant(16), Variant("x")})), EVariantBadIndexError);
    // Rows 0 to 5 are too few as well, even though the element type is right.
    EXPECT_THROW(TVarResult::VResultToVarResult(VarArrayCreate({0, 5, 0, 0}, VT_VARIANT)), EVariantBadIndexError);
    // A nested stack of the wrong shape is refused too.
    Variant v = sample().ToVResult();
    // The stack cell now holds a one-element array instead of a ten-row stack.
    v.array().at({11, 0}) = VarArrayOf({Variant(1)});
    EXPECT_THROW(TVarResult::VResultToVarResult(v), EVariantBadIndexError);
    // The converter stays usable after a failure.
    EXPECT_EQ(TVarResult::VResultToVarResult(sample().ToVResult())->ErrorCode, 1005);
}

TEST(VResult, CellsOfTheWrongTypeLeaveTheirPropertyAtItsDefault)
{
    Variant v = sample().ToVResult();
    // A text in the error code cell is skipped, so ErrorCode keeps its default 0.
    v.array().at({3, 0}) = Variant("no es un número");
    v.array().at({10, 0}) = Variant("Sistema");
    auto back = TVarResult::VResultToVarResult(v);
    EXPECT_EQ(back->ErrorCode, 0);
    EXPECT_EQ(back->EventType, 'S');
}

TEST(VarResult, InitializeClearsAllButTheStackAndTheRecordset)
{
    TVarResult r = sample();
    r.AddStackError(item(1, 16, "x"));
    // Any variant serves here; the test only checks that Initialize leaves it alone.
    r.ErrRecordset = Variant(5);
    r.Initialize();
    EXPECT_EQ(r.ErrorType, 0);
    EXPECT_EQ(r.Component, "");
    EXPECT_EQ(r.Buttons, 0);
    EXPECT_EQ(r.EventType, ' ');
    EXPECT_EQ(r.StackErrorCount(), 1);
    EXPECT_EQ(r.ErrRecordset, Variant(5));
}

TEST(VarResult, StackListsHoldOnlyErrorItems)
{
    TVarResult r;
    auto list = std::make_shared<ObjectList>();
    list->Items = {item(1, 16, "a"), nullptr};
    r.setStackErrors(list);
    // Only the real item is counted; the null entry is not.
    EXPECT_EQ(r.StackErrorCount(), 1);
    auto wrong = std::make_shared<ObjectList>();
    wrong->Items = {std::make_shared<TVarResult>()};
    // A list holding something other than an error item is refused with EInvalidCast, and the
    // previous list stays set.
    EXPECT_THROW(r.setStackErrors(wrong), EInvalidCast);
    EXPECT_EQ(r.StackErrors(), list);
    r.ClearStackErrors();
    EXPECT_EQ(r.StackErrorCount(), 0);
    // After clearing, even index 0 is out of range.
    EXPECT_THROW(r.StackError(0), EListError);
}

TEST(VarResult, DefaultTitles)
{
    const std::vector<std::pair<int, std::string>> cases = {
        {16, "Atención"}, {32, "Atención"}, {80, "Atención"}, {48, "Consulta"}, {64, "Información"}, {0, ""}, {17, ""}};
    for (const auto& [type, title] : cases) EXPECT_EQ(TVarResult::DefaultTitle(type), title) << type;
}

} // namespace
} // namespace kv
