// VariantChangeType: the OLE conversion rules between variant types.
#include "runtime/variant/Variant.h"

#include "runtime/text/Text.h"
#include "runtime/variant/Rounding.h"
#include "runtime/variant/VariantAccess.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

namespace kv {

namespace {

using Int = __int128;

// The valid range of an OLE date: 1 January 100 to 31 December 9999.
constexpr double MinDate = -657434.0;
// The upper bound is exclusive, so any time on the last valid day still passes the range check in
// dateOf.
constexpr double MaxDateExclusive = 2958466.0;

bool isIntegerType(VarTypeCode t) noexcept
{
    switch (t) {
    case VT_I1: case VT_UI1: case VT_I2: case VT_UI2: case VT_I4: case VT_UI4:
    case VT_I8: case VT_UI8: case VT_INT: case VT_UINT:
        return true;
    default:
        return false;
    }
}

bool isUnsignedType(VarTypeCode t) noexcept
{
    return t == VT_UI1 || t == VT_UI2 || t == VT_UI4 || t == VT_UI8 || t == VT_UINT;
}

// The bounds are held in __int128, so both INT64_MIN and UINT64_MAX fit, and so does range.high +
// 1 as used by toInteger.
struct Range {
    Int low, high;
};

Range rangeOf(VarTypeCode t) noexcept
{
    switch (t) {
    case VT_I1: return {INT8_MIN, INT8_MAX};
    case VT_UI1: return {0, UINT8_MAX};
    case VT_I2: return {INT16_MIN, INT16_MAX};
    case VT_UI2: return {0, UINT16_MAX};
    case VT_I4: case VT_INT: return {INT32_MIN, INT32_MAX};
    case VT_UI4: case VT_UINT: return {0, UINT32_MAX};
    case VT_I8: return {INT64_MIN, INT64_MAX};
    // VT_UI8 lands here, the only integer type not listed above.
    default: return {0, static_cast<Int>(UINT64_MAX)};
    }
}

// Widens any integer storage to Int without loss. Non-integer types give 0, so callers check
// isIntegerType first.
Int integerOf(const Variant& v) noexcept
{
    const auto& d = VariantAccess::data(v);
    switch (v.type()) {
    case VT_I1: return d.i1;
    case VT_UI1: return d.ui1;
    case VT_I2: return d.i2;
    case VT_UI2: return d.ui2;
    case VT_I4: case VT_INT: return d.i4;
    case VT_UI4: case VT_UINT: return d.ui4;
    case VT_I8: return d.i8;
    case VT_UI8: return d.ui8;
    default: return 0;
    }
}

// Plain casts that truncate; callers range-check the value through toInteger before calling.
Variant makeInteger(VarTypeCode t, Int value) noexcept
{
    Variant v = VariantAccess::scalar(t);
    auto& d = VariantAccess::data(v);
    switch (t) {
    case VT_I1: d.i1 = static_cast<std::int8_t>(value); break;
    case VT_UI1: d.ui1 = static_cast<std::uint8_t>(value); break;
    case VT_I2: d.i2 = static_cast<std::int16_t>(value); break;
    case VT_UI2: d.ui2 = static_cast<std::uint16_t>(value); break;
    case VT_I4: case VT_INT: d.i4 = static_cast<std::int32_t>(value); break;
    case VT_UI4: case VT_UINT: d.ui4 = static_cast<std::uint32_t>(value); break;
    case VT_I8: d.i8 = static_cast<std::int64_t>(value); break;
    default: d.ui8 = static_cast<std::uint64_t>(value); break;
    }
    return v;
}

std::string integerText(Int value)
{
    // Int is 128-bit, so negating INT64_MIN does not overflow: -9223372036854775808 prints its
    // magnitude as a uint64.
    if (value < 0) return "-" + std::to_string(static_cast<std::uint64_t>(-value));
    return std::to_string(static_cast<std::uint64_t>(value));
}

// A numeric reading of a variant, kept exact where the source is exact.
struct Number {
    // Only the field that matches `kind` carries the value; a default Number is Integer 0.
    enum class Kind { Integer, Real, Money, Exact } kind = Kind::Integer;
    Int integer = 0;
    double real = 0;
    Currency money;
    Decimal exact;

    static Number ofInteger(Int v) { Number n; n.integer = v; return n; }
    static Number ofReal(double v) { Number n; n.kind = Kind::Real; n.real = v; return n; }
    static Number ofMoney(Currency v) { Number n; n.kind = Kind::Money; n.money = v; return n; }
    static Number ofExact(const Decimal& v) { Number n; n.kind = Kind::Exact; n.exact = v; return n; }

