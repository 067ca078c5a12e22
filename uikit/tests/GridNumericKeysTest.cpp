// The key filter of numeric cells: widths against the display format, the sign toggled in place,
// and one decimal separator (the current one) only where the format has decimals.

#include "uikit/grid/NumericKeys.h"

#include <gtest/gtest.h>

namespace kv::uikit {
namespace {

TEST(GridNumericKeys, TextFitsTheFormatsIntegerAndDecimalWidths)
{
    struct Case { const char* text; const char* format; char separator; bool fits; };
    for (const Case& c : {Case{"1234.5", "###0.00", '.', true}, Case{"12345", "###0.00", '.', false},
                          Case{"1.234", "###0.00", '.', false}, Case{"-1234.56", "###0.00", '.', true},
                          Case{"+1234", "###0.00", '.', true}, Case{"1234,56", "###0.00", ',', true},
                          Case{"1234,567", "###0.00", ',', false}, Case{"99999999", "", '.', true},
                          Case{"123", "###", '.', true}, Case{"1234", "###", '.', false}}) {
        EXPECT_EQ(FitsDisplayFormat(c.text, c.format, c.separator), c.fits) << c.text << " in " << c.format;
    }
}

// The caret sits at the end of the typed text, nothing selected (as after typing).
EditorText typed(const char* text) { return {text, int(std::string(text).size()), 0}; }

TEST(GridNumericKeys, DigitsAndSeparatorFollowTheFormat)
{
    struct Case { const char* text; char32_t key; const char* format; char separator; bool accepted; };
    for (const Case& c : {Case{"1234", U'.', "###0.00", '.', true}, Case{"1234.5", U'0', "###0.00", '.', true},
                          Case{"1234", U'5', "###0.00", '.', false}, Case{"1234.50", U'1', "###0.00", '.', false},
                          Case{"12.5", U'.', "###0.00", '.', false}, Case{"12", U',', "###0.00", ',', true},
                          Case{"12", U'.', "###0.00", ',', true},   // not the separator: the field checks it
                          Case{"123456789", U'1', "", '.', true}, Case{"12", U'.', "", '.', false}}) {
        EXPECT_EQ(CheckNumericChar(c.key, typed(c.text), c.format, c.separator).accepted, c.accepted)
            << c.text << " + " << char(c.key) << " in '" << c.format << "'";
    }
}

TEST(GridNumericKeys, ASignTogglesInsteadOfBeingTyped)
{
    struct Case { EditorText editor; char32_t key; bool replaced; const char* text; int caret; bool accepted; };
    for (const Case& c : {Case{{"12", 0, 0}, U'-', true, "-12", 1, false}, Case{{"12", 2, 0}, U'-', true, "-12", 2, false},
                          Case{{"-12", 0, 0}, U'-', true, "12", 3, false}, Case{{"-12", 1, 0}, U'+', true, "12", 3, false},
                          Case{{"12", 0, 0}, U'+', true, "+12", 1, false},
                          Case{{"12", 0, 2}, U'-', false, "", 0, true}}) {   // all selected: typed as is
        const NumericKeyResult r = CheckNumericChar(c.key, c.editor, "###0.00", '.');
        EXPECT_EQ(r.accepted, c.accepted) << c.editor.text;
        EXPECT_EQ(r.replaceText, c.replaced) << c.editor.text;
        if (c.replaced) {
            EXPECT_EQ(r.newText, c.text);
            EXPECT_EQ(r.caret, c.caret) << c.editor.text;
        }
    }
    // A toggled text that would not fit is left alone.
    EXPECT_FALSE(CheckNumericChar(U'-', {"12345", 0, 0}, "####", '.').replaceText);
}

TEST(GridNumericKeys, AnEditMaskSwitchesTheFormatOff)
{
    EXPECT_EQ(NumericFormatOf("###0.00", ""), "###0.00");
    EXPECT_EQ(NumericFormatOf("###0.00", "999;0;_"), "");
    EXPECT_EQ(NumericFormatOf("  ", ""), "");
}

} // namespace
} // namespace kv::uikit
