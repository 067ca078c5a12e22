/*
 * Checks all five case conversions against one table, where each row gives a text and the expected
 * output of every conversion, and checks that only ASCII bytes count as letters.
 */
#include "uikit/translate/country/WordingCase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv::uikit::wording {
namespace {

// Only a to z, A to Z and the five accented vowels change; "ñ", "ü", other letters and malformed
// bytes are copied as they are.
TEST(WordingCase, ConversionsTouchOnlyTheirCharacters)
{
    struct Case {
        std::string text, plainUpper, lowerAccents, upperAccents, firstPlain, firstAccents;
    };
    // The "élite" row shows how the first-character forms differ. Its first character is the
    // two-byte é, which the plain form leaves alone and the accented form raises to É. The last
    // row holds bytes that are not valid UTF-8, including a lead byte with no continuation byte
    // after it, and every conversion copies them unchanged.
    const std::vector<Case> cases = {
        {"", "", "", "", "", ""},
        {"región", "REGIóN", "región", "REGIÓN", "Región", "Región"},
        {"ÁÉÍÓÚ áéíóú", "ÁÉÍÓÚ áéíóú", "áéíóú áéíóú", "ÁÉÍÓÚ ÁÉÍÓÚ", "ÁÉÍÓÚ áéíóú", "ÁÉÍÓÚ áéíóú"},
        {"ñandú Ñ ü à", "ñANDú Ñ ü à", "ñandú Ñ ü à", "ñANDÚ Ñ ü à", "ñandú Ñ ü à", "ñandú Ñ ü à"},
        {"élite", "éLITE", "élite", "ÉLITE", "élite", "Élite"},
        {"PÉRDIDAS/Ganancias 12$", "PÉRDIDAS/GANANCIAS 12$", "pérdidas/ganancias 12$",
         "PÉRDIDAS/GANANCIAS 12$", "PÉRDIDAS/Ganancias 12$", "PÉRDIDAS/Ganancias 12$"},
        {"\xC3\x28x\xFF\xC3", "\xC3\x28X\xFF\xC3", "\xC3\x28x\xFF\xC3", "\xC3\x28X\xFF\xC3", "\xC3\x28x\xFF\xC3",
         "\xC3\x28x\xFF\xC3"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PlainUpperCase(c.text), c.plainUpper) << c.text;
        EXPECT_EQ(LowerCaseWithAccents(c.text), c.lowerAccents) << c.text;
        EXPECT_EQ(UpperCaseWithAccents(c.text), c.upperAccents) << c.text;
        EXPECT_EQ(UpperCaseFirstPlain(c.text), c.firstPlain) << c.text;
        EXPECT_EQ(UpperCaseFirstWithAccents(c.text), c.firstAccents) << c.text;
    }
}

TEST(WordingCase, LettersAreTheAsciiLettersOnly)
{
    // Covers all 256 byte values, so the bytes of accented vowels and of "ñ" are checked not to
    // count as letters.
    for (int c = 0; c < 256; ++c) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        EXPECT_EQ(IsLetter(static_cast<char>(c)), letter) << c;
    }
}

} // namespace
} // namespace kv::uikit::wording