    double toDouble() const noexcept
    {
        switch (kind) {
        case Kind::Integer: return static_cast<double>(integer);
        case Kind::Real: return real;
        case Kind::Money: return money.toDouble();
        default: return exact.toDouble();
        }
    }
    bool isZero() const noexcept
    {
        switch (kind) {
        case Kind::Integer: return integer == 0;
        case Kind::Real: return real == 0;
        case Kind::Money: return money.raw() == 0;
        default: return exact.isZero();
        }
    }
};

std::optional<Int> parseHex(std::string_view digits)
{
    // At most 16 digits, so any accepted value fits a uint64. from_chars into an unsigned type
    // takes no sign or prefix, so "$-1" fails. "$FF" gives 255.
    if (digits.empty() || digits.size() > 16) return std::nullopt;
    std::uint64_t value = 0;
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    if (result.ec != std::errc() || result.ptr != digits.data() + digits.size()) return std::nullopt;
    return static_cast<Int>(value);
}

// Text read as a number with the thread's separators: blanks around, a sign, thousands separators
// in the whole part, the decimal separator, an exponent; "$FF", "0xFF" and "&HFF" as hexadecimal;
// "True" and "False" as -1 and 0 (Delphi's variant conversions accept them). `exact` asks for a
// Decimal reading when the value fits one (integer, Currency and Decimal targets).
std::optional<Number> parseNumber(std::string_view raw, bool exact)
{
    const FormatSettings& fs = formatSettings();
    const std::string s = text::trim(raw);
    if (s.empty()) return std::nullopt;
    // Matched before the hexadecimal prefixes and the plain digit form.
    if (text::asciiEqualsIgnoreCase(s, "True")) return Number::ofInteger(-1);
    if (text::asciiEqualsIgnoreCase(s, "False")) return Number::ofInteger(0);
    // The prefixes are checked at s[0] only, so a sign before them ("-$FF") reaches the plain
    // parse and fails on '$'.
    if (s[0] == '$') {
        if (auto v = parseHex(std::string_view(s).substr(1))) return Number::ofInteger(*v);
        return std::nullopt;
    }
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        if (auto v = parseHex(std::string_view(s).substr(2))) return Number::ofInteger(*v);
        return std::nullopt;
    }
    if (s.size() > 2 && s[0] == '&' && (s[1] == 'h' || s[1] == 'H')) {
        if (auto v = parseHex(std::string_view(s).substr(2))) return Number::ofInteger(*v);
        return std::nullopt;
    }

    // One plain form with '.' as separator: sign, digits (thousands separators dropped), fraction, exponent.
    std::string plain;
    std::size_t i = 0;
    if (s[i] == '+' || s[i] == '-') {
        if (s[i] == '-') plain += '-';
        ++i;
    }
    // A thousands separator is skipped only in the whole part and only after a digit. With ',' and
    // '.', "1,234.5" becomes "1234.5", while ",5" fails. A thousands separator equal to the
    // decimal separator is read as the decimal separator.
    bool digits = false, inWhole = true;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (c >= '0' && c <= '9') {
            plain += c;
            digits = true;
        } else if (inWhole && c == fs.thousandSeparator && c != fs.decimalSeparator && digits) {
            continue;
        } else if (inWhole && c == fs.decimalSeparator) {
            plain += '.';
            inWhole = false;
        } else if ((c == 'e' || c == 'E') && digits) {
            break;
        } else {
            return std::nullopt;
        }
    }
    // A bare sign or separator ("-", ".") has no digits and fails.
    if (!digits) return std::nullopt;
    // The exponent needs at least one digit after an optional sign, so "1e" and "1e+" fail.
    if (i < s.size()) {   // exponent: e[+|-]digits
        plain += 'e';
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) plain += s[i++];
        if (i == s.size()) return std::nullopt;
        for (; i < s.size(); ++i) {
            if (s[i] < '0' || s[i] > '9') return std::nullopt;
            plain += s[i];
        }
    }
    // When tryParse answers nothing, the double reading below follows, even for exact targets.
    if (exact)
        if (std::optional<Decimal> d = Decimal::tryParse(plain, '.')) return Number::ofExact(*d);
    double value = 0;
    const auto result = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    // Any text from_chars stops short of rejects the whole reading.
    if (result.ec == std::errc::invalid_argument || result.ptr != plain.data() + plain.size()) return std::nullopt;
    if (result.ec == std::errc::result_out_of_range && std::fabs(value) > 1) value = std::copysign(HUGE_VAL, value);
    return Number::ofReal(value);
}

