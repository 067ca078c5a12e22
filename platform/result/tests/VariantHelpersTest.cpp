/*
 * Tests several small helpers. NormalizeVersion zero-pads version groups so the texts compare in
 * version order, and SplitString appends pieces to a list and cuts the last one at its line feed.
 * IncludeBackslash adds the path separator once, the type and recordset helpers look through
 * references, and GetFileVersionText answers a fixed text for a missing file.
 */
#include "platform/result/VariantHelpers.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(NormalizeVersion, PadsEveryGroupToThreeDigits)
{
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"7.10.4", "007.010.004"}, {"1234.5", "1234.005"}, {"1.2.3", "001.002.003"}, {"", ""}, {"12", "012"}};
    for (const auto& [in, out] : cases) EXPECT_EQ(NormalizeVersion(in), out) << in;
    // Compared as raw text, "7.9.0" would sort after "7.10.0"; padded, "007.009.000" sorts before
    // "007.010.000".
    EXPECT_LT(NormalizeVersion("7.9.0"), NormalizeVersion("7.10.0"));
}

TEST(SplitString, AppendsPiecesAndCutsTheLastAtItsLineFeed)
{
    struct Case { const char* text; const char* separator; std::vector<std::string> pieces; };
    for (const Case& c : std::vector<Case>{
             {"a;b;c", ";", {"a", "b", "c"}},
             {"solo\nresto", ";", {"solo"}},
             {"a\nb;c\nd", ";", {"a\nb", "c"}},
             {"a;", ";", {"a", ""}},
             {"", ";", {}},
             {"x::y", "::", {"x", "y"}},
         }) {
        // The list starts non-empty to show that pieces are appended, not put in place of the
        // contents.
        std::vector<std::string> list = {"antes"};
        SplitString(list, c.text, c.separator);
        std::vector<std::string> expected = {"antes"};
        expected.insert(expected.end(), c.pieces.begin(), c.pieces.end());
        EXPECT_EQ(list, expected) << c.text;
    }
}

TEST(IncludeBackslash, AppendsThePathSeparatorOnce)
{
    EXPECT_EQ(IncludeBackslash("/opt/kovex"), "/opt/kovex/");
    EXPECT_EQ(IncludeBackslash("/opt/kovex/"), "/opt/kovex/");
    // The separator here is "/", so an empty path becomes just "/".
    EXPECT_EQ(IncludeBackslash(""), "/");
}

TEST(VariantHelpers, TypesAndRecordsetsAreSeenThroughReferences)
{
    Variant number(std::int32_t(5));
    EXPECT_EQ(VarTypeOf(Variant::reference(number)), VT_I4);
    auto rs = Recordset::Create();
    Variant held = Variant::dispatch(rs);
    EXPECT_EQ(VarToRecordsetIntf(held), rs);
    EXPECT_EQ(VarToRecordsetIntf(Variant::unknown(rs)), rs);
    EXPECT_EQ(VarToRecordsetIntf(Variant::typedReference(held)), rs);
    // Dispatch, unknown and typed-reference holders all yield the recordset, while a plain
    // by-reference variant yields null.
    EXPECT_EQ(VarToRecordsetIntf(Variant::reference(held)), nullptr);   // VT_VARIANT | VT_BYREF is not asked for
    EXPECT_EQ(VarToRecordsetIntf(Variant("x")), nullptr);
}

TEST(VariantHelpers, FileVersionOfAMissingFile)
{
    EXPECT_EQ(GetFileVersionText("/nonexistent/kovex/program"), "File not found");
}

} // namespace
} // namespace kv
