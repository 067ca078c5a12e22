// Decimal fields: texts shown and typed with the thread's current separators while the values are
// read with the start-up ones, the sectioned display format, the float accessors, variants, and the
// swap staying on the converting thread.

#include "platform/dataset/tests/FieldFixture.h"

#include "runtime/dataset/DataSetErrors.h"

#include <future>
#include <thread>

namespace kv::testing {
namespace {

// The text with D and T spelled as the thread's current decimal and thousands separators.
std::string spell(std::string_view pattern)
{
    std::string out(pattern);
    for (char& c : out) {
        if (c == 'D') c = formatSettings().decimalSeparator;
        else if (c == 'T') c = formatSettings().thousandSeparator;
    }
    return out;
}

std::string storedDecimal(const TField& field) { return field.AsVariant().toDecimal().toString(); }

// The same typing gives the same value and the same texts whether the thread's separators are the
// start-up ones or the other way round.
TEST(DecimalField, TextsUseTheCurrentSeparatorsAndValuesTheStartUpOnes)
{
    struct Case { const char* typed; const char* format; const char* stored; const char* shown; const char* edited; };
    const std::vector<Case> cases = {
        {"1T000D5", "#,##0.0", "1000.5", "1T000D5", "1000D5"},
        {"1000D5", "#,##0.00", "1000.5", "1T000D50", "1000D5"},
        {"-1234D567", "0.00", "-1234.567", "-1234D57", "-1234D567"},
        {"0D1", "", "0.1", "0D1", "0D1"},
        {"12", "#,##0.0", "12", "12D0", "12"},
    };
    for (bool swapped : {false, true}) {
        std::optional<SwappedSeparators> separators;
        if (swapped) separators.emplace();
        for (const auto& c : cases) {
            AmountsDataSet ds;
            ds.amount.setDisplayFormat(c.format);
            ds.amount.setText(spell(c.typed));
            EXPECT_EQ(storedDecimal(ds.amount), c.stored) << c.typed << " swapped " << swapped;
            EXPECT_EQ(ds.amount.DisplayText(), spell(c.shown)) << c.typed << " swapped " << swapped;
            EXPECT_EQ(ds.amount.Text(), spell(c.edited)) << c.typed << " swapped " << swapped;
        }
    }
}

// The case the screens meet: a program started with a decimal comma, a thread that uses a point.
TEST(DecimalField, ThousandAndAHalfShowsWithTheCurrentSeparators)
{
    SwappedSeparators separators;
    AmountsDataSet ds;
    ds.amount.setDisplayFormat("#,##0.0");
    ds.amount.setAsVariant(Variant(*Decimal::tryParse("1000.5")));
    const bool startedWithComma = startupFormatSettings().decimalSeparator == ',';
    EXPECT_EQ(ds.amount.DisplayText(), startedWithComma ? "1,000.5" : "1.000,5");
}

// A refused text raises the dataset's error, leaves the value alone and gives the thread its own
// separators back.
TEST(DecimalField, ARefusedTextKeepsTheValueAndTheThreadsSeparators)
{
    SwappedSeparators separators;
    const FormatSettings before = formatSettings();
    AmountsDataSet ds;
    ds.amount.setText(spell("7D25"));
    for (const char* typed : {"abc", "1D2D3", "--1"}) {
        EXPECT_THROW(ds.amount.setText(spell(typed)), EDatabaseError) << typed;
        EXPECT_EQ(storedDecimal(ds.amount), "7.25") << typed;
        EXPECT_EQ(formatSettings().decimalSeparator, before.decimalSeparator) << typed;
        EXPECT_EQ(formatSettings().thousandSeparator, before.thousandSeparator) << typed;
    }
}

// Only the positive section of a sectioned format is kept, from the first text request on, so a
// negative amount shows with its minus sign; the cut happens once per field.
TEST(DecimalField, ASectionedDisplayFormatKeepsItsPositiveSection)
{
    AmountsDataSet ds;
    ds.amount.setDisplayFormat("#,##0.00;(#,##0.00)");
    ds.amount.setText(spell("-5"));
    EXPECT_EQ(ds.amount.DisplayFormat(), "#,##0.00;(#,##0.00)");
    EXPECT_EQ(ds.amount.DisplayText(), spell("-5D00"));
    EXPECT_EQ(ds.amount.DisplayFormat(), "#,##0.00");

    ds.amount.setDisplayFormat("0.0;(0.0)");
    EXPECT_EQ(ds.amount.DisplayText(), spell("(5D0)"));
}

TEST(DecimalField, EditorsAcceptTheCurrentDecimalSeparatorOnly)
{
    const char startup = startupFormatSettings().decimalSeparator;
    const char other = startupFormatSettings().thousandSeparator;
    {
        TDecimalFieldBR field;
        EXPECT_TRUE(field.IsValidChar(static_cast<unsigned char>(startup)));
        EXPECT_FALSE(field.IsValidChar(static_cast<unsigned char>(other)));
    }
    SwappedSeparators separators;
    TDecimalFieldBR field;
    EXPECT_TRUE(field.IsValidChar(static_cast<unsigned char>(other)));
    EXPECT_FALSE(field.IsValidChar(static_cast<unsigned char>(startup)));
    for (char c : std::string_view("+-0123456789")) EXPECT_TRUE(field.IsValidChar(static_cast<unsigned char>(c))) << c;
}

TEST(DecimalField, FloatValueGoesThroughTheCurrentSeparators)
{
    SwappedSeparators separators;
    AmountsDataSet ds;
    EXPECT_EQ(ds.amount.GetFloatValue(), 0.0);
    ds.amount.SetFloatValue(1234.5);
    EXPECT_EQ(storedDecimal(ds.amount), "1234.5");
    EXPECT_EQ(ds.amount.GetFloatValue(), 1234.5);
    ds.amount.SetFloatValue(-0.125);
    EXPECT_EQ(ds.amount.GetFloatValue(), -0.125);
}

TEST(DecimalField, VariantsAreStoredAsDecimals)
{
    SwappedSeparators separators;
    AmountsDataSet ds;
    struct Case { Variant value; const char* stored; };
    for (const auto& c : std::vector<Case>{{Variant(*Decimal::tryParse("-1234.50")), "-1234.50"},
                                           {Variant(2.5), "2.5"},
                                           {Variant(7), "7"}}) {
        ds.amount.setAsVariant(c.value);
        EXPECT_EQ(ds.amount.AsVariant().type(), VT_DECIMAL) << c.value;
        EXPECT_EQ(storedDecimal(ds.amount), c.stored) << c.value;
    }
    ds.amount.setAsVariant(Variant::null());
    EXPECT_TRUE(ds.amount.IsNull());
}

// While a conversion runs with the start-up separators, another thread still converts with its own:
// the swap is the calling thread's alone.
TEST(DecimalField, AnotherThreadsSeparatorsAreUntouchedDuringAConversion)
{
    const FormatSettings& startup = startupFormatSettings();
    std::promise<void> askOther;
    std::promise<std::pair<char, char>> otherAnswer;
    std::thread other([&, asked = askOther.get_future()]() mutable {
        formatSettings().decimalSeparator = startup.thousandSeparator;
        formatSettings().thousandSeparator = startup.decimalSeparator;
        if (asked.wait_for(std::chrono::seconds(10)) != std::future_status::ready) return;
        otherAnswer.set_value({formatSettings().decimalSeparator, formatSettings().thousandSeparator});
    });

    SwappedSeparators separators;
    AmountsDataSet ds;
    std::optional<std::pair<char, char>> seenHere, seenThere;
    ds.amount.OnValidate = [&](TField&) {
        seenHere = {formatSettings().decimalSeparator, formatSettings().thousandSeparator};
        askOther.set_value();
        auto answer = otherAnswer.get_future();
        if (answer.wait_for(std::chrono::seconds(10)) == std::future_status::ready) seenThere = answer.get();
    };
    ds.amount.setText(spell("3D5"));
    other.join();

    ASSERT_TRUE(seenHere && seenThere);
    EXPECT_EQ(*seenHere, std::make_pair(startup.decimalSeparator, startup.thousandSeparator));
    EXPECT_EQ(*seenThere, std::make_pair(startup.thousandSeparator, startup.decimalSeparator));
    EXPECT_EQ(formatSettings().decimalSeparator, startup.thousandSeparator);
    EXPECT_EQ(storedDecimal(ds.amount), "3.5");
}

} // namespace
} // namespace kv::testing
