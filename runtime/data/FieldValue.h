#pragma once
// Values as a field holds them: a value assigned to a field is converted to the field's type with
// the variant conversions; text longer than the defined size, Null in a field that takes none and
// values of the wrong kind raise DB_E_ERRORSOCCURRED, as ADO's client cursor does.

#include "runtime/data/Field.h"
#include "runtime/variant/Variant.h"
#include "runtime/variant/VariantAccess.h"

#include <cstddef>

namespace kv::data_detail {

// `loading`: the value comes from a data source, which is trusted about Null.
Variant toFieldValue(const FieldDef& def, const Variant& value, bool loading);
// The same, in place: a value that already fits is left untouched (no copy).
void toFieldValueInPlace(const FieldDef& def, Variant& value, bool loading);
// What a loaded value needs, at most, to be taken as it stands for a field: the checks of
// toFieldValue that answer "unchanged" without looking further. Values these do not settle go
// through toFieldValueInPlace.
struct LoadFit {
    bool anyValue = false;                 // adVariant: every value but a by-ref
    VarTypeCode exactType = 0xFFFF;        // a scalar of this type fits unchanged
    std::size_t textBytes = 0;             // VT_BSTR of at most this many bytes fits (0: ask)
};
LoadFit loadFitOf(const FieldDef& def);
inline bool fitsAsLoaded(const LoadFit& fit, const Variant& v)
{
    const VarTypeCode vt = v.type();
    if (vt == VT_NULL) return true;   // a data source is trusted about Null
    if (vt == fit.exactType) return true;
    if (fit.anyValue) return (vt & VT_BYREF) == 0;
    return vt == VT_BSTR && fit.textBytes > 0 && textView(v).size() <= fit.textBytes;
}

std::int32_t actualSize(const FieldDef& def, const Variant& value);
// Length of UTF-8 text in UTF-16 code units (the unit of ADO's sizes).
std::size_t utf16Length(std::string_view utf8) noexcept;

} // namespace kv::data_detail
