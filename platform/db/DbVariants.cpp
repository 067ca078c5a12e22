/*
 * Reads and compares recordset variants without tripping over Empty and Null. The start-up
 * separators come from startupFormatSettings, not from the calling thread's settings.
 * CopyBcdVariant normalises decimals by a text round trip, and VariantsEqual passes both sides
 * through it before choosing how to compare.
 */
#include "platform/db/DbVariants.h"

#include "runtime/core/Exceptions.h"
#include "runtime/delphi/Delphi.h"
#include "runtime/text/Text.h"

namespace kv {

namespace {

// Captures the separators while the program starts, before any thread can change its own.
[[maybe_unused]] const FormatSettings& capturedAtStartup = startupFormatSettings();

// The variant type of a one-byte-element array, the form binary field values take.
constexpr VarTypeCode kByteArray = VT_ARRAY | VT_UI1;

bool byteArraysEqual(const Variant& a, const Variant& b)
{
    const SafeArray& x = a.array();
    const SafeArray& y = b.array();
    // The dimensions and bounds must match before the bytes are compared, so equal bytes under
    // different lower bounds are unequal.
    if (x.dimCount() != y.dimCount() || x.bounds() != y.bounds()) return false;
    return x.byteView() == y.byteView();
}

} // namespace

char StartupDecimalSeparator()
{
    return startupFormatSettings().decimalSeparator;
}

char StartupThousandSeparator()
{
    return startupFormatSettings().thousandSeparator;
}

std::int32_t VarToInt(const Variant& v)
{
    return VarIsEmptyOrNull(v) ? 0 : v.toInt32();
}

std::u16string VarToWide(const Variant& v)
{
    // The text of a variant is UTF-8 already, the process's 8-bit code page, so nothing is lost.
    return text::utf8ToUtf16(VarToStr(v));
}

Variant CopyBcdVariant(const Variant& v)
{
    // Only a decimal held directly is rewritten; a decimal by reference and every other type come
    // back unchanged.
    if (v.type() != VT_DECIMAL) return v;
    const char separator = StartupDecimalSeparator();
    const std::string text = v.toDecimal().toString(separator);
    const auto parsed = Decimal::tryParse(text, separator);
    // A decimal whose own text does not parse back with the start-up separator raises
    // EConvertError rather than giving a different value.
    if (!parsed) throw EConvertError("'" + text + "' is not a valid BCD value");
    return Variant(*parsed);
}

bool VariantsEqual(const Variant& a, const Variant& b)
{
    const Variant x = CopyBcdVariant(a);
    const Variant y = CopyBcdVariant(b);
    // Empty is tested before Null, so Empty against Null is unequal.
    if (VarIsEmpty(x) || VarIsEmpty(y)) return VarIsEmpty(x) && VarIsEmpty(y);
    if (VarIsNull(x) || VarIsNull(y)) return VarIsNull(x) && VarIsNull(y);
    // The types are taken through deref, so a byte array held by reference is compared byte by
    // byte as well.
    if (x.deref().type() == kByteArray && y.deref().type() == kByteArray) return byteArraysEqual(x, y);
    return x == y;
}

} // namespace kv
