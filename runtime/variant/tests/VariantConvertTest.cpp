/*
 * Tests Variant conversions: changeType to a target type code, the to* accessors and the text
 * forms, together with the exact error each failure raises. Both table tests run every case
 * through changeType and report each failure with the source value and the target type name,
 * instead of stopping at the first. Several results depend on per-thread format settings. So each
 * test that touches them holds a SettingsGuard, which restores the previous settings when the body
 * ends. Rounding to integers and to currency is half to even throughout.
 */
#include "runtime/variant/Variant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kv {
namespace {

// Runs a test body with other thread settings and puts the old ones back.
class SettingsGuard {
public:
    // Copies the current settings on construction, and the destructor writes the copy back. Every
    // change made after the guard is therefore undone, even when an expectation fails part way.
    SettingsGuard() : saved_(formatSettings()) {}
    ~SettingsGuard() { formatSettings() = saved_; }

private:
    FormatSettings saved_;
};

// Dereferences the parse result without a check, so only literals that parse may be passed.
Variant decimalVariant(const char* text) { return Variant(*Decimal::tryParse(text)); }

// Successful conversions: the value and the type that come out.
TEST(VariantConvert, ConvertsByOleRules)
{
    SettingsGuard guard;
    formatSettings().decimalSeparator = '.';
    formatSettings().thousandSeparator = ',';
    struct Case { Variant from; VarTypeCode to; Variant expected; };
    // Rounding examples: 2.5 goes to 2 and 3.5 goes to 4, the nearer even integer. 126.5 goes to
    // 126, which fits ShortInt. -0.5 rounds to zero, so it fits Byte. Text becomes a number first,
    // so "1.5" gives 2 and "2.5" gives 2. Decimal 1.23455 becomes Currency 1.2346, raw 12346,
    // because the digit before the 5 is odd. True to Byte is 255, the byte form of -1.
    const std::vector<Case> cases{
        // double to integer: half to even
        {2.5, VT_I4, 2}, {3.5, VT_I4, 4}, {-2.5, VT_I4, -2}, {0.5, VT_I4, 0}, {1.5, VT_I4, 2}, {2.4999, VT_I4, 2},
        {126.5, VT_I1, std::int8_t(126)}, {-128.4, VT_I1, std::int8_t(-128)}, {65535.4, VT_UI2, std::uint16_t(65535)},
        {2147483647.4, VT_I4, 2147483647}, {-0.5, VT_UI1, std::uint8_t(0)},
        // text to numbers with the thread's separators
        {"12", VT_I4, 12}, {" 1,234 ", VT_I4, 1234}, {"1.5", VT_I4, 2}, {"2.5", VT_I4, 2}, {"-7", VT_I2, std::int16_t(-7)},
        {"$FF", VT_I4, 255}, {"0x10", VT_I4, 16}, {"True", VT_I4, -1}, {"false", VT_I4, 0}, {"1e3", VT_I4, 1000},
        {"9223372036854775807", VT_I8, std::numeric_limits<std::int64_t>::max()},
        {"18446744073709551615", VT_UI8, std::numeric_limits<std::uint64_t>::max()},
        {"1.25", VT_R8, 1.25}, {"-1.5e-3", VT_R8, -0.0015}, {"0.1", VT_CY, Currency::fromRaw(1000)},
        {"1.50", VT_DECIMAL, decimalVariant("1.50")},
        // Empty is zero, empty text, False
        {Variant(), VT_I4, 0}, {Variant(), VT_BSTR, ""}, {Variant(), VT_BOOL, false}, {Variant(), VT_R8, 0.0},
        // Booleans
        {true, VT_I4, -1}, {true, VT_UI1, std::uint8_t(255)}, {true, VT_BSTR, "True"}, {false, VT_BSTR, "False"},
        {"TRUE", VT_BOOL, true}, {" false ", VT_BOOL, false}, {"0", VT_BOOL, false}, {"2", VT_BOOL, true}, {0.1, VT_BOOL, true},
        // numbers to text
        {-42, VT_BSTR, "-42"}, {std::numeric_limits<std::uint64_t>::max(), VT_BSTR, "18446744073709551615"},
        {0.1, VT_BSTR, "0.1"}, {0.1f, VT_BSTR, "0.1"}, {1.5, VT_BSTR, "1.5"}, {Currency::fromRaw(15000), VT_BSTR, "1.5"},
        {decimalVariant("1.50"), VT_BSTR, "1.5"},
        // exact types among themselves
        {decimalVariant("1.5"), VT_I4, 2}, {decimalVariant("2.5"), VT_I4, 2}, {decimalVariant("1.23455"), VT_CY, Currency::fromRaw(12346)},
        {Currency::fromRaw(25000), VT_I4, 2}, {Currency::fromRaw(15000), VT_DECIMAL, decimalVariant("1.5")},
        {std::numeric_limits<std::int64_t>::min(), VT_DECIMAL, decimalVariant("-9223372036854775808")},
        {0.1, VT_DECIMAL, decimalVariant("0.1")}, {0.1, VT_CY, Currency::fromRaw(1000)},
        // wider and narrower integers
        {std::int64_t(2147483647), VT_I4, 2147483647}, {-1, VT_I8, std::int64_t(-1)}, {255, VT_UI1, std::uint8_t(255)},
        // errors and objects keep their kind
        {Variant::error(5), VT_I4, 5}, {7, VT_ERROR, Variant::error(7)},
        // anything to Null / Empty / Variant
        {"x", VT_NULL, Variant::null()}, {"x", VT_EMPTY, Variant()}, {"x", VT_VARIANT, "x"},
    };
    for (const Case& c : cases) {
        Variant result;
        try {
            // changeType is called on a const case, so c.from stays as it was for the messages.
            result = c.from.changeType(c.to);
        } catch (const Exception& e) {
            ADD_FAILURE() << c.from << " -> " << VarTypeAsText(c.to) << ": " << e.ClassName() << " " << e.what();
            continue;
        }
        // The type is checked separately because == compares by value across types, so 2 and 2.0
        // would pass the next check.
        EXPECT_EQ(VarType(result), VarType(c.expected)) << c.from << " -> " << VarTypeAsText(c.to);
        EXPECT_TRUE(result == c.expected) << c.from << " -> " << VarTypeAsText(c.to) << " gave " << result;
    }
}

// Failed conversions: the Delphi class and text.
TEST(VariantConvert, FailuresRaiseDelphisVariantErrors)
{
    SettingsGuard guard;
    formatSettings().decimalSeparator = '.';
    struct Case { Variant from; VarTypeCode to; const char* cls; const char* text; };
    // Overflow cases: 2147483647.5 rounds to 2147483648, one past Integer's maximum. NaN counts as
    // overflow, not as a cast error. "40000" parses but exceeds Smallint. Cast errors cover Null
    // to anything, non-numeric text including empty text and "inf", and objects or arrays against
    // scalars. Code 15 is no variant type, so it raises the bad-type error.
    const std::vector<Case> cases{
        {2147483647.5, VT_I4, "EVariantOverflowError", "Overflow while converting variant of type (Double) into type (Integer)"},
        {127.5, VT_I1, "EVariantOverflowError", "Overflow while converting variant of type (Double) into type (ShortInt)"},
        {-1, VT_UI4, "EVariantOverflowError", "Overflow while converting variant of type (Integer) into type (LongWord)"},
        {std::numeric_limits<std::uint64_t>::max(), VT_I8, "EVariantOverflowError", "Overflow while converting variant of type (UInt64) into type (Int64)"},
        {std::nan(""), VT_I4, "EVariantOverflowError", "Overflow while converting variant of type (Double) into type (Integer)"},
        {1e300, VT_R4, "EVariantOverflowError", "Overflow while converting variant of type (Double) into type (Single)"},
        {1e16, VT_CY, "EVariantOverflowError", "Overflow while converting variant of type (Double) into type (Currency)"},
        {1e30, VT_DECIMAL, "EVariantOverflowError", "Overflow while converting variant of type (Double) into type (Decimal)"},
        {"40000", VT_I2, "EVariantOverflowError", "Overflow while converting variant of type (OleStr) into type (Smallint)"},
        {"1e30", VT_I8, "EVariantOverflowError", "Overflow while converting variant of type (OleStr) into type (Int64)"},
        {3e6, VT_DATE, "EVariantOverflowError", "Overflow while converting variant of type (Double) into type (Date)"},
        {Variant::null(), VT_I4, "EVariantTypeCastError", "Could not convert variant of type (Null) into type (Integer)"},
        {Variant::null(), VT_BSTR, "EVariantTypeCastError", "Could not convert variant of type (Null) into type (OleStr)"},
        {Variant::null(), VT_BOOL, "EVariantTypeCastError", "Could not convert variant of type (Null) into type (Boolean)"},
        {"abc", VT_I4, "EVariantTypeCastError", "Could not convert variant of type (OleStr) into type (Integer)"},
        {"", VT_R8, "EVariantTypeCastError", "Could not convert variant of type (OleStr) into type (Double)"},
        {"1.2.3", VT_R8, "EVariantTypeCastError", "Could not convert variant of type (OleStr) into type (Double)"},
        {"inf", VT_R8, "EVariantTypeCastError", "Could not convert variant of type (OleStr) into type (Double)"},
        {"yes", VT_BOOL, "EVariantTypeCastError", "Could not convert variant of type (OleStr) into type (Boolean)"},
        {Variant::error(1), VT_BSTR, "EVariantTypeCastError", "Could not convert variant of type (Error) into type (OleStr)"},
        {Variant(ObjectRef()), VT_I4, "EVariantTypeCastError", "Could not convert variant of type (Dispatch) into type (Integer)"},
        {1, VT_DISPATCH, "EVariantTypeCastError", "Could not convert variant of type (Integer) into type (Dispatch)"},
        {VarArrayOf({1}), VT_I4, "EVariantTypeCastError", "Could not convert variant of type (Array Variant) into type (Integer)"},
        {1, VT_ARRAY | VT_I4, "EVariantTypeCastError", "Could not convert variant of type (Integer) into type (Array Integer)"},
        {1, 15, "EVariantBadVarTypeError", "Invalid variant type"},
    };
    for (const Case& c : cases) {
        try {
            const Variant result = c.from.changeType(c.to);
            // Reaching this line means the conversion succeeded where an error was required, so
            // the result is printed.
            ADD_FAILURE() << c.from << " -> " << VarTypeAsText(c.to) << " gave " << result;
        } catch (const EVariantError& e) {
            EXPECT_STREQ(e.ClassName(), c.cls) << c.from << " -> " << VarTypeAsText(c.to);
            EXPECT_STREQ(e.what(), c.text) << c.from << " -> " << VarTypeAsText(c.to);
        }
    }
}

// Text and numbers meet at the thread's decimal separator, both ways.
TEST(VariantConvert, TextUsesTheThreadsDecimalSeparator)
{
    SettingsGuard guard;
    formatSettings().decimalSeparator = ',';
    formatSettings().thousandSeparator = '.';
    // Output uses the thread's decimal separator and no thousands separator.
    EXPECT_EQ(Variant(1.5).toString(), "1,5");
    EXPECT_EQ(Variant(Currency::fromRaw(-12500)).toString(), "-1,25");
    EXPECT_EQ(Variant(*Decimal::tryParse("0.75")).toString(), "0,75");
    EXPECT_DOUBLE_EQ(Variant("1,5").toDouble(), 1.5);
    // With '.' for thousands and ',' for decimals, "1.234,5" reads as 1234.5, which is raw
    // 12345000 in ten-thousandths.
    EXPECT_EQ(Variant("1.234,5").toCurrency().raw(), 12345000);
    // "2,5" reads as 2.5, which rounds half to even to 2.
    EXPECT_EQ(Variant("2,5").toInt32(), 2);
}

TEST(VariantConvert, DatesToTextAndBack)
{
    SettingsGuard guard;
    formatSettings().shortDateFormat = "dd/mm/yyyy";
    formatSettings().longTimeFormat = "hh:nn:ss";
    formatSettings().dateSeparator = '/';
    formatSettings().timeSeparator = ':';
    const TDateTime day = EncodeDate(2024, 3, 5);
    EXPECT_EQ(Variant::fromDate(day).toString(), "05/03/2024");   // midnight: no time
    // Half a day past midnight is noon, printed after a space in the long time format.
    EXPECT_EQ(Variant::fromDate(day + 0.5).toString(), "05/03/2024 12:00:00");
    EXPECT_DOUBLE_EQ(Variant("05/03/2024").toDate(), day);
    EXPECT_DOUBLE_EQ(Variant("05/03/2024 12:00:00").toDate(), day + 0.5);
    // An integer converts to the date with the same serial value, 45000.
    EXPECT_DOUBLE_EQ(Variant(45000).toDate(), 45000.0);
    // A date changed to Double keeps its serial number and takes VT_R8.
    EXPECT_EQ(VarType(Variant::fromDate(day).changeType(VT_R8)), VT_R8);
    EXPECT_THROW(Variant("not a date").toDate(), EVariantTypeCastError);
}

// A by-ref variant converts as its target.
TEST(VariantConvert, ConversionReadsThroughReferences)
{
    Variant target("41");
    // ref is const yet refers to target, so reading ref reads target's current text.
    const Variant ref = Variant::reference(target);
    EXPECT_EQ(ref.toInt32(), 41);
    // Changing a reference to VT_VARIANT yields the target's own type, VT_BSTR, not a by-ref type.
    EXPECT_EQ(VarType(ref.changeType(VT_VARIANT)), VT_BSTR);
    EXPECT_EQ(VarToStr(ref), "41");
}

} // namespace
} // namespace kv
