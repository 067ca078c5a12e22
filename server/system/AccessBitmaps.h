#pragma once
// The permission bitmaps of a role, a session or an administrator. An action number n of 1000 or
// more is bit n - 1000 of TalvoAccess (8000 bytes: actions 1000 to 64999); a smaller one is bit n of
// CustomAccess (125 bytes: actions 0 to 999). Bit k lies in byte k div 8 with the value
// 2 ^ (7 - k mod 8), so the first action of a byte is its highest bit. They travel as variant byte
// arrays (VT_ARRAY | VT_UI1, indices from 0); read back, an array of any integer type counts the
// same, and an action past the end of its bitmap is the variant library's index error
// (EVariantBadIndexError "Variant or safe array index out of bounds"), never a plain "no".

#include "runtime/variant/Variant.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kv::system {

inline constexpr std::size_t TalvoAccessSize = 8000;
inline constexpr std::size_t CustomAccessSize = 125;
inline constexpr std::int32_t FirstTalvoAction = 1000;
inline constexpr std::int32_t LastAction = 64999;

using AccessBitmap = std::vector<std::uint8_t>;

// The two bitmaps, all bytes 0 to start with.
struct AccessBitmaps {
    AccessBitmap TalvoAccess = AccessBitmap(TalvoAccessSize, 0);
    AccessBitmap CustomAccess = AccessBitmap(CustomAccessSize, 0);

    // ORs every byte of `other` into these.
    void Merge(const AccessBitmaps& other);
};

// Sets the action's bit by OR. ERangeError for a number outside 0 to 64999, or when the bitmap it
// falls in is too short.
void SetAccessBit(std::int32_t action, AccessBitmap& custom, AccessBitmap& talvo);
inline void SetAccessBit(std::int32_t action, AccessBitmaps& bitmaps)
{
    SetAccessBit(action, bitmaps.CustomAccess, bitmaps.TalvoAccess);
}

// True when the action's bit is set. EVariantBadIndexError for a negative number or one past the
// end of the bitmap it falls in.
bool HasAccessBit(std::int32_t action, const AccessBitmaps& bitmaps);
// The same on the bitmaps as a session holds them. EVariantNotAnArrayError when the bitmap the
// action falls in is no array, EVariantTypeCastError when the element read holds no integer.
bool HasAccessBit(std::int32_t action, const Variant& talvo, const Variant& custom);

// The bitmap as a variant byte array.
Variant BitmapToVariant(const AccessBitmap& bitmap);
// And back: a one-dimensional array of integers of any type (bytes, shorts, longs, 64-bit, the
// unsigned kinds, variants holding integers), element by element from its lowest index. Each
// element gives its low 8 bits, the only ones an action's bit can be. Anything else (no array,
// several dimensions, an element that is no integer) gives an empty bitmap.
AccessBitmap VariantToBitmap(const Variant& array);

} // namespace kv::system
