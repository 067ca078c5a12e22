/*
 * Converts a value that is being assigned to a field, or loaded into one, into the form that the
 * field's definition demands. When the value does not fit, it raises DB_E_ERRORSOCCURRED through
 * recordset_errors::errorsOccurred. toFieldValue is the full path: it dispatches on the field's
 * DataTypeInfo to the text, GUID, binary, decimal and object helpers, or falls back to a plain
 * variant conversion. It maps variant conversion failures to that same error. toFieldValueInPlace
 * and loadFitOf settle the common already-fitting cases before that path, so they must agree with
 * toFieldValue about which values stay unchanged. All sizes are counted in UTF-16 units of the
 * UTF-8 text.
 */
#include "runtime/data/FieldValue.h"

#include "runtime/data/Recordset.h"
#include "runtime/data/RecordsetErrors.h"
#include "runtime/variant/VariantAccess.h"

#include <cctype>

namespace kv::data_detail {

namespace {

// Either attribute bit lets the field take Null.
bool nullable(const FieldDef& def)
{
    return (def.attributes & (adFldIsNullable | adFldMayBeNull)) != 0;
}

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper case from the braced or bare form.
Variant normalizedGuid(std::string_view text)
{
    std::string_view s = text;
    // A braced form of 38 characters is cut down to its 36-character core. Any other length that
    // is not 36 raises the error.
    if (s.size() == 38 && s.front() == '{' && s.back() == '}') s = s.substr(1, 36);
    if (s.size() != 36) recordset_errors::errorsOccurred();
    std::string out = "{";
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        // In the 36-character core, positions 8, 13, 18 and 23 must be dashes and every other
        // character must be a hex digit. The result is the same text upper-cased inside braces.
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? c != '-' : !std::isxdigit(static_cast<unsigned char>(c))) recordset_errors::errorsOccurred();
        out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    out += '}';
    return Variant(std::move(out));
}

bool sizeLimited(const FieldDef& def)
{
    // adBSTR and the long text types are never checked against definedSize. A definedSize of 0
    // means no limit.
    return def.definedSize > 0 && def.type != adBSTR && def.type != adLongVarChar && def.type != adLongVarWChar;
}

bool fixedLength(const FieldDef& def) { return def.type == adChar || def.type == adWChar; }

// Text that already fits the field as it stands: the same variant serves (the text is shared).
bool textFits(const FieldDef& def, const Variant& v)
{
    // Only a VT_BSTR can be kept as it is. Text that is too long raises the error even here. For
    // adChar or adWChar, text shorter than definedSize returns false so that textValue pads it.
    // For example, "abc" in an adChar of size 5 gets two blanks appended.
    if (v.type() != VT_BSTR) return false;
    if (!sizeLimited(def)) return true;
    const std::string_view text = textView(v);
    // A UTF-8 text never has more UTF-16 units than bytes: a short one needs no counting.
    if (!fixedLength(def) && text.size() <= static_cast<std::size_t>(def.definedSize)) return true;
    const std::size_t length = utf16Length(text);
    if (length > static_cast<std::size_t>(def.definedSize)) recordset_errors::errorsOccurred();
    return !fixedLength(def) || length == static_cast<std::size_t>(def.definedSize);
}

Variant textValue(const FieldDef& def, const Variant& v)
{
    if (textFits(def, v)) return v;
    // A value that is not text is first converted with changeType, so an integer 42 becomes "42"
    // and is then measured like any other text.
    const Variant asText = v.type() == VT_BSTR ? v : v.changeType(VT_BSTR);
    std::string text(textView(asText));
    if (sizeLimited(def)) {
        const std::size_t length = utf16Length(text);
        if (length > static_cast<std::size_t>(def.definedSize)) recordset_errors::errorsOccurred();
        // Fixed-length text comes back padded with blanks to its defined size.
        if (fixedLength(def)) text.append(def.definedSize - length, ' ');
    }
    return Variant(std::move(text));
}

Variant binaryValue(const FieldDef& def, const Variant& v)
{
    // Only a one-dimensional byte array is accepted. Its element count is limited by definedSize,
    // except for adLongVarBinary or when definedSize is 0.
    if (v.type() != (VT_ARRAY | VT_UI1) || v.array().dimCount() != 1) recordset_errors::errorsOccurred();
    if (def.definedSize > 0 && def.type != adLongVarBinary &&
        v.array().elementCount() > static_cast<std::size_t>(def.definedSize))
        recordset_errors::errorsOccurred();
    return v;
}

std::size_t digitCount(const Decimal& d)
{
    std::size_t n = 0;
    // Counts every digit character of the decimal's text form, including the digits after the
    // point; a text of 12.50 counts 4.
    for (char c : d.toString()) n += (c >= '0' && c <= '9');
    return n;
}

Variant decimalValue(const FieldDef& def, const Variant& v, bool loading)
{
    Decimal d = v.type() == VT_DECIMAL ? v.toDecimal() : v.changeType(VT_DECIMAL).toDecimal();
    if (def.precision > 0) {
        // The value is rescaled to the field's scale before the digits are counted. With precision
        // 4 and scale 2, a value of 123.456 becomes a two-place number with 5 digits and raises
        // the error on assignment. When loading, it is kept after rescaling.
        if (d.scale() != def.numericScale && def.numericScale <= Decimal::MaxScale) d = d.rescaled(def.numericScale);
        if (!loading && digitCount(d) > def.precision) recordset_errors::errorsOccurred();
    }
    return Variant(d);
}

Variant objectValue(const FieldDef& def, const Variant& v)
{
    if (!v.isObject()) recordset_errors::errorsOccurred();
    // An adChapter field takes only a Recordset object, or a null object. The result is wrapped as
    // IUnknown or IDispatch according to the field's type, not the incoming variant's.
    if (def.type == adChapter && v.toObject() && !v.objectAs<Recordset>()) recordset_errors::errorsOccurred();
    return def.type == adIUnknown ? Variant::unknown(v.toObject()) : Variant::dispatch(v.toObject());
}

} // namespace

