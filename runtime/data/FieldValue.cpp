#include "runtime/data/FieldValue.h"

#include "runtime/data/Recordset.h"
#include "runtime/data/RecordsetErrors.h"

#include <cctype>

namespace kv::data_detail {

namespace {

bool nullable(const FieldDef& def)
{
    return (def.attributes & (adFldIsNullable | adFldMayBeNull)) != 0;
}

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper case from the braced or bare form.
Variant normalizedGuid(const std::string& text)
{
    std::string_view s = text;
    if (s.size() == 38 && s.front() == '{' && s.back() == '}') s = s.substr(1, 36);
    if (s.size() != 36) recordset_errors::errorsOccurred();
    std::string out = "{";
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? c != '-' : !std::isxdigit(static_cast<unsigned char>(c))) recordset_errors::errorsOccurred();
        out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    out += '}';
    return Variant(std::move(out));
}

Variant textValue(const FieldDef& def, const Variant& v)
{
    std::string text = v.type() == VT_BSTR ? v.textValue() : v.changeType(VT_BSTR).textValue();
    if (def.definedSize > 0 && def.type != adBSTR && def.type != adLongVarChar && def.type != adLongVarWChar) {
        const std::size_t length = utf16Length(text);
        if (length > static_cast<std::size_t>(def.definedSize)) recordset_errors::errorsOccurred();
        // Fixed-length text comes back padded with blanks to its defined size.
        if (def.type == adChar || def.type == adWChar) text.append(def.definedSize - length, ' ');
    }
    return Variant(std::move(text));
}

Variant binaryValue(const FieldDef& def, const Variant& v)
{
    if (v.type() != (VT_ARRAY | VT_UI1) || v.array().dimCount() != 1) recordset_errors::errorsOccurred();
    if (def.definedSize > 0 && def.type != adLongVarBinary &&
        v.array().elementCount() > static_cast<std::size_t>(def.definedSize))
        recordset_errors::errorsOccurred();
    return v;
}

std::size_t digitCount(const Decimal& d)
{
    std::size_t n = 0;
    for (char c : d.toString()) n += (c >= '0' && c <= '9');
    return n;
}

Variant decimalValue(const FieldDef& def, const Variant& v, bool loading)
{
    Decimal d = v.type() == VT_DECIMAL ? v.toDecimal() : v.changeType(VT_DECIMAL).toDecimal();
    if (def.precision > 0) {
        if (d.scale() != def.numericScale && def.numericScale <= Decimal::MaxScale) d = d.rescaled(def.numericScale);
        if (!loading && digitCount(d) > def.precision) recordset_errors::errorsOccurred();
    }
    return Variant(d);
}

Variant objectValue(const FieldDef& def, const Variant& v)
{
    if (!v.isObject()) recordset_errors::errorsOccurred();
    if (def.type == adChapter && v.toObject() && !v.objectAs<Recordset>()) recordset_errors::errorsOccurred();
    return def.type == adIUnknown ? Variant::unknown(v.toObject()) : Variant::dispatch(v.toObject());
}

} // namespace

std::size_t utf16Length(std::string_view utf8) noexcept
{
    std::size_t n = 0;
    for (unsigned char c : utf8) {
        if ((c & 0xC0) != 0x80) ++n;       // a lead byte starts a code point
        if ((c & 0xF8) == 0xF0) ++n;       // four-byte sequences need a surrogate pair
    }
    return n;
}

Variant toFieldValue(const FieldDef& def, const Variant& value, bool loading)
{
    const Variant& v = value.deref();
    if (def.type == adVariant || def.type == adPropVariant) return v;
    const DataTypeInfo* info = dataTypeInfo(def.type);
    if (!info) recordset_errors::errorsOccurred();
    if (v.type() == VT_NULL || (v.type() == VT_EMPTY && (nullable(def) || loading))) {
        if (loading || nullable(def)) return Variant::null();
        recordset_errors::errorsOccurred();
    }
    try {
        if (info->isText) return textValue(def, v.isEmpty() ? Variant("") : v);
        if (def.type == adGUID) return normalizedGuid(v.changeType(VT_BSTR).textValue());
        if (info->isBinary) return binaryValue(def, v.isEmpty() ? Variant::bytes({}) : v);
        if (info->varType == VT_DECIMAL) return decimalValue(def, v, loading);
        if (info->varType == VT_DISPATCH || info->varType == VT_UNKNOWN) {
            if (v.isEmpty()) return Variant();
            return objectValue(def, v);
        }
        if (v.type() == info->varType) return v;
        return v.changeType(info->varType);
    } catch (const EVariantError&) {
        recordset_errors::errorsOccurred();
    } catch (const EConvertError&) {
        recordset_errors::errorsOccurred();
    }
}

std::int32_t actualSize(const FieldDef& def, const Variant& value)
{
    const Variant& v = value.deref();
    if (v.isNull() || v.isEmpty()) return 0;
    if (v.type() == VT_BSTR) return static_cast<std::int32_t>(utf16Length(v.textValue()));
    if (v.type() == (VT_ARRAY | VT_UI1)) return static_cast<std::int32_t>(v.array().elementCount());
    const DataTypeInfo* info = dataTypeInfo(def.type);
    return info ? info->fixedSize : 0;
}

} // namespace kv::data_detail
