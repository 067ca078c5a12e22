/*
 * Tests the safe-array part of Variant: creating arrays with per-dimension low and high bounds,
 * reading and writing elements by index lists, and the error each misuse raises. VarArrayCreate
 * takes the bounds as flat low/high pairs, one pair per dimension, and VarArrayLowBound/HighBound
 * number the dimensions from 1. Elements are reached through v.array(). There, get returns a
 * value, put converts into the element type, at returns a reference and is allowed only on variant
 * arrays, and getFlat/flatIndex expose the storage order. Copies, Redim, byte arrays and equality
 * are all checked against the same layout.
 */
#include "runtime/variant/Variant.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

// The wire form of a result: a two-dimensional array of variants, [column 0..12, row 0..0].
TEST(SafeArray, ArrayOfVariantsAnswersTypeWord8204)
{
    // The pairs {0, 12, 0, 0} make two dimensions, 0..12 and then 0..0, so 13 columns by one row
    // give 13 elements.
    const Variant result = VarArrayCreate({0, 12, 0, 0}, VT_VARIANT);
    // The literal pins the numeric type word a caller receives, not the named constants, so any
    // change in how the array flag combines with the element type shows up here.
    EXPECT_EQ(VarType(result), 8204);
    EXPECT_EQ(VarArrayDimCount(result), 2);
    EXPECT_EQ(VarArrayLowBound(result, 1), 0);
    EXPECT_EQ(VarArrayHighBound(result, 1), 12);
    EXPECT_EQ(VarArrayHighBound(result, 2), 0);
    EXPECT_EQ(result.array().elementCount(), 13u);
    // Each element of a fresh VT_VARIANT array starts Empty.
    EXPECT_TRUE(VarIsEmpty(result.array().get({6, 0})));
    // A non-array answers zero dimensions instead of raising.
    EXPECT_EQ(VarArrayDimCount(Variant(1)), 0);
}

// Elements are stored first index fastest, as OLE lays them out, whatever the low bounds.
TEST(SafeArray, FirstIndexVariesFastest)
{
    Variant v = VarArrayCreate({1, 3, 5, 6, -1, 0}, VT_I4);
    SafeArray& a = v.array();
    for (int k = -1; k <= 0; ++k)
        for (int j = 5; j <= 6; ++j)
            for (int i = 1; i <= 3; ++i) a.put({i, j, k}, i * 100 + j * 10 + k);
    // Each value is i*100 + j*10 + k, so the first stored element, (1, 5, -1), is 100 + 50 - 1 =
    // 149, and the next two differ only in i.
    const std::vector<int> expected{149, 249, 349, 159, 259, 359, 150, 250, 350, 160, 260, 360};
    ASSERT_EQ(a.elementCount(), expected.size());
    for (std::size_t p = 0; p < expected.size(); ++p) EXPECT_EQ(a.getFlat(p).toInt32(), expected[p]) << p;
    const std::int32_t index[] = {2, 6, 0};
    // With sizes 3, 2 and 2, {2, 6, 0} maps to (2-1) + 3 * ((6-5) + 2 * (0-(-1))) = 1 + 3 * 3 =
    // 10, because each low bound is subtracted before the strides apply.
    EXPECT_EQ(a.flatIndex(index), 10u);
}

