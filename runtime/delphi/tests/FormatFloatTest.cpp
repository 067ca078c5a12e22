/*
 * Checks FormatFloat's picture formats and FloatToStr's general form, with '.' as the decimal
 * separator and ',' as the thousands separator unless a test sets others. Tables of format, value
 * and expected text cover placeholders, rounding, quoted literals, exponents and the
 * positive;negative;zero sections.
 */
#include "runtime/delphi/Delphi.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kv {
namespace {

// Settings that differ from the defaults only in the two separators, so each case shows which
// separator it wrote.
FormatSettings withSeparators(char decimal, char thousand)
{
    FormatSettings fs;
    fs.decimalSeparator = decimal;
    fs.thousandSeparator = thousand;
    return fs;
}

TEST(FormatFloat, Placeholders)
{
    struct Case { const char* format; double value; const char* expected; };
    // Rounding happens before grouping: "#,##0" with 999999.5 rounds half away from zero to
    // 1000000 and is written "1,000,000". "#" alone requires no digit, so 0 writes nothing.
    const std::vector<Case> cases = {
        {"0", 12345.6789, "12346"},
        {"0.00", 12345.6789, "12345.68"},
        {"#.###", 12345.6789, "12345.679"},
        {"#,##0", 12345.6789, "12,346"},
        {"#,##0.00", 1234567.891, "1,234,567.89"},
        {"#,##0.00", 12.5, "12.50"},
        {"#,##0", 999999.5, "1,000,000"},
        {"00000", 42, "00042"},
        {"0.00", 0, "0.00"},
        {"#.##", 0.5, ".5"},
        {"#.##", 1, "1"},
        {"#", 0, ""},
        {"0.##", 0.05, "0.05"},
        {"0.0#", 2.5, "2.5"},
        {"0.0#", 2, "2.0"},
        {"0.0#", 2.456, "2.46"},
        {".00", 1.5, "1.50"},
        {"0.00", 0.125, "0.13"},           // half away from zero
        {"0.00", -0.125, "-0.13"},
        {"0.0", -0.01, "0.0"},              // rounds to zero: no sign
        {"$#,##0.00", -5, "-$5.00"},
        {"0.00 'kg.'", 3.14159, "3.14 kg."},
        {"\"#\"0", 7, "#7"},
        {"0.00E+00", 12345, "1.23E+04"},
        {"0.00E+00", 0.00123, "1.23E-03"},
        {"0.00E-00", 12345, "1.23E04"},
        {"0.00e+0", 0, "0.00e+0"},
        {"##0.0E+0", 12345, "123.5E+2"},
        {"0", 1e20, "1E20"},                // beyond 18 integer digits: general form
        {"", 1.5, "1.5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatFloat(c.format, c.value, withSeparators('.', ',')), c.expected) << c.format << " " << c.value;
}

// positive;negative;zero. An empty negative or zero section falls back to the first one; a value
// that rounds to zero is written by the zero section.
TEST(FormatFloat, Sections)
{
    struct Case { const char* format; double value; const char* expected; };
    // With "0.00;;'cero'", -2 finds an empty negative section, so the first section is used and
    // the sign is added: "-2.00". With -0.001, the value rounds to 0.00, so the zero section
    // "cero" is chosen.
    const std::vector<Case> cases = {
        {"0.00;(0.00)", -1.5, "(1.50)"},
        {"0.00;(0.00)", 1.5, "1.50"},
        {"0.00;(0.00);'cero'", 0, "cero"},
        {"0.00;;'cero'", -2, "-2.00"},
        {"0.00;(0.00);'cero'", -0.001, "cero"},
        {"0.00;(0.00);", 0, "0.00"},
        {"'a;b' 0;'neg'", -3, "neg"},
        {"'a;b' 0", 3, "a;b 3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatFloat(c.format, c.value, withSeparators('.', ',')), c.expected) << c.format << " " << c.value;
}

TEST(FormatFloat, SeparatorsComeFromTheSettings)
{
    // With ',' as the decimal and '.' as the thousands separator, the grouping of 1234567.891
    // comes out as "1.234.567,89".
    EXPECT_EQ(FormatFloat("#,##0.00", 1234567.891, withSeparators(',', '.')), "1.234.567,89");
    // 0.1 + 0.2 is not exactly 0.3 in binary, but fifteen significant digits hide the tail and
    // leave "0,3".
    EXPECT_EQ(FloatToStr(0.1 + 0.2, withSeparators(',', '.')), "0,3");
}

TEST(FloatToStr, FifteenSignificantDigitsInGeneralForm)
{
    const FormatSettings fs = withSeparators('.', ',');
    struct Case { double value; const char* expected; };
    // 123456789012345 has fifteen digits and stays plain, while 1e15 needs sixteen and switches to
    // exponent form. 1e-5 stays decimal, but 1.5e-7 does not.
    const std::vector<Case> cases = {
        {0, "0"}, {1, "1"}, {-2.5, "-2.5"}, {1.0 / 3, "0.333333333333333"}, {1e15, "1E15"},
        {123456789012345.0, "123456789012345"}, {1e-5, "0.00001"}, {1.5e-7, "1.5E-7"},
        {std::nan(""), "NAN"}, {-INFINITY, "-INF"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FloatToStr(c.value, fs), c.expected);
}

} // namespace
} // namespace kv
