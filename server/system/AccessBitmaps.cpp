/*
 * An action number is mapped to a bitmap, a byte and a bit mask, and that bit is then set or
 * tested. The test runs either on the in-memory vectors or on the variant arrays a session holds.
 * Bitmaps are also converted to and from variant byte arrays. PlaceOf does the split for every
 * path. The setter reports a bad number as a range error, while both readers report it as the
 * variant library's index error. LowByteOf lets the variant reader and the converter accept an
 * element of any integer type.
 */
#include "server/system/AccessBitmaps.h"

#include "runtime/core/Exceptions.h"
#include "runtime/variant/VariantAccess.h"

#include <optional>
#include <string>

namespace kv::system {

namespace {

// The byte and bit mask of an action in the bitmap it falls in.
struct BitPlace {
    bool talvo;
    std::size_t byte;
    std::uint8_t mask;
};

// False for a negative number, which no bitmap holds.
bool PlaceOf(std::int32_t action, BitPlace& place)
{
    if (action < 0) return false;
    const bool talvo = action >= FirstTalvoAction;
    const auto k = static_cast<std::size_t>(talvo ? action - FirstTalvoAction : action);
    // For example, action 1010 gives k = 10, so byte 1 of TalvoAccess with mask 0x80 >> 2 = 0x20.
    // Action 7 gives byte 0 of CustomAccess with mask 0x01.
    place = {talvo, k / 8, static_cast<std::uint8_t>(0x80u >> (k % 8))};
    return true;
}

BitPlace PlaceOrIndexError(std::int32_t action)
{
    BitPlace place{};
    if (!PlaceOf(action, place)) detail::throwBadIndex();
    return place;
}

// The low 8 bits of an element that holds an integer of any kind (through a variant or a
// reference); nothing for any other element.
std::optional<std::uint8_t> LowByteOf(const Variant& element)
{
    const Variant& v = element.deref();
    switch (v.type()) {
    case VT_I1:
    case VT_I2:
    case VT_I4:
    case VT_INT:
    // The cast keeps only the low 8 bits. For example, 300 gives 44 and -1 gives 255.
    case VT_I8: return static_cast<std::uint8_t>(v.toInt64());
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_UINT:
    case VT_UI8: return static_cast<std::uint8_t>(v.toUInt64());
    default: return std::nullopt;
    }
}

} // namespace

void AccessBitmaps::Merge(const AccessBitmaps& other)
{
    // Only the bytes both bitmaps share are ORed. If the lengths differ, the bytes past the
    // shorter one keep their value.
    for (std::size_t i = 0; i < TalvoAccess.size() && i < other.TalvoAccess.size(); ++i)
        TalvoAccess[i] |= other.TalvoAccess[i];
    for (std::size_t i = 0; i < CustomAccess.size() && i < other.CustomAccess.size(); ++i)
        CustomAccess[i] |= other.CustomAccess[i];
}

void SetAccessBit(std::int32_t action, AccessBitmap& custom, AccessBitmap& talvo)
{
    BitPlace place{};
    // PlaceOf accepts any non-negative number, so the upper limit is checked here. A number that
    // passes can still land past the end of a bitmap shorter than its default size, which the next
    // check catches.
    if (action > LastAction || !PlaceOf(action, place))
        throw ERangeError("Número de acción fuera de rango: " + std::to_string(action));
    AccessBitmap& bitmap = place.talvo ? talvo : custom;
    if (place.byte >= bitmap.size())
        throw ERangeError("Número de acción fuera del mapa de permisos: " + std::to_string(action));
    bitmap[place.byte] |= place.mask;
}

bool HasAccessBit(std::int32_t action, const AccessBitmaps& bitmaps)
{
    const BitPlace place = PlaceOrIndexError(action);
    const AccessBitmap& bitmap = place.talvo ? bitmaps.TalvoAccess : bitmaps.CustomAccess;
    if (place.byte >= bitmap.size()) detail::throwBadIndex();
    return (bitmap[place.byte] & place.mask) != 0;
}

bool HasAccessBit(std::int32_t action, const Variant& talvo, const Variant& custom)
{
    const BitPlace place = PlaceOrIndexError(action);
    const Variant& bitmap = (place.talvo ? talvo : custom).deref();
    if (!bitmap.isArray()) detail::throwNotAnArray();
    // The array's own bounds decide: an element past its end raises the index error.
    const Variant element = bitmap.array().get({static_cast<std::int32_t>(place.byte)});
    const std::optional<std::uint8_t> value = LowByteOf(element);
    if (!value) detail::throwTypeCast(element.deref().type(), VT_UI1);
    return (*value & place.mask) != 0;
}

Variant BitmapToVariant(const AccessBitmap& bitmap)
{
    return Variant::bytes(std::string_view(reinterpret_cast<const char*>(bitmap.data()), bitmap.size()));
}

AccessBitmap VariantToBitmap(const Variant& array)
{
    const Variant& value = array.deref();
    if (!value.isArray() || value.array().dimCount() != 1) return {};
    const SafeArray& elements = value.array();
    // A byte array is copied whole, without going through each element.
    if (elements.elementType() == VT_UI1) {
        const auto raw = elements.bytes();
        return AccessBitmap(raw.begin(), raw.end());
    }
    AccessBitmap bitmap;
    bitmap.reserve(elements.elementCount());
    for (std::size_t i = 0; i < elements.elementCount(); ++i) {
        const std::optional<std::uint8_t> byte = LowByteOf(elements.getFlat(i));
        // A single element that is not an integer discards everything read so far.
        if (!byte) return {};
        bitmap.push_back(*byte);
    }
    return bitmap;
}

} // namespace kv::system