// The numeric reading of `v` for a conversion to `target`; nothing when the type has none.
std::optional<Number> numberOf(const Variant& v, VarTypeCode target)
{
    const auto& d = VariantAccess::data(v);
    const VarTypeCode t = v.type();
    if (isIntegerType(t)) return Number::ofInteger(integerOf(v));
    switch (t) {
    case VT_EMPTY: return Number::ofInteger(0);
    // VARIANT_TRUE reads as -1, so True becomes -1 in any signed target.
    case VT_BOOL: return Number::ofInteger(d.boolean ? -1 : 0);
    case VT_R4: return Number::ofReal(d.r4);
    case VT_R8: return Number::ofReal(d.r8);
    case VT_DATE: return Number::ofReal(d.date);
    case VT_CY: return Number::ofMoney(Currency::fromRaw(d.cy));
    case VT_DECIMAL: return Number::ofExact(d.dec);
    case VT_ERROR:
        if (target == VT_I4 || target == VT_INT) return Number::ofInteger(d.scode);
        return std::nullopt;
    case VT_BSTR: {
        const bool exact = isIntegerType(target) || target == VT_CY || target == VT_DECIMAL;
        return parseNumber(VariantAccess::text(v), exact);
    }
    default: return std::nullopt;
    }
}

// Every kind ends in the same range check. Reals are rounded half to even first: 2.5 gives 2 and
// 3.5 gives 4.
Int toInteger(const Number& n, VarTypeCode from, VarTypeCode to)
{
    const Range range = rangeOf(to);
    Int value = 0;
    switch (n.kind) {
    case Number::Kind::Integer:
        value = n.integer;
        // VARIANT_TRUE into an unsigned type keeps its bits (0xFF, 0xFFFF, ...), as OLE does.
        if (from == VT_BOOL && value < 0 && isUnsignedType(to)) value = range.high;
        break;
    case Number::Kind::Real: {
        const double r = detail::roundHalfEven(n.real);
        // The upper bound is exclusive at high + 1. For VT_UI1, 255.4 rounds to 255 and passes,
        // while 255.5 rounds to 256 and overflows. NaN fails both comparisons and overflows too.
        if (!(r >= static_cast<double>(range.low) && r < static_cast<double>(range.high + 1))) detail::throwOverflow(from, to);
        value = static_cast<Int>(r);
        break;
    }
    case Number::Kind::Money:
        value = n.money.toInt64();
        break;
    case Number::Kind::Exact: {
        // Tried as Int64, then as UInt64, so Decimals up to UINT64_MAX pass on to the range check.
        if (auto i = n.exact.toInt64()) value = *i;
        else if (auto u = n.exact.toUInt64()) value = static_cast<Int>(*u);
        else detail::throwOverflow(from, to);
        break;
    }
    }
    if (value < range.low || value > range.high) detail::throwOverflow(from, to);
    return value;
}

// Every overflow on the way, including those Currency raises, surfaces as an overflow from `from`
// to VT_CY.
Currency toCurrencyValue(const Number& n, VarTypeCode from)
{
    try {
        switch (n.kind) {
        case Number::Kind::Integer:
            // Reached by VT_UI8 values above INT64_MAX.
            if (n.integer < INT64_MIN || n.integer > INT64_MAX) detail::throwOverflow(from, VT_CY);
            return Currency::fromInt64(static_cast<std::int64_t>(n.integer));
        case Number::Kind::Real: return Currency::fromDouble(n.real);
        case Number::Kind::Money: return n.money;
        default:
            if (auto c = n.exact.toCurrency()) return *c;
            detail::throwOverflow(from, VT_CY);
        }
    } catch (const EVariantOverflowError&) {
        detail::throwOverflow(from, VT_CY);
    }
}

Decimal toDecimalValue(const Number& n, VarTypeCode from)
{
    try {
        switch (n.kind) {
        case Number::Kind::Integer:
            // Non-negative values go through UInt64, so VT_UI8 values above INT64_MAX stay exact.
            if (n.integer >= 0) return Decimal::fromUInt64(static_cast<std::uint64_t>(n.integer));
            return Decimal::fromInt64(static_cast<std::int64_t>(n.integer));
        case Number::Kind::Real: return Decimal::fromDouble(n.real);
        case Number::Kind::Money: return Decimal::fromCurrency(n.money);
        default: return n.exact;
        }
    } catch (const EVariantOverflowError&) {
        detail::throwOverflow(from, VT_DECIMAL);
    }
}