std::size_t utf16Length(std::string_view utf8) noexcept
{
    std::size_t n = 0;
    for (unsigned char c : utf8) {
        // For example, "é" is two bytes and counts 1. A four-byte character has a lead byte of the
        // form 11110xxx and counts 2.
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
    // VT_NULL, or Empty going into a nullable field or while loading, becomes Null. Null going
    // into a field that is not nullable raises the error. Empty going into such a field falls
    // through: text becomes "", binary becomes an empty array, an object becomes Empty, and any
    // other type is converted.
    if (v.type() == VT_NULL || (v.type() == VT_EMPTY && (nullable(def) || loading))) {
        if (loading || nullable(def)) return Variant::null();
        recordset_errors::errorsOccurred();
    }
    // Exceptions raised by conversions inside the helpers surface as the same DB_E_ERRORSOCCURRED.
    try {
        if (info->isText) return textValue(def, v.isEmpty() ? Variant("") : v);
        if (def.type == adGUID) return normalizedGuid(textView(v.changeType(VT_BSTR)));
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

void toFieldValueInPlace(const FieldDef& def, Variant& value, bool loading)
{
    // The common case first: a value that already has the field's type stays as it is.
    if (!value.isByRef()) {
        // These shortcuts return only where toFieldValue would hand back the value unchanged.
        // By-ref values, Empty, GUIDs, binary values and objects always take the full path. A
        // decimal is kept when the field has no precision, or when it is loaded with the field's
        // scale already.
        const VarTypeCode vt = value.type();
        if (def.type == adVariant || def.type == adPropVariant) return;
        const DataTypeInfo* info = dataTypeInfo(def.type);
        if (info && vt != VT_EMPTY && vt != VT_NULL && def.type != adGUID) {
            if (info->isText) {
                if (textFits(def, value)) return;
            } else if (vt == info->varType && vt != VT_DECIMAL && !info->isBinary && vt != VT_DISPATCH && vt != VT_UNKNOWN) {
                return;
            } else if (vt == VT_DECIMAL && info->varType == VT_DECIMAL &&
                       (def.precision == 0 || (VariantAccess::data(value).dec.scale() == def.numericScale && loading))) {
                return;
            }
        } else if (vt == VT_NULL && loading) {
            // A loaded Null is kept whatever the field's attributes are, just as toFieldValue
            // keeps it.
            return;
        }
    }
    value = toFieldValue(def, value, loading);
}

LoadFit loadFitOf(const FieldDef& def)
{
    // The default LoadFit lets only Null through fitsAsLoaded. This default is what GUIDs and
    // unknown types get.
    LoadFit fit;
    if (def.type == adVariant || def.type == adPropVariant) {
        fit.anyValue = true;
        return fit;
    }
    const DataTypeInfo* info = dataTypeInfo(def.type);
    if (!info || def.type == adGUID) return fit;
    if (info->isText) {
        // UTF-8 never has more UTF-16 units than bytes; fixed-length text is always measured.
        if (!sizeLimited(def)) fit.textBytes = static_cast<std::size_t>(-1);
        else if (!fixedLength(def)) fit.textBytes = static_cast<std::size_t>(def.definedSize);
        return fit;
    }
    const VarTypeCode vt = info->varType;
    // Only scalar types that toFieldValue returns unchanged when the type matches can be accepted
    // by type alone. Decimals, objects, arrays and adVariant are excluded.
    const bool plain = vt != VT_EMPTY && vt != VT_DECIMAL && vt != VT_DISPATCH && vt != VT_UNKNOWN && (vt & VT_ARRAY) == 0;
    if (plain) fit.exactType = vt;
    return fit;
}

std::int32_t actualSize(const FieldDef& def, const Variant& value)
{
    const Variant& v = value.deref();
    // Null and Empty have size 0. Text and byte arrays are measured. Any other value reports its
    // type's natural size, or 0 for an unknown type.
    if (v.isNull() || v.isEmpty()) return 0;
    if (v.type() == VT_BSTR) return static_cast<std::int32_t>(utf16Length(textView(v)));
    if (v.type() == (VT_ARRAY | VT_UI1)) return static_cast<std::int32_t>(v.array().elementCount());
    const DataTypeInfo* info = dataTypeInfo(def.type);
    return info ? info->fixedSize : 0;
}

} // namespace kv::data_detail
