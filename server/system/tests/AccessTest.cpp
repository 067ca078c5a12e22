// Permission bitmaps and the merge of a user's roles.

#include "server/system/AccessBitmaps.h"
#include "server/system/DictionaryAccounts.h"

#include "runtime/core/Exceptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv::system {
namespace {

// An action of 1000 or more is bit n - 1000 of the platform bitmap, a smaller one bit n of the
// installation's; the first action of a byte is its highest bit.
TEST(AccessBits, ActionLandsOnItsByteAndBit)
{
    // For example, 1010 is bit 10 of the platform bitmap: byte 10 / 8 = 1, bit 10 % 8 = 2 from the
    // top, 0x80 >> 2 = 0x20; 999 lands in byte 124, bit 7, giving 0x01.
    struct Case { std::int32_t action; bool talvo; std::size_t byte; std::uint8_t value; };
    for (const Case c : std::vector<Case>{{1000, true, 0, 0x80}, {1007, true, 0, 0x01}, {1010, true, 1, 0x20},
                                          {64999, true, 7999, 0x01}, {0, false, 0, 0x80}, {7, false, 0, 0x01},
                                          {999, false, 124, 0x01}, {8, false, 1, 0x80}}) {
        AccessBitmaps bitmaps;
        SetAccessBit(c.action, bitmaps);
        const AccessBitmap& hit = c.talvo ? bitmaps.TalvoAccess : bitmaps.CustomAccess;
        const AccessBitmap& other = c.talvo ? bitmaps.CustomAccess : bitmaps.TalvoAccess;
        // Built at the hit bitmap's own size, so only one byte may differ from zero.
        AccessBitmap expected(hit.size(), 0);
        expected[c.byte] = c.value;
        EXPECT_EQ(hit, expected) << "action " << c.action;
        // The bitmap not addressed must stay all zero.
        EXPECT_EQ(other, AccessBitmap(other.size(), 0)) << "action " << c.action;
        EXPECT_TRUE(HasAccessBit(c.action, bitmaps)) << "action " << c.action;
    }
}

TEST(AccessBits, SettingIsAnOrThatKeepsOtherBits)
{
    AccessBitmaps bitmaps;
    SetAccessBit(1000, bitmaps);
    SetAccessBit(1001, bitmaps);
    // Setting is an OR: 0x80 | 0x40 = 0xC0, and setting 1000 again changes nothing.
    SetAccessBit(1000, bitmaps);
    EXPECT_EQ(bitmaps.TalvoAccess[0], 0xC0);
}

TEST(AccessBits, NumberOutsideTheBitmapsIsAnError)
{
    AccessBitmaps bitmaps;
    // 64999 lands in byte 7999, the last one, so 65000 is past the platform bitmap; -1 is below
    // both.
    for (const std::int32_t action : {-1, 65000, 1 << 30}) EXPECT_THROW(SetAccessBit(action, bitmaps), ERangeError) << action;
    AccessBitmap shortCustom(2, 0), talvo(TalvoAccessSize, 0);
    // With explicit bitmaps the custom one's real size is checked: action 999 needs byte 124,
    // which a two-byte bitmap lacks.
    EXPECT_THROW(SetAccessBit(999, shortCustom, talvo), ERangeError);
}

TEST(AccessBits, BitmapsTravelAsZeroBasedByteArrays)
{
    AccessBitmaps bitmaps;
    SetAccessBit(1000, bitmaps);
    const Variant v = BitmapToVariant(bitmaps.TalvoAccess);
    EXPECT_EQ(v.type(), VT_ARRAY | VT_UI1);
    EXPECT_EQ(v.array().lowBound(1), 0);
    // Bounds 0 to 7999 give the full 8000 bytes.
    EXPECT_EQ(v.array().highBound(1), 7999);
    EXPECT_EQ(VariantToBitmap(v), bitmaps.TalvoAccess);
    // A variant that is no array gives an empty bitmap rather than an error.
    EXPECT_TRUE(VariantToBitmap(Variant("texto")).empty());
}

class RoleMerge : public ::testing::Test {
protected:
    // The other two limits are derived from records (times 2, halved), so one expected number
    // checks all three.
    TTD_Rol& Role(const char* name, std::int32_t records, std::vector<std::int32_t> actions = {}, bool total = false,
                  bool finder = false)
    {
        TTD_Rol& role = roles.Add();
        role.NombreRol = name;
        role.CantRegistroBuscar = records;
        role.CantRegistroMultidimensional = records * 2;
        role.TamanioReporte = records / 2;
        role.AccesoTotal = total;
        role.BuscarMaximo = finder;
        for (const std::int32_t action : actions) SetAccessBit(action, role.Access);
        return role;
    }
    TTD_Roles roles;
};

// Each limit takes a role's value while the running one is not 0 and smaller: a 0 once taken stays,
// otherwise the largest wins; names of no role leave -1.
TEST_F(RoleMerge, LimitsKeepAZeroAndOtherwiseTheLargest)
{
    Role("Cero", 0);
    Role("Quinientos", 500);
    Role("Cien", 100);
    struct Case { const char* names; std::int32_t records; };
    // Traced: "Cero\nQuinientos" takes 0 from -1 and then keeps it; "Quinientos\nCero" takes 500
    // and 0 is not larger; "\r\n" separates names too, and "cien" matches "Cien", so names ignore
    // case.
    for (const Case c : std::vector<Case>{{"Cero\nQuinientos", 0}, {"Quinientos\nCero", 500},
                                          {"Cien\nQuinientos", 500}, {"Quinientos\r\nCien", 500},
                                          {"Nadie\notro", -1}, {"", -1}, {"cien", 100}}) {
        const MergedRoles merged = roles.MergeRoles(c.names);
        EXPECT_EQ(merged.CantRegistroBuscar, c.records) << c.names;
        // No matching role leaves -1 in every limit.
        EXPECT_EQ(merged.CantRegistroMultidimensional, c.records < 0 ? -1 : c.records * 2) << c.names;
        EXPECT_EQ(merged.TamanioReporte, c.records < 0 ? -1 : c.records / 2) << c.names;
    }
}

TEST_F(RoleMerge, SwitchesAndBitmapsAreOred)
{
    Role("Ventas", 10, {1000, 5}, false, true);
    Role("Compras", 10, {1001, 999});
    Role("Dueño", 10, {}, true);
    const MergedRoles merged = roles.MergeRoles("VENTAS\ncompras");
    EXPECT_FALSE(merged.TotalAccess);
    EXPECT_TRUE(merged.BuscarMaximo);
    // Actions 1000 and 1001 from different roles combine to 0x80 | 0x40.
    EXPECT_EQ(merged.Access.TalvoAccess[0], 0xC0);
    // Action 5 is byte 0, bit 5 from the top: 0x80 >> 5 = 0x04.
    EXPECT_EQ(merged.Access.CustomAccess[0], 0x04);
    EXPECT_EQ(merged.Access.CustomAccess[124], 0x01);
    // One role with AccesoTotal is enough for the merged switch.
    EXPECT_TRUE(roles.MergeRoles("Compras\nDUEÑO").TotalAccess);

    // An unknown name still yields full-size zeroed bitmaps.
    const MergedRoles none = roles.MergeRoles("Nadie");
    EXPECT_FALSE(none.TotalAccess || none.BuscarMaximo);
    EXPECT_EQ(none.Access.TalvoAccess, AccessBitmap(TalvoAccessSize, 0));
    EXPECT_EQ(none.Access.CustomAccess, AccessBitmap(CustomAccessSize, 0));
}

} // namespace
} // namespace kv::system
