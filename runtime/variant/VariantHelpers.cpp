// The Delphi-style helper functions on variants.
#include "runtime/variant/Variant.h"

#include "runtime/variant/VariantAccess.h"

#include <cstdio>
#include <ostream>

namespace kv {

bool VarIsEmpty(const Variant& v) noexcept
{
    return v.isEmpty();
}

bool VarIsNull(const Variant& v) noexcept
{
    return v.isNull();
}

bool VarIsEmptyOrNull(const Variant& v) noexcept
{
    return v.isEmpty() || v.isNull();
}

bool VarIsClear(const Variant& v) noexcept
{
    const Variant& t = v.deref();
    if (t.type() == VT_EMPTY) return true;
    return t.isObject() && VariantAccess::data(t).object == nullptr;
}

bool VarIsArray(const Variant& v) noexcept
{
    return v.isArray();
}

bool VarIsOrdinal(const Variant& v) noexcept
{
    switch (v.deref().type()) {
    case VT_I1: case VT_UI1: case VT_I2: case VT_UI2: case VT_I4: case VT_UI4:
    case VT_I8: case VT_UI8: case VT_INT: case VT_UINT: case VT_BOOL:
        return true;
    default:
        return false;
    }
}

bool VarIsFloat(const Variant& v) noexcept
{
    const VarTypeCode t = v.deref().type();
    return t == VT_R4 || t == VT_R8 || t == VT_CY || t == VT_DECIMAL;
}

bool VarIsNumeric(const Variant& v) noexcept
{
    return VarIsOrdinal(v) || VarIsFloat(v);
}

bool VarIsStr(const Variant& v) noexcept
{
    return v.deref().type() == VT_BSTR;
}

std::string VarToStr(const Variant& v)
{
    return VarToStrDef(v, "");
}

std::string VarToStrDef(const Variant& v, std::string_view def)
{
    if (v.isNull()) return std::string(def);
    return v.toString();
}

Variant VarArrayCreate(std::initializer_list<std::int32_t> bounds, VarTypeCode elementType)
{
    return VarArrayCreate(std::span(bounds.begin(), bounds.size()), elementType);
}

Variant VarArrayCreate(std::span<const std::int32_t> bounds, VarTypeCode elementType)
{
    if (bounds.empty() || bounds.size() % 2 != 0) detail::throwArrayCreate();
    std::vector<ArrayBound> dims;
    for (std::size_t i = 0; i < bounds.size(); i += 2) dims.push_back(ArrayBound{bounds[i], bounds[i + 1]});
    return Variant(SafeArray(elementType, std::move(dims)));
}

Variant VarArrayOf(std::initializer_list<Variant> values)
{
    return VarArrayOf(std::span(values.begin(), values.size()));
}

Variant VarArrayOf(std::span<const Variant> values)
{
    SafeArray array(VT_VARIANT, {ArrayBound{0, static_cast<std::int32_t>(values.size()) - 1}});
    for (std::size_t i = 0; i < values.size(); ++i) array.putFlat(i, values[i]);
    return Variant(std::move(array));
}

int VarArrayDimCount(const Variant& v)
{
    return v.isArray() ? v.array().dimCount() : 0;
}

std::int32_t VarArrayLowBound(const Variant& v, int dim)
{
    return v.array().lowBound(dim);
}

std::int32_t VarArrayHighBound(const Variant& v, int dim)
{
    return v.array().highBound(dim);
}

void VarArrayRedim(Variant& v, std::int32_t newHigh)
{
    v.array().redim(newHigh);
}

Variant VarArrayGet(const Variant& v, std::initializer_list<std::int32_t> indices)
{
    return v.array().get(indices);
}

void VarArrayPut(Variant& v, const Variant& value, std::initializer_list<std::int32_t> indices)
{
    v.array().put(indices, value);
}

std::string VarDescribe(const Variant& v)
{
    const VarTypeCode t = v.type();
    if (t & VT_BYREF) return VarTypeAsText(t) + " -> " + VarDescribe(v.deref());
    if (t == VT_EMPTY || t == VT_NULL) return VarTypeAsText(t);
    if (t & VT_ARRAY) {
        std::string text = VarTypeAsText(t) + " [";
        const SafeArray& a = v.array();
        for (int d = 1; d <= a.dimCount(); ++d)
            text += (d > 1 ? ", " : "") + std::to_string(a.lowBound(d)) + ".." + std::to_string(a.highBound(d));
        return text + "]";
    }
    if (v.isObject()) {
        const ObjectRef& object = VariantAccess::data(v).object;
        return VarTypeAsText(t) + " " + (object ? object->className() : std::string("nil"));
    }
    if (t == VT_ERROR) {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "%08X", static_cast<unsigned>(VariantAccess::data(v).scode));
        return VarTypeAsText(t) + " $" + buffer;
    }
    if (t == VT_BSTR) return VarTypeAsText(t) + " '" + std::string(VariantAccess::text(v)) + "'";
    return VarTypeAsText(t) + " " + v.toString();
}

std::ostream& operator<<(std::ostream& os, const Variant& v)
{
    return os << VarDescribe(v);
}

} // namespace kv