std::string floatText(double value)
{
    return FloatToStr(value, formatSettings());
}

// A Single prints with the digits that identify it as a Single (0.1f gives "0.1"), not with the
// digits of the double it widens to.
std::string singleText(float value)
{
    // to_chars on a float gives the shortest digits that read back as that float. Widening 0.1f
    // directly would print as 0.100000001490116.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    double widened = 0;
    std::from_chars(buffer, result.ptr, widened);
    return floatText(widened);
}

// Delphi's DateTimeToStr: the short date, then the long time unless the time is exactly midnight.
std::string dateText(TDateTime value)
{
    const FormatSettings& fs = formatSettings();
    std::string textValue = FormatDateTime(fs.shortDateFormat, value, fs);
    // Any non-zero fraction adds the time, negative dates included; a whole number prints the date
    // alone.
    if (std::fmod(value, 1.0) != 0.0) textValue += " " + FormatDateTime(fs.longTimeFormat, value, fs);
    return textValue;
}

// Null, objects, errors and any other type without a text throw a cast to VT_BSTR. Numbers print
// with the thread's decimal separator.
std::string textOf(const Variant& v)
{
    const auto& d = VariantAccess::data(v);
    const VarTypeCode t = v.type();
    if (isIntegerType(t)) return integerText(integerOf(v));
    const char separator = formatSettings().decimalSeparator;
    switch (t) {
    case VT_EMPTY: return {};
    case VT_BOOL: return d.boolean ? "True" : "False";
    case VT_R4: return singleText(d.r4);
    case VT_R8: return floatText(d.r8);
    case VT_DATE: return dateText(d.date);
    case VT_CY: return Currency::fromRaw(d.cy).toString(separator);
    case VT_DECIMAL: return d.dec.normalized().toString(separator);
    case VT_BSTR: return std::string(VariantAccess::text(v));
    default: detail::throwTypeCast(t, VT_BSTR);
    }
}

bool boolOf(const Variant& v)
{
    // Texts "True" and "False" are matched case-insensitively after trimming, before any numeric
    // reading. Other texts go by their number: "0.0" gives false, "2" gives true, "abc" throws.
    if (v.type() == VT_BSTR) {
        const std::string_view s = VariantAccess::text(v);
        const std::string trimmed = text::trim(s);
        if (text::asciiEqualsIgnoreCase(trimmed, "True")) return true;
        if (text::asciiEqualsIgnoreCase(trimmed, "False")) return false;
    }
    const std::optional<Number> n = numberOf(v, VT_BOOL);
    if (!n) detail::throwTypeCast(v.type(), VT_BOOL);
    return !n->isZero();
}

TDateTime dateOf(const Variant& v)
{
    // A text is read only as a date and time, never as a number; a text StrToDateTime rejects
    // throws a cast.
    if (v.type() == VT_BSTR) {
        try {
            return StrToDateTime(VariantAccess::text(v), formatSettings());
        } catch (const EConvertError&) {
            detail::throwTypeCast(VT_BSTR, VT_DATE);
        }
    }
    const std::optional<Number> n = numberOf(v, VT_DATE);
    if (!n) detail::throwTypeCast(v.type(), VT_DATE);
    const double value = n->toDouble();
    // The date range check runs on every numeric source; NaN fails it and overflows.
    if (!(value >= MinDate && value < MaxDateExclusive)) detail::throwOverflow(v.type(), VT_DATE);
    return value;
}

Variant toNumeric(const Variant& v, VarTypeCode target)
{
    const std::optional<Number> n = numberOf(v, target);
    if (!n) detail::throwTypeCast(v.type(), target);
    if (isIntegerType(target)) return makeInteger(target, toInteger(*n, v.type(), target));
    switch (target) {
    case VT_R8: return Variant(n->toDouble());
    case VT_R4: {
        const double value = n->toDouble();
        // Only finite values beyond the float range overflow; infinities and NaN pass to the cast.
        if (std::isfinite(value) && std::fabs(value) > std::numeric_limits<float>::max()) detail::throwOverflow(v.type(), target);
        return Variant(static_cast<float>(value));
    }
    case VT_CY: return Variant(toCurrencyValue(*n, v.type()));
    default: return Variant(toDecimalValue(*n, v.type()));
    }
}

} // namespace

