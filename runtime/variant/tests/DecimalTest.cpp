#include "runtime/variant/Decimal.h"

#include "runtime/variant/Currency.h"
#include "runtime/variant/VariantErrors.h"

#include <gtest/gtest.h>

#include <limits>

namespace kv {

void PrintTo(const Decimal& d, std::ostream* os) { *os << d.toString(); }

namespace {

Decimal dec(const char* text)
{
    const std::optional<Decimal> d = Decimal::tryParse(text);
    if (!d) throw std::runtime_error(std::string("not a decimal: ") + text);
    return *d;
}

const char* const MaxText = "79228162514264337593543950335";   // 2^96 - 1

// Text keeps every digit of the scale; parsing is exact up to 28 decimals and 96 bits, and
// rounds half to even beyond.
TEST(Decimal, ParsesAndPrintsExactly)
{
    struct Case { const char* in; const char* out; };
    for (auto c : std::vector<Case>{
             {"0", "0"}, {"1.50", "1.50"}, {"-0.001", "-0.001"}, {"+12", "12"}, {" 3.25 ", "3.25"}, {".5", "0.5"},
             {MaxText, MaxText}, {"-79228162514264337593543950335", "-79228162514264337593543950335"},
             {"0.0000000000000000000000000001", "0.0000000000000000000000000001"},
             {"1.5e3", "1500"}, {"15e-1", "1.5"}, {"000123.4500", "123.4500"},
             {"0.00000000000000000000000000005", "0.0000000000000000000000000000"},      // tie at the 29th: even
             {"0.00000000000000000000000000015", "0.0000000000000000000000000002"},
             {"0.000000000000000000000000000051", "0.0000000000000000000000000001"},
             {"7922816251426433759354395033.55", "7922816251426433759354395034"},         // no room for a decimal
             {"1.2345678901234567890123456789", "1.2345678901234567890123456789"},
             {"9.2345678901234567890123456789", "9.234567890123456789012345679"}}) {
        EXPECT_EQ(dec(c.in).toString(), c.out) << c.in;
    }
    for (const char* bad : {"", "-", "abc", "1.2.3", "1e", "79228162514264337593543950336", "1e29", "1 2"})
        EXPECT_FALSE(Decimal::tryParse(bad)) << bad;
    EXPECT_EQ(Decimal::tryParse("2,75", ',')->toString(','), "2,75");
}

TEST(Decimal, ConvertsIntegersExactlyAndRoundsToIntegersHalfToEven)
{
    EXPECT_EQ(Decimal::fromInt64(std::numeric_limits<std::int64_t>::min()).toString(), "-9223372036854775808");
    EXPECT_EQ(Decimal::fromUInt64(std::numeric_limits<std::uint64_t>::max()).toString(), "18446744073709551615");
    EXPECT_EQ(Decimal::fromInt64(std::numeric_limits<std::int64_t>::min()).toInt64(), std::numeric_limits<std::int64_t>::min());

    struct Case { const char* text; std::optional<std::int64_t> whole; };
    for (auto c : std::vector<Case>{{"2.5", 2}, {"3.5", 4}, {"-2.5", -2}, {"2.5000000001", 3}, {"0.4999", 0},
                                    {"9223372036854775807.4", std::numeric_limits<std::int64_t>::max()},
                                    {"9223372036854775807.5", std::nullopt}, {MaxText, std::nullopt}}) {
        EXPECT_EQ(dec(c.text).toInt64(), c.whole) << c.text;
    }
    EXPECT_EQ(dec("18446744073709551615").toUInt64(), std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(dec("-1").toUInt64(), std::nullopt);
    EXPECT_EQ(dec("-0.4").toUInt64(), 0u);
}

// A double contributes its first 15 significant digits, as OLE converts it.
TEST(Decimal, FromDoubleKeepsFifteenSignificantDigits)
{
    struct Case { double value; const char* text; };
    for (auto c : std::vector<Case>{{0.1, "0.1"}, {1.0 / 3, "0.333333333333333"}, {-2.5, "-2.5"}, {1e20, "100000000000000000000"},
                                    {123456789.123456789, "123456789.123457"}, {0.0, "0"}, {1e-30, "0"}}) {
        EXPECT_EQ(Decimal::fromDouble(c.value).toString(), c.text) << c.value;
    }
    EXPECT_THROW(Decimal::fromDouble(1e30), EVariantOverflowError);
    EXPECT_THROW(Decimal::fromDouble(std::numeric_limits<double>::infinity()), EVariantOverflowError);
    EXPECT_DOUBLE_EQ(dec("0.1").toDouble(), 0.1);
    EXPECT_DOUBLE_EQ(dec("-123.456").toDouble(), -123.456);
}

TEST(Decimal, CurrencyRoundTrips)
{
    EXPECT_EQ(Decimal::fromCurrency(Currency::fromRaw(-12345)).toString(), "-1.2345");
    EXPECT_EQ(dec("1.23455").toCurrency()->raw(), 12346);   // ties go to the even digit
    EXPECT_EQ(dec("1.23445").toCurrency()->raw(), 12344);
    EXPECT_EQ(dec("922337203685477.58075").toCurrency(), std::nullopt);
}

TEST(Decimal, ArithmeticIsExactWhereItFits)
{
    EXPECT_EQ(dec("0.1") + dec("0.2"), dec("0.3"));
    EXPECT_EQ((dec("1.50") + dec("2.5")).toString(), "4.00");
    EXPECT_EQ((dec("1") - dec("1.001")).toString(), "-0.001");
    EXPECT_EQ((dec("1.5") * dec("1.5")).toString(), "2.25");
    EXPECT_EQ((dec("-2") * dec("0.5")).toString(), "-1.0");
    EXPECT_EQ((dec("1") / dec("3")).toString(), "0.3333333333333333333333333333");
    EXPECT_EQ((dec("2") / dec("3")).toString(), "0.6666666666666666666666666667");
    EXPECT_EQ((dec("4.00") / dec("2")).toString(), "2.00");
    EXPECT_EQ((dec("1") / dec("4")).toString(), "0.25");
    EXPECT_EQ((dec("-7") / dec("0.5")).toString(), "-14");
    // A product that needs more than 28 decimals rounds half to even.
    EXPECT_EQ((dec("0.0000000000000000000000000001") * dec("0.5")).toString(), "0.0000000000000000000000000000");
    EXPECT_EQ((dec("0.0000000000000000000000000003") * dec("0.5")).toString(), "0.0000000000000000000000000002");
    // A sum that leaves 96 bits gives up decimals before it overflows.
    EXPECT_EQ((dec("7922816251426433759354395033.5") + dec("0.1")).toString(), "7922816251426433759354395034");
    EXPECT_THROW(dec(MaxText) + dec("1"), EVariantOverflowError);
    EXPECT_THROW(dec(MaxText) * dec("2"), EVariantOverflowError);
    EXPECT_THROW(dec("1") / dec("0.000"), EZeroDivide);
}

TEST(Decimal, ComparesValuesNotRepresentations)
{
    EXPECT_EQ(dec("1.5"), dec("1.50000"));
    EXPECT_EQ(dec("-0"), dec("0.00"));
    EXPECT_LT(dec("-1"), dec("-0.5"));
    EXPECT_LT(dec("0.0000000000000000000000000001"), dec("0.000000000000000000000000001"));
    EXPECT_GT(dec(MaxText), dec("79228162514264337593543950334"));
    EXPECT_EQ(dec(MaxText), dec("79228162514264337593543950334.9"));   // rounds: no room for a decimal
    EXPECT_EQ(dec("1.500").normalized().toString(), "1.5");
    EXPECT_EQ(dec("1.25").rescaled(1).toString(), "1.2");
    EXPECT_EQ(dec("1.35").rescaled(1).toString(), "1.4");
    EXPECT_EQ(dec("2").rescaled(3).toString(), "2.000");
}

} // namespace
} // namespace kv
