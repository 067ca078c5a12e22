#pragma once
// Values as a field holds them: a value assigned to a field is converted to the field's type with
// the variant conversions; text longer than the defined size, Null in a field that takes none and
// values of the wrong kind raise DB_E_ERRORSOCCURRED, as ADO's client cursor does.

#include "runtime/data/Field.h"
#include "runtime/variant/Variant.h"

namespace kv::data_detail {

// `loading`: the value comes from a data source, which is trusted about Null.
Variant toFieldValue(const FieldDef& def, const Variant& value, bool loading);
std::int32_t actualSize(const FieldDef& def, const Variant& value);
// Length of UTF-8 text in UTF-16 code units (the unit of ADO's sizes).
std::size_t utf16Length(std::string_view utf8) noexcept;

} // namespace kv::data_detail