TEST(SafeArray, BadIndicesRaiseBadIndexError)
{
    Variant v = VarArrayCreate({0, 2, 1, 1}, VT_VARIANT);
    const SafeArray& a = v.array();
    // In turn, the lists go past the first high bound, go under the first low bound, go under and
    // over the second dimension's 1..1, and give too few and too many indices. A wrong count
    // raises the same error as a wrong value.
    for (auto indices : std::vector<std::vector<std::int32_t>>{{3, 1}, {-1, 1}, {0, 0}, {0, 2}, {0}, {0, 1, 0}}) {
        try {
            a.get(std::span<const std::int32_t>(indices));
            ADD_FAILURE() << "no error for " << testing::PrintToString(indices);
        } catch (const EVariantBadIndexError& e) {
            EXPECT_STREQ(e.what(), "Variant or safe array index out of bounds");
            EXPECT_TRUE(e.InheritsFrom("EVariantError"));
        }
    }
    // Dimension numbers start at 1, so 0 and 3 are both out of range for this two-dimensional
    // array.
    EXPECT_THROW(VarArrayLowBound(v, 0), EVariantBadIndexError);
    EXPECT_THROW(VarArrayHighBound(v, 3), EVariantBadIndexError);
    // Asking for the bounds of a scalar raises a different class from a bad index.
    EXPECT_THROW(VarArrayLowBound(Variant(1), 1), EVariantNotAnArrayError);
}

// Arrays are values: a copy, nested arrays included, changes independently of the original.
TEST(SafeArray, CopiesAreDeep)
{
    Variant original = VarArrayCreate({0, 1, 0, 0}, VT_VARIANT);
    original.array().put({0, 0}, "outer");
    original.array().put({1, 0}, VarArrayOf({"nested"}));
    // The copy is taken before either side changes, so each later put must land in only one of
    // them.
    Variant copy = original;
    copy.array().put({0, 0}, "changed");
    // at gives a writable reference to the nested array inside the copy, and the original's nested
    // array must still read "nested".
    copy.array().at({1, 0}).array().put({0}, "changed too");
    EXPECT_EQ(original.array().get({0, 0}).textValue(), "outer");
    EXPECT_EQ(original.array().at({1, 0}).array().get({0}).textValue(), "nested");
    EXPECT_EQ(copy.array().at({1, 0}).array().get({0}).textValue(), "changed too");
}

// A typed array holds values of its type: what is put converts, with the conversion's errors.
TEST(SafeArray, TypedElementsConvertOnPut)
{
    Variant v = VarArrayCreate({0, 1}, VT_I4);
    v.array().put({0}, "42");
    EXPECT_EQ(VarType(v.array().get({0})), VT_I4);
    EXPECT_EQ(v.array().get({0}).toInt32(), 42);
    EXPECT_EQ(VarType(v.array().get({1})), VT_I4);   // fresh elements are zero of the type
    // "abc" cannot become an integer, so put raises the conversion error instead of storing text.
    EXPECT_THROW(v.array().put({0}, "abc"), EVariantTypeCastError);
    // at hands out a Variant reference, which a typed VT_I4 array does not hold, so the call is
    // refused.
    EXPECT_THROW(v.array().at({0}), EVariantInvalidOpError);

    Variant texts = VarArrayCreate({0, 0}, VT_BSTR);
    EXPECT_EQ(texts.array().get({0}).textValue(), "");
    texts.array().put({0}, 12);
    EXPECT_EQ(texts.array().get({0}).textValue(), "12");
}

TEST(SafeArray, ByteArraysExposeTheirRawBytes)
{
    // The explicit length 4 keeps the leading NUL byte.
    const std::string raw("\x00\xff" "AB", 4);
    Variant v = Variant::bytes(raw);
    EXPECT_EQ(VarType(v), 8209);
    EXPECT_EQ(v.array().byteView(), raw);
    // bytes() writes straight into storage, and the change shows through get as an unsigned byte
    // value.
    v.array().bytes()[2] = 'Z';
    EXPECT_EQ(v.array().get({2}).toInt32(), 'Z');
    EXPECT_EQ(VarType(v.array().get({1})), VT_UI1);
    v.array().put({0}, 200);
    EXPECT_EQ(v.array().bytes()[0], 200);
    // 256 does not fit a byte, so put raises overflow and the element keeps 200.
    EXPECT_THROW(v.array().put({0}, 256), EVariantOverflowError);
    // A variant array is not a byte array, so raw byte access is refused.
    EXPECT_THROW(VarArrayOf({1}).array().bytes(), EVariantInvalidOpError);
    EXPECT_EQ(Variant::bytes("").array().elementCount(), 0u);
    // An empty byte array has low bound 0 and high bound -1, which is the high-below-low form of
    // an empty dimension.
    EXPECT_EQ(VarArrayHighBound(Variant::bytes(""), 1), -1);
}

