#include "runtime/variant/Currency.h"

#include "runtime/variant/VariantErrors.h"

#include <gtest/gtest.h>

#include <limits>

namespace kv {
namespace {

constexpr std::int64_t MaxRaw = std::numeric_limits<std::int64_t>::max();

// Currency prints like Delphi's CurrToStr: up to four decimals, trailing zeros dropped.
TEST(Currency, PrintsUpToFourDecimalsWithoutTrailingZeros)
{
    struct Case { std::int64_t raw; const char* text; };
    for (auto c : std::vector<Case>{{0, "0"}, {150000, "15"}, {15000, "1.5"}, {-5000, "-0.5"}, {1, "0.0001"},
                                    {-1, "-0.0001"}, {12345678, "1234.5678"}, {MaxRaw, "922337203685477.5807"},
                                    {std::numeric_limits<std::int64_t>::min(), "-922337203685477.5808"}}) {
        EXPECT_EQ(Currency::fromRaw(c.raw).toString(), c.text) << c.raw;
    }
    EXPECT_EQ(Currency::fromRaw(-15000).toString(','), "-1,5");
}

// Digits beyond the fourth decimal round half to even, as OLE rounds.
TEST(Currency, ParsingRoundsHalfToEvenAtTheFourthDecimal)
{
    struct Case { const char* text; std::int64_t raw; };
    for (auto c : std::vector<Case>{{"0.00005", 0}, {"0.00015", 2}, {"0.00025", 2}, {"0.000251", 3}, {"-0.00015", -2},
                                    {"12.5", 125000}, {" 7 ", 70000}, {"922337203685477.5807", MaxRaw}}) {
        const std::optional<Currency> parsed = Currency::tryParse(c.text);
        ASSERT_TRUE(parsed.has_value()) << c.text;
        EXPECT_EQ(parsed->raw(), c.raw) << c.text;
    }
    for (const char* bad : {"", "abc", "1.2.3", "922337203685477.5808"}) EXPECT_FALSE(Currency::tryParse(bad)) << bad;
    EXPECT_EQ(Currency::tryParse("1,25", ',')->raw(), 12500);
}

TEST(Currency, ConvertsToWholeNumbersWithBankersRounding)
{
    struct Case { std::int64_t raw; std::int64_t whole; };
    for (auto c : std::vector<Case>{{25000, 2}, {35000, 4}, {-25000, -2}, {-35000, -4}, {25001, 3}, {4999, 0}})
        EXPECT_EQ(Currency::fromRaw(c.raw).toInt64(), c.whole) << c.raw;
}

TEST(Currency, FromDoubleRoundsAndChecksTheRange)
{
    EXPECT_EQ(Currency::fromDouble(1.5).raw(), 15000);
    EXPECT_EQ(Currency::fromDouble(-0.12344).raw(), -1234);
    EXPECT_EQ(Currency::fromDouble(0.12346).raw(), 1235);
    EXPECT_EQ(Currency::fromDouble(2.5e-5).raw(), 0);    // 0.25 ten-thousandths
    EXPECT_THROW(Currency::fromDouble(1e15), EVariantOverflowError);
    EXPECT_THROW(Currency::fromDouble(std::numeric_limits<double>::quiet_NaN()), EVariantOverflowError);
    EXPECT_THROW(Currency::fromInt64(922337203685478), EVariantOverflowError);
    EXPECT_EQ(Currency::fromInt64(-922337203685477).raw(), -9223372036854770000);
}

TEST(Currency, ArithmeticIsExactAndRaisesOnOverflow)
{
    const Currency tenth = *Currency::tryParse("0.1"), fifth = *Currency::tryParse("0.2");
    EXPECT_EQ(tenth + fifth, *Currency::tryParse("0.3"));
    EXPECT_EQ((fifth - tenth - tenth).raw(), 0);
    EXPECT_EQ((tenth * 3).raw(), 3000);
    // The product keeps four decimals, rounding the tie to even.
    EXPECT_EQ((Currency::fromRaw(1) * *Currency::tryParse("0.5")).raw(), 0);
    EXPECT_EQ((Currency::fromRaw(3) * *Currency::tryParse("0.5")).raw(), 2);
    EXPECT_EQ((*Currency::tryParse("1.5") * *Currency::tryParse("-1.5")).raw(), -22500);
    EXPECT_THROW(Currency::fromRaw(MaxRaw) + Currency::fromRaw(1), EVariantOverflowError);
    EXPECT_THROW(-Currency::fromRaw(std::numeric_limits<std::int64_t>::min()), EVariantOverflowError);
    EXPECT_THROW(Currency::fromRaw(MaxRaw) * 2, EVariantOverflowError);
    EXPECT_LT(Currency::fromRaw(-1), Currency());
}

} // namespace
} // namespace kv
