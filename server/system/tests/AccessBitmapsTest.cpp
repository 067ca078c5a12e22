// Permission bitmaps read back from variants: any integer element type reads the same, and an
// action past the end of its bitmap is the variant library's index error, not a "no".

#include "server/system/AccessBitmaps.h"

#include "runtime/variant/VariantErrors.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace kv::system {
namespace {

// Element 0 holds action 0 (128), element 1 action 9 (64), element 3 actions 24 to 31 (255).
const std::vector<std::uint8_t> kBytes = {0x80, 0x40, 0x00, 0xFF};

// kBytes as a zero-based array of `type` (a variant array mixes integer kinds, a signed byte array
// holds the same bits as negative numbers).
Variant arrayOf(VarTypeCode type)
{
    SafeArray array(type, {{0, static_cast<std::int32_t>(kBytes.size()) - 1}});
    for (std::size_t i = 0; i < kBytes.size(); ++i) {
        Variant element(kBytes[i]);
        if (type == VT_I1) element = Variant(static_cast<std::int8_t>(kBytes[i]));   // the same bits
        if (type == VT_VARIANT) {
            const Variant kinds[] = {Variant(std::int16_t(kBytes[i])), Variant(std::uint32_t(kBytes[i])),
                                     Variant(std::int64_t(kBytes[i])), Variant(std::uint8_t(kBytes[i]))};
            element = kinds[i % 4];
        }
        array.putFlat(i, element);
    }
    return Variant(std::move(array));
}

std::string messageOf(const std::function<void()>& fn)
{
    try {
        fn();
    } catch (const Exception& e) {
        return std::string(e.ClassName()) + ": " + e.Message();
    }
    return "no error";
}

const std::vector<VarTypeCode> kIntegerTypes = {VT_UI1, VT_I1, VT_I2, VT_UI2, VT_I4, VT_UI4,
                                                VT_I8, VT_UI8, VT_INT, VT_UINT, VT_VARIANT};

TEST(AccessBitmapVariants, EveryIntegerElementTypeReadsTheSame)
{
    struct Case { std::int32_t action; bool allowed; };
    const std::vector<Case> cases = {{1000, true}, {1001, false}, {1009, true}, {1008, false}, {1016, false},
                                     {1024, true}, {1031, true}, {0, true}, {9, true}, {10, false}, {31, true}};
    for (const VarTypeCode type : kIntegerTypes) {
        const Variant bitmap = arrayOf(type);
        EXPECT_EQ(VariantToBitmap(bitmap), kBytes) << VarTypeAsText(type);
        EXPECT_EQ(VariantToBitmap(Variant::reference(const_cast<Variant&>(bitmap))), kBytes) << VarTypeAsText(type);
        for (const Case c : cases)
            EXPECT_EQ(HasAccessBit(c.action, bitmap, bitmap), c.allowed) << VarTypeAsText(type) << " " << c.action;
    }
}

// Values wider than a byte give their low 8 bits, the only ones an action's bit can be.
TEST(AccessBitmapVariants, WideElementsGiveTheirLowByte)
{
    SafeArray wide(VT_I4, {{0, 1}});
    wide.putFlat(0, Variant(0x1280));
    wide.putFlat(1, Variant(-1));
    EXPECT_EQ(VariantToBitmap(Variant(wide)), (AccessBitmap{0x80, 0xFF}));
}

TEST(AccessBitmapVariants, AnActionPastTheEndIsTheIndexError)
{
    const std::string indexError = "EVariantBadIndexError: Variant or safe array index out of bounds";
    for (const VarTypeCode type : {VT_UI1, VT_I2, VT_VARIANT}) {
        const Variant bitmap = arrayOf(type);
        for (const std::int32_t action : {1032, 32, 64999, 65000, -1})
            EXPECT_EQ(messageOf([&] { HasAccessBit(action, bitmap, bitmap); }), indexError)
                << VarTypeAsText(type) << " " << action;
    }
    AccessBitmaps bitmaps;
    for (const std::int32_t action : {65000, -1, -8})
        EXPECT_EQ(messageOf([&] { HasAccessBit(action, bitmaps); }), indexError) << action;
    bitmaps.CustomAccess.resize(2);
    EXPECT_EQ(messageOf([&] { HasAccessBit(16, bitmaps); }), indexError);
    EXPECT_FALSE(HasAccessBit(15, bitmaps));
}

// Only a one-dimensional array of integers is a bitmap.
TEST(AccessBitmapVariants, AnythingElseIsNoBitmap)
{
    SafeArray texts(VT_BSTR, {{0, 0}});
    SafeArray doubles(VT_R8, {{0, 0}});
    SafeArray square(VT_UI1, {{0, 1}, {0, 1}});
    const Variant mixed = VarArrayOf({Variant(1), Variant("2")});
    for (const Variant& v : {Variant(), Variant(7), Variant(texts), Variant(doubles), Variant(square), mixed})
        EXPECT_TRUE(VariantToBitmap(v).empty()) << VarTypeAsText(v.type());
    EXPECT_EQ(messageOf([&] { HasAccessBit(8, mixed, mixed); }),
              "EVariantTypeCastError: Could not convert variant of type (OleStr) into type (Byte)");
    EXPECT_EQ(messageOf([] { HasAccessBit(1000, Variant(), Variant()); }),
              "EVariantNotAnArrayError: Variant is not an array");
}

} // namespace
} // namespace kv::system