// Redim changes the last dimension and keeps every element that stays inside the bounds.
TEST(SafeArray, RedimKeepsTheData)
{
    Variant v = VarArrayCreate({0, 1, 1, 2}, VT_VARIANT);
    for (int j = 1; j <= 2; ++j)
        for (int i = 0; i <= 1; ++i) v.array().put({i, j}, i * 10 + j);
    // Only the last dimension's high bound changes, here from 2 to 3, which adds one Empty element
    // for each first index.
    VarArrayRedim(v, 3);
    EXPECT_EQ(VarArrayHighBound(v, 2), 3);
    for (int j = 1; j <= 2; ++j)
        for (int i = 0; i <= 1; ++i) EXPECT_EQ(VarArrayGet(v, {i, j}).toInt32(), i * 10 + j);
    EXPECT_TRUE(VarIsEmpty(VarArrayGet(v, {1, 3})));
    // Shrinking to 1 leaves 0..1 by 1..1, which is 2 elements, so every (i, 2) is gone.
    VarArrayRedim(v, 1);
    EXPECT_EQ(v.array().elementCount(), 2u);
    EXPECT_EQ(VarArrayGet(v, {1, 1}).toInt32(), 11);
    EXPECT_THROW(VarArrayGet(v, {0, 2}), EVariantBadIndexError);
    // With the last low bound at 1, a high bound of -1 would mean a negative count, so Redim
    // raises the creation error.
    EXPECT_THROW(VarArrayRedim(v, -1), EVariantArrayCreateError);
}

TEST(SafeArray, CreationChecksTypeAndBounds)
{
    // Empty and Null are refused as element types.
    EXPECT_THROW(VarArrayCreate({0, 1}, VT_EMPTY), EVariantArrayCreateError);
    EXPECT_THROW(VarArrayCreate({0, 1}, VT_NULL), EVariantArrayCreateError);
    // A high bound two below the low bound is refused, while {3, 2} below, just one below, gives
    // an empty dimension.
    EXPECT_THROW(VarArrayCreate({5, 3}, VT_VARIANT), EVariantArrayCreateError);
    EXPECT_THROW(VarArrayCreate({0}, VT_VARIANT), EVariantArrayCreateError);
    // About 2^30 by 2^30 bytes is refused with the creation error rather than attempted.
    EXPECT_THROW(VarArrayCreate({0, 1 << 30, 0, 1 << 30}, VT_UI1), EVariantArrayCreateError);
    try {
        VarArrayCreate({0, -5}, VT_I4);
        ADD_FAILURE() << "no error";
    } catch (const EVariantArrayCreateError& e) {
        EXPECT_STREQ(e.what(), "Error creating variant or safe array");
    }
    EXPECT_EQ(VarArrayCreate({3, 2}, VT_I4).array().elementCount(), 0u);   // empty dimension
}

TEST(SafeArray, EqualityComparesElements)
{
    // Elements compare by value, so 1 and 1.0 match, as they do in VarCompareValue.
    EXPECT_EQ(VarArrayOf({1, "a"}), VarArrayOf({1.0, "a"}));
    EXPECT_FALSE(VarArrayOf({1, "a"}) == VarArrayOf({1, "b"}));
    // The elements are the same, but bounds 0..0 against 1..1 make the arrays unequal.
    EXPECT_FALSE(VarArrayOf({1}) == VarArrayCreate({1, 1}, VT_VARIANT));   // other bounds
    EXPECT_EQ(Variant::bytes("xy"), Variant::bytes("xy"));
    EXPECT_FALSE(Variant::bytes("xy") == Variant::bytes("xz"));
}

} // namespace
} // namespace kv