// Steps run in order: by-refs are followed, and the same type or VT_VARIANT returns a copy. Array
// and by-ref forms throw. Empty and Null targets always succeed, and a Null source fails for every
// other target.
Variant Variant::changeType(VarTypeCode target) const
{
    const Variant& src = deref();
    const VarTypeCode from = src.vt_;
    if (target == VT_VARIANT || target == from) return src;
    if ((target & (VT_ARRAY | VT_BYREF)) || (from & VT_ARRAY)) detail::throwTypeCast(from, target);
    switch (target) {
    case VT_EMPTY: return Variant();
    case VT_NULL: return Variant::null();
    default: break;
    }
    if (from == VT_NULL) detail::throwTypeCast(from, target);
    switch (target) {
    case VT_BSTR: return Variant(textOf(src));
    case VT_BOOL: return Variant(boolOf(src));
    case VT_DATE: return Variant::fromDate(dateOf(src));
    // Objects retag only between VT_DISPATCH and VT_UNKNOWN; the copy keeps the stored object.
    case VT_DISPATCH:
    case VT_UNKNOWN: {
        if (from != VT_DISPATCH && from != VT_UNKNOWN) detail::throwTypeCast(from, target);
        Variant v(src);
        v.vt_ = target;
        return v;
    }
    case VT_ERROR: {
        if (!isIntegerType(from)) detail::throwTypeCast(from, target);
        const Int value = integerOf(src);
        // Accepts -2^31 through 2^32-1 and keeps the low 32 bits, so UI4 0x80004005 and its
        // negative I4 twin give the same code.
        if (value < INT32_MIN || value > UINT32_MAX) detail::throwOverflow(from, target);
        return Variant::error(static_cast<HResult>(static_cast<std::uint32_t>(value)));
    }
    case VT_R4: case VT_R8: case VT_CY: case VT_DECIMAL:
        return toNumeric(src, target);
    default:
        if (isIntegerType(target)) return toNumeric(src, target);
        // Targets such as records land here with EVariantBadVarTypeError, not a cast error.
        throw EVariantBadVarTypeError("Invalid variant type");
    }
}

bool Variant::toBool() const
{
    const Variant& v = deref();
    if (v.vt_ == VT_BOOL) return v.d_.boolean != 0;
    return changeType(VT_BOOL).d_.boolean != 0;
}

std::int16_t Variant::toInt16() const
{
    return changeType(VT_I2).d_.i2;
}

std::int32_t Variant::toInt32() const
{
    const Variant& v = deref();
    if (v.vt_ == VT_I4) return v.d_.i4;
    return changeType(VT_I4).d_.i4;
}

std::int64_t Variant::toInt64() const
{
    return changeType(VT_I8).d_.i8;
}

std::uint8_t Variant::toUInt8() const
{
    return changeType(VT_UI1).d_.ui1;
}

std::uint32_t Variant::toUInt32() const
{
    return changeType(VT_UI4).d_.ui4;
}

std::uint64_t Variant::toUInt64() const
{
    return changeType(VT_UI8).d_.ui8;
}

float Variant::toSingle() const
{
    return changeType(VT_R4).d_.r4;
}

double Variant::toDouble() const
{
    const Variant& v = deref();
    if (v.vt_ == VT_R8) return v.d_.r8;
    return changeType(VT_R8).d_.r8;
}

Currency Variant::toCurrency() const
{
    return Currency::fromRaw(changeType(VT_CY).d_.cy);
}

Decimal Variant::toDecimal() const
{
    return changeType(VT_DECIMAL).d_.dec;
}

TDateTime Variant::toDate() const
{
    return changeType(VT_DATE).d_.date;
}

HResult Variant::toError() const
{
    return changeType(VT_ERROR).d_.scode;
}

std::string Variant::toString() const
{
    const Variant& v = deref();
    if (v.vt_ == VT_BSTR) return std::string(VariantAccess::text(v));
    // The text is copied out before the temporary from changeType goes away.
    return std::string(VariantAccess::text(changeType(VT_BSTR)));
}

std::u16string Variant::toUtf16() const
{
    return text::utf8ToUtf16(toString());
}

// Returns the stored object for either object type; every other type throws a cast to VT_DISPATCH.
ObjectRef Variant::toObject() const
{
    const Variant& v = deref();
    if (v.vt_ != VT_DISPATCH && v.vt_ != VT_UNKNOWN) detail::throwTypeCast(v.vt_, VT_DISPATCH);
    return v.d_.object;
}

} // namespace kv
