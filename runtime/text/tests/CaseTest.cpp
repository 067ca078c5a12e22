#include "runtime/text/Text.h"

#include <gtest/gtest.h>

#include <vector>

namespace kv::text {
namespace {

TEST(AsciiCase, OnlyAToZChange)
{
    EXPECT_EQ(asciiUpper("josé ñ az@[`{"), "JOSé ñ AZ@[`{");
    EXPECT_EQ(asciiLower("JOSÉ Ñ AZ@[`{"), "josÉ Ñ az@[`{");
    EXPECT_TRUE(asciiEqualsIgnoreCase("Provider=SQLOLEDB", "provider=sqloledb"));
    EXPECT_FALSE(asciiEqualsIgnoreCase("ÑANDÚ", "ñandú"));
    EXPECT_FALSE(asciiEqualsIgnoreCase("abc", "abcd"));
}

// Simple folding: one code point to one code point, statuses C and S of CaseFolding.txt.
TEST(CaseFold, FoldsWithTheSimpleUnicodeMapping)
{
    struct Case { char32_t in, out; };
    const std::vector<Case> cases = {
        {U'A', U'a'}, {U'z', U'z'}, {U'Ñ', U'ñ'}, {U'É', U'é'}, {U'µ', U'μ'},
        {U'Ā', U'ā'}, {U'ā', U'ā'}, {U'Ÿ', U'ÿ'}, {U'ſ', U's'},       // alternating blocks, odd ones out
        {U'Σ', U'σ'}, {U'ς', U'σ'}, {U'Ж', U'ж'}, {U'Ѡ', U'ѡ'},
        {U'ẞ', U'ß'},                               // status S: the full fold "ss" is not used
        {U'İ', U'İ'},                               // status T/F only: unchanged
        {U'Ａ', U'ａ'}, {U'𐐀', U'𐐨'}, {U'K', U'k'},   // fullwidth, Deseret, Kelvin sign
        {U'1', U'1'}, {U'中', U'中'}, {0x10FFFF, 0x10FFFF},
    };
    for (const auto& c : cases)
        EXPECT_EQ(uint32_t(foldChar(c.in)), uint32_t(c.out)) << std::hex << uint32_t(c.in);
}

TEST(CaseFold, ComparesTextsIgnoringCase)
{
    EXPECT_EQ(fold("JOSÉ Ñandú ΣΑΣ"), "josé ñandú σασ");
    EXPECT_TRUE(equalsIgnoreCase("MÜLLER", "müller"));
    EXPECT_TRUE(equalsIgnoreCase("ΌΣΟΣ", "όσος"));
    EXPECT_FALSE(equalsIgnoreCase("straße", "STRASSE"));   // simple folding keeps lengths apart
    EXPECT_FALSE(equalsIgnoreCase("a", "á"));

    struct Case { const char* a; const char* b; int sign; };
    const std::vector<Case> cases = {
        {"abc", "ABC", 0}, {"ABC", "abd", -1}, {"b", "A", 1}, {"", "", 0}, {"a", "", 1},
        {"zeta", "Ñu", -1},   // code point order: 'z' < 'ñ'
        {"Ñu", "ñU", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(compareIgnoreCase(c.a, c.b), c.sign) << c.a << " / " << c.b;
}

// Malformed bytes are kept as they are, so texts that differ in them never compare equal.
TEST(CaseFold, KeepsMalformedBytes)
{
    EXPECT_EQ(fold("A\xff" "B"), "a\xff" "b");
    EXPECT_FALSE(equalsIgnoreCase("\xff", "\xfe"));
    EXPECT_EQ(upper("\xc3" "a"), "\xc3" "A");
}

TEST(CaseMapping, UpperAndLowerUseTheSimpleMappings)
{
    EXPECT_EQ(upper("José Ñandú ß ǆ ÿ"), "JOSÉ ÑANDÚ ß Ǆ Ÿ");
    EXPECT_EQ(lower("JOSÉ ÑANDÚ Ǆ Ÿ"), "josé ñandú ǆ ÿ");
    EXPECT_EQ(lower("İ"), "i");   // simple mapping of U+0130
    EXPECT_EQ(upper("ﬃ"), "ﬃ");   // only a full mapping exists
    EXPECT_EQ(upper("σς"), "ΣΣ");
}

} // namespace
} // namespace kv::text
