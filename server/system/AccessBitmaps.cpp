#include "server/system/AccessBitmaps.h"

#include "runtime/core/Exceptions.h"

#include <string>

namespace kv::system {

namespace {

// The byte and bit mask of an action in the bitmap it falls in.
struct BitPlace {
    bool talvo;
    std::size_t byte;
    std::uint8_t mask;
};

bool PlaceOf(std::int32_t action, BitPlace& place)
{
    if (action < 0 || action > LastAction) return false;
    const bool talvo = action >= FirstTalvoAction;
    const auto k = static_cast<std::size_t>(talvo ? action - FirstTalvoAction : action);
    place = {talvo, k / 8, static_cast<std::uint8_t>(0x80u >> (k % 8))};
    return true;
}

} // namespace

void AccessBitmaps::Merge(const AccessBitmaps& other)
{
    for (std::size_t i = 0; i < TalvoAccess.size() && i < other.TalvoAccess.size(); ++i)
        TalvoAccess[i] |= other.TalvoAccess[i];
    for (std::size_t i = 0; i < CustomAccess.size() && i < other.CustomAccess.size(); ++i)
        CustomAccess[i] |= other.CustomAccess[i];
}

void SetAccessBit(std::int32_t action, AccessBitmap& custom, AccessBitmap& talvo)
{
    BitPlace place{};
    if (!PlaceOf(action, place))
        throw ERangeError("Número de acción fuera de rango: " + std::to_string(action));
    AccessBitmap& bitmap = place.talvo ? talvo : custom;
    if (place.byte >= bitmap.size())
        throw ERangeError("Número de acción fuera del mapa de permisos: " + std::to_string(action));
    bitmap[place.byte] |= place.mask;
}

bool HasAccessBit(std::int32_t action, const AccessBitmaps& bitmaps)
{
    BitPlace place{};
    if (!PlaceOf(action, place)) return false;
    const AccessBitmap& bitmap = place.talvo ? bitmaps.TalvoAccess : bitmaps.CustomAccess;
    return place.byte < bitmap.size() && (bitmap[place.byte] & place.mask) != 0;
}

Variant BitmapToVariant(const AccessBitmap& bitmap)
{
    return Variant::bytes(std::string_view(reinterpret_cast<const char*>(bitmap.data()), bitmap.size()));
}

AccessBitmap VariantToBitmap(const Variant& bytes)
{
    const Variant& value = bytes.deref();
    if (!VarIsArray(value) || value.array().elementType() != VT_UI1) return {};
    const auto raw = value.array().bytes();
    return AccessBitmap(raw.begin(), raw.end());
}

} // namespace kv::system
