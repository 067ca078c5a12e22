/*
 * Checks StrToInt, StrToIntDef, StrToInt64 and IntToStr on decimal and hex text, and StrToFloat
 * with the settings' decimal separator. Rejected texts must raise EConvertError with the quoted
 * text in the message, and StrToIntDef must return its default for them. A round trip shows that
 * StrToFloat reads back what FloatToStr writes.
 */
#include "runtime/delphi/Delphi.h"

#include "runtime/core/Exceptions.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace kv {
namespace {

TEST(StrToInt, DelphiIntegerRules)
{
    // Hex may start with $, 0x or x, and is read as a 32-bit pattern, so $FFFFFFFF is -1 and
    // $80000000 is INT_MIN. Leading spaces are skipped.
    struct Case { const char* text; int value; };
    const std::vector<Case> cases = {
        {"0", 0}, {"42", 42}, {"-42", -42}, {"+7", 7}, {"  12", 12}, {"007", 7},
        {"2147483647", INT_MAX}, {"-2147483648", INT_MIN},
        {"$FF", 255}, {"0x1f", 31}, {"x10", 16}, {"-$10", -16}, {"$FFFFFFFF", -1}, {"$80000000", INT_MIN},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StrToInt(c.text), c.value) << c.text;
        EXPECT_EQ(StrToIntDef(c.text, 99), c.value) << c.text;
    }
}

TEST(StrToInt, RejectsWhatDelphiRejects)
{
    // Leading spaces are accepted but a tab or a trailing space is not. $1FFFFFFFF needs more than
    // 32 bits and is rejected.
    for (const char* text : {"", " ", "12 ", "1 2", "\t1", "1.0", "2147483648", "-2147483649", "$", "0x", "$1FFFFFFFF",
                             "--1", "12a", "$G", "1e3"}) {
        EXPECT_EQ(StrToIntDef(text, -99), -99) << text;
        try {
            StrToInt(text);
            ADD_FAILURE() << "'" << text << "' was accepted";
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), "'" + std::string(text) + "' is not a valid integer value");
        }
    }
}

TEST(StrToInt64, UsesTheFullWidth)
{
    EXPECT_EQ(StrToInt64("9223372036854775807"), INT64_MAX);
    EXPECT_EQ(StrToInt64("-9223372036854775808"), INT64_MIN);
    // In 64 bits, $FFFFFFFF is the positive value 4294967295, unlike StrToInt, where the same text
    // gives -1.
    EXPECT_EQ(StrToInt64("$FFFFFFFFFFFFFFFF"), -1);
    EXPECT_EQ(StrToInt64("$FFFFFFFF"), 4294967295LL);
    EXPECT_THROW(StrToInt64("9223372036854775808"), EConvertError);
    EXPECT_EQ(IntToStr(INT64_MIN), "-9223372036854775808");
    EXPECT_EQ(IntToStr(-5), "-5");
}

TEST(StrToFloat, UsesTheDecimalSeparatorOfTheSettings)
{
    // A decimal ',' with a thousands '.': the thousands separator is never accepted in input, so
    // "1.000,5" and "1.5" are rejected.
    FormatSettings comma;
    comma.decimalSeparator = ',';
    comma.thousandSeparator = '.';
    EXPECT_EQ(StrToFloat("1,5", comma), 1.5);
    // Surrounding spaces, a sign and an exponent are all allowed.
    EXPECT_EQ(StrToFloat(" -1,25E2 ", comma), -125);
    EXPECT_EQ(StrToFloat(",5", comma), 0.5);
    EXPECT_EQ(StrToFloat("5,", comma), 5);
    FormatSettings dot;
    dot.decimalSeparator = '.';
    EXPECT_EQ(StrToFloat("+3.25e-1", dot), 0.325);
    // An overflowing exponent, "inf", "nan", hex forms and a lone or trailing separator are all
    // rejected.
    for (const char* text : {"", "1.5", "1.000,5", "1,5x", "e5", ",", "1,5e", "1e999", "inf", "nan", "0x10"}) {
        try {
            StrToFloat(text, comma);
            ADD_FAILURE() << "'" << text << "' was accepted";
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), "'" + std::string(text) + "' is not a valid floating point value");
        }
    }
}

TEST(StrToFloat, ReadsBackWhatFloatToStrWrote)
{
    FormatSettings fs;
    fs.decimalSeparator = ',';
    // The relative tolerance of 1e-14 fits the fifteen significant digits that FloatToStr keeps.
    for (double v : {0.1, -123.456, 1e-10, 6.02214076e23, 1.0 / 3})
        EXPECT_NEAR(StrToFloat(FloatToStr(v, fs), fs), v, std::abs(v) * 1e-14);
}

} // namespace
} // namespace kv
