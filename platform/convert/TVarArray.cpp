/*
 * Wraps one variant and provides the [column, row] element access, the string-list conversions and
 * the sized creation the converters use. Element access goes through deref, so a variant that
 * refers to an array is read and written through that reference.
 */
#include "platform/convert/TVarArray.h"

#include "runtime/core/Exceptions.h"
#include "runtime/variant/VariantErrors.h"

namespace kv {

TVarArray TVarArray::WithBounds(std::span<const std::int32_t> bounds)
{
    // An empty or odd count of bounds gives Empty, as does any pair whose high bound is below its
    // low bound: {0, 3, 0, -1} is Empty.
    if (bounds.empty() || bounds.size() % 2 != 0) return TVarArray();
    for (std::size_t i = 0; i < bounds.size(); i += 2)
        if (bounds[i + 1] < bounds[i]) return TVarArray();
    return TVarArray(VarArrayCreate(bounds, VT_VARIANT));
}

TVarArray TVarArray::FromStrings(const std::vector<std::string>& lines)
{
    // No lines give Null rather than an empty array.
    if (lines.empty()) return TVarArray(Variant::null());
    SafeArray array(VT_VARIANT, {ArrayBound{0, static_cast<std::int32_t>(lines.size()) - 1}});
    for (std::size_t i = 0; i < lines.size(); ++i) array.putFlat(i, Variant(lines[i]));
    return TVarArray(Variant(std::move(array)));
}

std::shared_ptr<StringList> TVarArray::ToStrings() const
{
    const Variant& v = value_.deref();
    if (!v.isArray() || v.array().dimCount() != 1) return nullptr;
    auto list = std::make_shared<StringList>();
    const SafeArray& array = v.array();
    list->Lines.reserve(array.elementCount());
    // Elements are read in flat order, and each is turned into text by VarToStr.
    for (std::size_t i = 0; i < array.elementCount(); ++i) list->Lines.push_back(VarToStr(array.getFlat(i)));
    return list;
}

Variant TVarArray::Get(std::int32_t column, std::int32_t row) const
{
    const Variant& v = value_.deref();
    if (!v.isArray()) return Variant();
    return v.array().get({column, row});
}

void TVarArray::Put(std::int32_t column, std::int32_t row, Variant value)
{
    Variant& v = value_.deref();
    if (!v.isArray()) throw EVariantNotAnArrayError("Variant is not an array");
    SafeArray& array = v.array();
    // An array of variants takes the value by move; other element types convert it through put.
    if (array.elementType() == VT_VARIANT) array.at({column, row}) = std::move(value);
    else array.put({column, row}, value);
}

int TVarArray::DimCount() const noexcept
{
    const Variant& v = value_.deref();
    return v.isArray() ? v.array().dimCount() : 0;
}

std::int32_t TVarArray::LowBound(int dim) const noexcept
{
    return dim >= 1 && dim <= DimCount() ? value_.deref().array().lowBound(dim) : 0;
}

std::int32_t TVarArray::HighBound(int dim) const noexcept
{
    return dim >= 1 && dim <= DimCount() ? value_.deref().array().highBound(dim) : 0;
}

const Variant& cellOf(const Variant& array, std::int32_t column, std::int32_t row, Variant& scratch)
{
    const Variant& v = array.deref();
    if (!v.isArray()) {
        scratch.clear();
        return scratch;
    }
    const SafeArray& a = v.array();
    // For an array of variants the reference points into the array, so the array must outlive its
    // use; other element types are copied into scratch.
    if (a.elementType() == VT_VARIANT) return a.at({column, row});
    scratch = a.get({column, row});
    return scratch;
}

} // namespace kv
