/*
 * Tests the variant helpers the database code relies on: reads to integers and wide text that
 * treat Empty and Null as zero or empty, a decimal copy that uses the start-up separators rather
 * than the thread's own, and an equality test that keeps Empty, Null, zero and empty text apart
 * while comparing numbers by value.
 */
#include "platform/db/DbVariants.h"

#include "runtime/delphi/Delphi.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kv::Variant;

TEST(DbVariants, VarToIntReadsEmptyAndNullAsZero)
{
    struct Case { Variant value; int expected; };
    // The cases pin down that true reads as -1 and that 2.5 gives 2.
    for (const auto& c : std::vector<Case>{{Variant(), 0}, {Variant::null(), 0}, {Variant(42), 42},
                                           {Variant("17"), 17}, {Variant(2.5), 2}, {Variant(true), -1}})
        EXPECT_EQ(kv::VarToInt(c.value), c.expected) << c.value;
    EXPECT_THROW(kv::VarToInt(Variant("doce")), kv::EVariantTypeCastError);
}

TEST(DbVariants, VarToWideReadsEmptyAndNullAsEmptyText)
{
    EXPECT_EQ(kv::VarToWide(Variant::null()), u"");
    EXPECT_EQ(kv::VarToWide(Variant()), u"");
    EXPECT_EQ(kv::VarToWide(Variant("Año")), u"Año");
    EXPECT_EQ(kv::VarToWide(Variant(12)), u"12");
}

// The separators are the program's start-up ones; a thread that changes its own does not change them
// and does not change how decimals are copied.
TEST(DbVariants, DecimalCopiesUseTheStartUpSeparator)
{
    const char startup = kv::startupFormatSettings().decimalSeparator;
    EXPECT_EQ(kv::StartupDecimalSeparator(), startup);
    EXPECT_EQ(kv::StartupThousandSeparator(), kv::startupFormatSettings().thousandSeparator);

    kv::FormatSettings& mine = kv::formatSettings();
    const kv::FormatSettings saved = mine;
    // The thread's separators are set opposite to the start-up ones, so only a copy that uses the
    // start-up ones gives back -1234.50.
    mine.decimalSeparator = startup == ',' ? '.' : ',';
    mine.thousandSeparator = startup == ',' ? ',' : '.';
    const Variant copy = kv::CopyBcdVariant(Variant(*kv::Decimal::tryParse("-1234.50")));
    EXPECT_EQ(kv::StartupDecimalSeparator(), startup);
    // Restored before the remaining checks, so later tests on this thread see the saved
    // separators.
    mine = saved;

    EXPECT_EQ(copy.type(), kv::VT_DECIMAL);
    // The trailing zero survives, so the copy keeps the decimal's scale.
    EXPECT_EQ(copy.toDecimal().toString(), "-1234.50");
}

TEST(DbVariants, CopyBcdVariantLeavesOtherTypesAlone)
{
    for (const Variant& v : {Variant(), Variant::null(), Variant(1.5), Variant("1.5"), Variant::bytes("ab")}) {
        const Variant copy = kv::CopyBcdVariant(v);
        EXPECT_EQ(copy.type(), v.type());
        EXPECT_TRUE(kv::VariantsEqual(copy, v)) << v;
    }
}

TEST(DbVariants, VariantsEqualKeepsEmptyNullAndBytesApart)
{
    const Variant dec = Variant(*kv::Decimal::tryParse("1.50"));
    struct Case { Variant a, b; bool equal; };
    // Empty equals only Empty and Null only Null; byte strings compare by content and length; a
    // decimal equals a double of the same value whatever its scale; text comparison is
    // case-sensitive.
    for (const auto& c : std::vector<Case>{
             {Variant(), Variant(), true},
             {Variant(), Variant::null(), false},
             {Variant(), Variant(0), false},
             {Variant(), Variant(""), false},
             {Variant::null(), Variant::null(), true},
             {Variant::null(), Variant(0), false},
             {Variant::bytes("abc"), Variant::bytes("abc"), true},
             {Variant::bytes("abc"), Variant::bytes("abd"), false},
             {Variant::bytes("ab"), Variant::bytes("abc"), false},
             {Variant::bytes(""), Variant::bytes(""), true},
             {dec, Variant(1.5), true},
             {dec, Variant(*kv::Decimal::tryParse("1.5")), true},
             {Variant(1), Variant(1.0), true},
             {Variant("abc"), Variant("ABC"), false},
             {Variant("abc"), Variant("abc"), true}})
        EXPECT_EQ(kv::VariantsEqual(c.a, c.b), c.equal) << c.a << " vs " << c.b;
}

} // namespace
