/*
 * Tests VarCompareValue and Variant's == on mixed variant types, using a table of pairs and the
 * relation each pair must give. Every case also goes through ==, which must be true exactly when
 * the relation is Equal, so the two comparison paths cannot drift apart. References compare as
 * their targets. Arrays cannot be ordered, yet == on them still answers.
 */
#include "runtime/variant/Variant.h"

#include <gtest/gtest.h>

#include <limits>

namespace kv {
namespace {

using Rel = VariantRelationship;

// A bare Object subclass, so that distinct instances can be compared by identity.
class Thing : public Object {
public:
    std::string className() const override { return "Thing"; }
};

// Turns a relation into text so a failed expectation prints a readable name; any value other than
// the first three prints as NotEqual.
const char* name(Rel r)
{
    switch (r) {
    case Rel::Equal: return "Equal";
    case Rel::LessThan: return "LessThan";
    case Rel::GreaterThan: return "GreaterThan";
    default: return "NotEqual";
    }
}

TEST(VariantCompare, ComparesAcrossTypes)
{
    const auto one = std::make_shared<Thing>(), other = std::make_shared<Thing>();
    // The tryParse result is dereferenced without a check, so "0.1" must parse.
    const Variant decimalTenth(*Decimal::tryParse("0.1"));
    struct Case { Variant a, b; Rel expected; };
    // Currency raw values are in ten-thousandths, as the cases show: raw 1000 equals Decimal 0.1
    // and raw 15000 equals 1.5. uint64 max ranks above both int64 max and -1, so mixed signedness
    // is compared by value without wrapping.
    const std::vector<Case> cases{
        // numbers by value, whatever their types
        {1, 1.0, Rel::Equal}, {std::int8_t(-1), std::int64_t(-1), Rel::Equal}, {2, 10, Rel::LessThan},
        {std::numeric_limits<std::uint64_t>::max(), std::numeric_limits<std::int64_t>::max(), Rel::GreaterThan},
        {std::numeric_limits<std::uint64_t>::max(), -1, Rel::GreaterThan},
        {decimalTenth, Currency::fromRaw(1000), Rel::Equal}, {Currency::fromRaw(15000), 1.5, Rel::Equal},
        {Variant::fromDate(2.5), 2.5, Rel::Equal},
        // text with text: code points, case sensitive
        {"abc", "abd", Rel::LessThan}, {"a", "A", Rel::GreaterThan}, {"", "a", Rel::LessThan}, {"ñ", "z", Rel::GreaterThan},
        {"abc", "abc", Rel::Equal},
        // text with numbers: as numbers when the text is numeric, else as text
        {"10", 2, Rel::GreaterThan}, {2, "10", Rel::LessThan}, {"1.5", Currency::fromRaw(15000), Rel::Equal},
        {"abc", 5, Rel::GreaterThan}, {5, "abc", Rel::LessThan},
        // Booleans: -1 / 0 against numbers, False before True between themselves
        {true, -1, Rel::Equal}, {false, 0, Rel::Equal}, {false, true, Rel::LessThan}, {"True", true, Rel::Equal},
        // Empty as zero or empty text; Null below everything, equal to itself
        {Variant(), 0, Rel::Equal}, {Variant(), "", Rel::Equal}, {Variant(), Variant(), Rel::Equal},
        {Variant(), 1, Rel::LessThan}, {Variant::null(), Variant::null(), Rel::Equal},
        {Variant::null(), Variant(), Rel::LessThan}, {0, Variant::null(), Rel::GreaterThan},
        {Variant::null(), "", Rel::LessThan},
        // objects by identity; errors by code
        {Variant(ObjectRef(one)), Variant(ObjectRef(one)), Rel::Equal},
        {Variant(ObjectRef(one)), Variant(ObjectRef(other)), Rel::NotEqual},
        {Variant(ObjectRef(one)), 1, Rel::NotEqual},
        {Variant::missing(), Variant::missing(), Rel::Equal}, {Variant::missing(), Variant::error(0), Rel::NotEqual},
    };
    for (const Case& c : cases) {
        const Rel r = VarCompareValue(c.a, c.b);
        EXPECT_STREQ(name(r), name(c.expected)) << c.a << " vs " << c.b;
        // NotEqual cases, such as two different objects, must make == false even though they
        // cannot be ordered.
        EXPECT_EQ(c.a == c.b, c.expected == Rel::Equal) << c.a << " == " << c.b;
    }
}

TEST(VariantCompare, ReferencesCompareAsTheirTargets)
{
    Variant target(5);
    EXPECT_TRUE(Variant::reference(target) == Variant(5.0));
    // typedReference also compares as its target, so 6 against 5 gives GreaterThan.
    EXPECT_EQ(VarCompareValue(Variant(6), Variant::typedReference(target)), Rel::GreaterThan);
}

TEST(VariantCompare, ArraysCannotBeOrdered)
{
    // Ordering anything that involves an array raises instead of answering, even for equal
    // contents.
    EXPECT_THROW(VarCompareValue(VarArrayOf({1}), VarArrayOf({1})), EVariantInvalidOpError);
    EXPECT_THROW(VarCompareValue(1, VarArrayOf({1})), EVariantInvalidOpError);
    // Unlike VarCompareValue, == answers false for a scalar against an array rather than raising.
    EXPECT_FALSE(Variant(1) == VarArrayOf({1}));
}

} // namespace
} // namespace kv
