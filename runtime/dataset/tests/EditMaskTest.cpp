#include "runtime/dataset/EditMask.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace kv::dataset {
namespace {

constexpr const char* phone = "!\\(999\\)000-0000;1;_";
constexpr const char* date = "!99/99/0000;1;_";
constexpr const char* timeMask = "!90:00;1;_";

// A value laid into a mask: what the editor shows, what FormatMaskText answers, what the field
// stores once the shown text is accepted, and the first position that refuses it (-1: valid).
TEST(EditMask, ShapesValidatesAndStoresValues)
{
    struct Case {
        const char* mask;
        const char* value;
        const char* shown;
        const char* formatted;
        const char* stored;
        int invalidAt;
    };
    const std::vector<Case> cases = {
        // literals in the value are matched in place, missing ones are inserted
        {phone, "(555)123-4567", "(555)123-4567", "(555)123-4567", "(555)123-4567", -1},
        {phone, "5551234567", "(555)123-4567", "(555)123-4567", "(555)123-4567", -1},
        // '!': a short value lands against the right edge; the optional area code stays blank
        {phone, "1234567", "(___)123-4567", "(   )123-4567", "(   )123-4567", -1},
        // a literal in the value skips the optional and required positions before its twin
        {phone, "123-45", "(___)123-__45", "(   )123-  45", "(   )123-  45", 9},
        {date, "01/02/2024", "01/02/2024", "01/02/2024", "01/02/2024", -1},
        {date, "1/2/2024", "_1/_2/2024", " 1/ 2/2024", " 1/ 2/2024", -1},
        {date, "01/02/24", "01/02/__24", "01/02/  24", "01/02/  24", 6},
        {date, "", "__/__/____", "  /  /    ", "  /  /    ", 6},
        {timeMask, "9:30", "_9:30", " 9:30", " 9:30", -1},
        {timeMask, "12:45", "12:45", "12:45", "12:45", -1},
        {timeMask, "", "__:__", "  :  ", "  :  ", 1},
        // literals not saved: the value is the digits alone, trimmed on the side away from '!'
        {"00000;0;_", "28001", "28001", "28001", "28001", -1},
        {"00000;0;_", "280", "280__", "280  ", "280", 3},
        {"00000;0;_", "", "_____", "     ", "", 0},
        {"!\\(999\\)000-0000;0;_", "5551234567", "(555)123-4567", "(555)123-4567", "5551234567", -1},
        {"!\\(999\\)000-0000;0;_", "1234567", "(___)123-4567", "(   )123-4567", "1234567", -1},
        // case rules reach the Spanish letters; a letter position refuses a digit
        {">LL<llll", "ñandú", "ÑAndú_", "ÑAndú ", "ÑAndú ", -1},
        {">LL<llll", "JOSÉ", "JOsé__", "JOsé  ", "JOsé  ", -1},
        {">LL<llll", "a1", "A1____", "A1    ", "A1    ", 1},
        {">LL<llll", "x", "X_____", "X     ", "X     ", 1},
        {"<>LL", "aÑ", "aÑ", "aÑ", "aÑ", -1},
        // another blank character; '_' in the mask is a literal space, not an empty position
        {"!99/99/0000;1;*", "1/2/2024", "*1/*2/2024", " 1/ 2/2024", " 1/ 2/2024", -1},
        {"999_999;1;*", "123 456", "123 456", "123 456", "123 456", -1},
        // escaped mask characters are literals, ';' included
        {"\\L\\0-000;0;_", "123", "L0-123", "L0-123", "123", -1},
        {"\\L\\0-000;1;_", "L0-123", "L0-123", "L0-123", "L0-123", -1},
        {"99\\;99;0;_", "1234", "12;34", "12;34", "1234", -1},
        // positions are characters: a two-byte literal is one position
        {"Nº 000;0;_", "42", "Nº 42_", "Nº 42 ", "42", 5},
        {"#999;1;_", "-12", "-12_", "-12 ", "-12 ", -1},
        // a sign the '#' takes stays there; one the digit refuses waits for its literal
        {"#99-00;1;_", "-5-12", "-5_-12", "-5 -12", "-5 -12", -1},
        {"AAA;1;_", "n1%", "n1%", "n1%", "n1%", 2},
    };
    for (const Case& c : cases) {
        const EditMask mask(c.mask);
        const std::string shown = mask.editText(c.value);
        SCOPED_TRACE(std::string(c.mask) + " <- \"" + c.value + "\"");
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(mask.formatMaskText(c.value), c.formatted);
        EXPECT_EQ(FormatMaskText(c.mask, c.value), c.formatted);
        EXPECT_EQ(mask.storedText(shown), c.stored);
        for (const std::string& text : {shown, std::string(c.formatted)}) {
            const std::optional<std::size_t> invalid = mask.firstInvalidPosition(text);
            EXPECT_EQ(invalid ? int(*invalid) : -1, c.invalidAt) << text;
        }
        // what is stored shows again as the same text
        EXPECT_EQ(mask.editText(mask.storedText(shown)), shown);
    }
}

TEST(EditMask, ReadsTheThreeFields)
{
    EXPECT_TRUE(EditMask("000").savesLiterals());
    EXPECT_TRUE(EditMask("000;1;_").savesLiterals());
    EXPECT_TRUE(EditMask("000;x").savesLiterals());
    EXPECT_FALSE(EditMask("000;0").savesLiterals());
    EXPECT_EQ(EditMask("000").blank(), U'_');
    EXPECT_EQ(EditMask("000;1;").blank(), U'_');
    EXPECT_EQ(EditMask("000;1;#").blank(), U'#');
    EXPECT_EQ(EditMask("000;1;·").blank(), U'·');
    EXPECT_TRUE(EditMask("!000").leadingBlanks());
    EXPECT_FALSE(EditMask("\\!000").leadingBlanks());
    EXPECT_EQ(EditMask("\\;0;0;*").positions().size(), 2u);
    EXPECT_EQ(EditMask("\\;0;0;*").blank(), U'*');
    // a '\' that ends the mask stands for itself
    EXPECT_EQ(EditMask("0\\").formatMaskText("1"), "1\\");
}

// ':' and '/' stand for the separators the caller passes (the current format settings' ones).
TEST(EditMask, SeparatorsComeFromTheCaller)
{
    EXPECT_EQ(EditMask(date, U'-', U'.').editText("01-02-2024"), "01-02-2024");
    EXPECT_EQ(EditMask(date, U'-', U'.').emptyText(), "  -  -    ");
    EXPECT_EQ(EditMask(timeMask, U'-', U'.').editText("9.30"), "_9.30");
    EXPECT_EQ(FormatMaskText(timeMask, "9.30", U'/', U'.'), " 9.30");
}

TEST(EditMask, RecognisesAnEmptyText)
{
    const EditMask mask(date);
    EXPECT_EQ(mask.emptyText(), "  /  /    ");
    EXPECT_TRUE(mask.isBlank("__/__/____"));
    EXPECT_TRUE(mask.isBlank("  /  /    "));
    EXPECT_TRUE(mask.isBlank(""));
    EXPECT_FALSE(mask.isBlank("_1/__/____"));
}

TEST(EditMask, ValidateRaisesAtTheFirstMissingPosition)
{
    const EditMask mask(phone);
    EXPECT_NO_THROW(mask.validate("(___)123-4567"));
    try {
        mask.validate("(555)12_-4567");
        FAIL() << "no error";
    } catch (const EEditMaskError& e) {
        EXPECT_EQ(e.Position(), 7u);
        EXPECT_STREQ(e.ClassName(), "EEditMaskError");
        EXPECT_TRUE(e.InheritsFrom("Exception"));
        EXPECT_EQ(e.Message(), "Invalid input value.  Use escape key to abandon changes");
    }
    // a text cut short leaves its missing positions empty
    try {
        mask.validate("(555)12");
        FAIL() << "no error";
    } catch (const EEditMaskError& e) {
        EXPECT_EQ(e.Position(), 7u);
    }
}

// A typed character enters with its position's case rule, or is refused.
TEST(EditMask, AcceptsTypedCharactersByPosition)
{
    struct Case { const char* mask; std::size_t pos; char32_t typed; std::optional<char32_t> entered; };
    const std::vector<Case> cases = {
        {">L", 0, U'ñ', U'Ñ'},  {">L", 0, U'ú', U'Ú'},  {"<L", 0, U'Á', U'á'}, {"<L", 0, U'Ü', U'ü'},
        {">l", 0, U'q', U'Q'},  {"L", 0, U'ω', U'ω'},   {">L", 0, U'ж', U'ж'}, {"L", 0, U'ª', U'ª'},
        {"L", 0, U'1', {}},     {"L", 0, U'-', {}},     {"L", 0, U' ', {}},    {"L", 0, U'中', {}},
        {"A", 0, U'é', U'é'},   {"a", 0, U'7', U'7'},   {"A", 0, U'-', {}},
        {"C", 0, U'%', U'%'},   {"c", 0, U'ñ', U'ñ'},   {"c", 0, U' ', {}},
        {"0", 0, U'5', U'5'},   {"9", 0, U'a', {}},     {"9", 0, U'+', {}},
        {"#", 0, U'+', U'+'},   {"#", 0, U'-', U'-'},   {"#", 0, U'3', U'3'},
        {"\\(0", 0, U'(', {}},  {"0/0", 1, U'/', {}},   {"0", 1, U'1', {}},
        {"", 5, U'x', U'x'},
    };
    for (const Case& c : cases) {
        const std::optional<char32_t> entered = EditMask(c.mask).accept(c.pos, c.typed);
        EXPECT_EQ(entered.has_value(), c.entered.has_value()) << c.mask << " at " << c.pos << " U+" << std::hex
                                                              << uint32_t(c.typed);
        if (entered && c.entered) {
            EXPECT_EQ(uint32_t(*entered), uint32_t(*c.entered)) << c.mask;
        }
    }
}

TEST(EditMask, CursorSkipsLiterals)
{
    const EditMask mask(phone);   // (999)000-0000: positions 0, 4 and 8 are literals
    EXPECT_EQ(mask.nextEditable(0), 1u);
    EXPECT_EQ(mask.nextEditable(3), 3u);
    EXPECT_EQ(mask.nextEditable(4), 5u);
    EXPECT_EQ(mask.nextEditable(13), std::nullopt);
    EXPECT_EQ(mask.previousEditable(4), 3u);
    EXPECT_EQ(mask.previousEditable(8), 7u);
    EXPECT_EQ(mask.previousEditable(0), std::nullopt);
    EXPECT_EQ(mask.previousEditable(99), 12u);
    EXPECT_EQ(EditMask("\\a\\b").nextEditable(0), std::nullopt);
}

TEST(EditMask, TypingAndDeletingKeepTheShape)
{
    const EditMask mask(">LL-000;1;*");
    EXPECT_EQ(mask.typeAt("**-***", 0, U'ñ'), "Ñ*-***");
    EXPECT_EQ(mask.typeAt("", 4, U'7'), "**-*7*");
    EXPECT_EQ(mask.typeAt("AB-123", 2, U'-'), std::nullopt);
    EXPECT_EQ(mask.typeAt("AB-123", 3, U'x'), std::nullopt);
    EXPECT_EQ(mask.clearAt("ÑB-123", 0), "*B-123");
    EXPECT_EQ(mask.clearAt("AB-123", 2), "AB-123");
    EXPECT_EQ(mask.clearAt("AB 1 3", 5), "AB-1**");   // spaces read as empty positions
    // with no mask the editor types and deletes freely
    EXPECT_EQ(EditMask("").typeAt("ab", 2, U'ç'), "abç");
    EXPECT_EQ(EditMask("").clearAt("abç", 1), "aç");
}

TEST(EditMask, AnEmptyMaskPassesTextsThrough)
{
    const EditMask mask(";0;*");
    EXPECT_TRUE(mask.isEmpty());
    EXPECT_EQ(mask.formatMaskText("cualquier texto"), "cualquier texto");
    EXPECT_EQ(mask.storedText(" libre "), " libre ");
    EXPECT_EQ(mask.firstInvalidPosition(""), std::nullopt);
    EXPECT_TRUE(mask.isBlank("  "));
}

// Bytes that are not UTF-8 each take one position as U+FFFD instead of breaking the shape.
TEST(EditMask, MalformedValuesKeepTheShape)
{
    const EditMask mask("ccc-0;1;_");
    EXPECT_EQ(mask.editText("\xFF\xC3"), "\xEF\xBF\xBD\xEF\xBF\xBD_-_");
    // A truncated sequence is one character: a, U+FFFD, then "-" takes the third position and the
    // digit position is left empty.
    EXPECT_EQ(mask.firstInvalidPosition("a\xE2\x82-1"), std::optional<std::size_t>(4));
    EXPECT_EQ(mask.firstInvalidPosition("a\xE2\x82x-1"), std::nullopt);
}

} // namespace
} // namespace kv::dataset
