// Text to number and back with Delphi's rules (its Val for integers, TextToFloat for floats).

#include "runtime/delphi/Delphi.h"
#include "runtime/delphi/FloatText.h"

#include "runtime/core/Exceptions.h"

#include <charconv>
#include <cmath>
#include <optional>

namespace kv {

namespace {

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Leading blanks, a sign, decimal digits or a hexadecimal prefix ("$", "x", "0x") and digits,
// nothing after. Decimal values must fit the signed type of `bits`; hexadecimal ones fill its
// whole width, so "$FFFFFFFF" is -1 as a 32-bit value.
std::optional<std::int64_t> parseInteger(std::string_view s, int bits)
{
    // Only leading spaces are skipped; trailing spaces fail, since nothing may follow the digits.
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    bool hex = false;
    // The sign comes before the prefix, so "-$10" is -16.
    if (i < s.size() && (s[i] == '$' || s[i] == 'x' || s[i] == 'X')) {
        hex = true;
        ++i;
    } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    // A sign or prefix with no digits after it, as in "-" or "$", fails, as does empty text.
    if (i >= s.size())
        return std::nullopt;
    // Decimal 32-bit allows 2147483647, or 2147483648 when negative; hexadecimal allows the full
    // unsigned width, and 64 bits is spelled as all ones because shifting by 64 is undefined.
    const std::uint64_t limit = hex ? (bits == 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << bits) - 1)
                                    : (std::uint64_t(1) << (bits - 1)) - (negative ? 0 : 1);
    const unsigned base = hex ? 16 : 10;
    std::uint64_t value = 0;
    for (; i < s.size(); ++i) {
        const int d = hex ? hexDigit(s[i]) : (s[i] >= '0' && s[i] <= '9' ? s[i] - '0' : -1);
        // Rejects a digit that would pass the limit: with limit 2147483647, value 214748364 and
        // digit 8, (2147483647 - 8) / 10 is 214748363, so "2147483648" fails.
        if (d < 0 || value > (limit - unsigned(d)) / base)
            return std::nullopt;
        value = value * base + unsigned(d);
    }
    // A 32-bit hex value is read back as signed, so "$FFFFFFFF" becomes -1; for 64 bits the
    // conversion below does the same.
    if (hex && bits == 32)
        value = std::uint64_t(std::int64_t(std::int32_t(std::uint32_t(value))));
    // Negation is done in unsigned arithmetic, so "-2147483648" wraps to exactly -2147483648
    // without signed overflow.
    return negative ? std::int64_t(std::uint64_t(0) - value) : std::int64_t(value);
}

[[noreturn]] void notAnInteger(std::string_view text)
{
    throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
}

} // namespace

int StrToInt(std::string_view text)
{
    // The int conversion is exact, since a 32-bit parse never yields values outside int's range.
    const auto v = parseInteger(text, 32);
    if (!v)
        notAnInteger(text);
    return int(*v);
}

int StrToIntDef(std::string_view text, int def)
{
    const auto v = parseInteger(text, 32);
    // Any failure gives def, never an exception.
    return v ? int(*v) : def;
}

std::int64_t StrToInt64(std::string_view text)
{
    const auto v = parseInteger(text, 64);
    if (!v)
        notAnInteger(text);
    return *v;
}

std::string IntToStr(std::int64_t value) { return std::to_string(value); }

// Both ends are trimmed of spaces, and the text is rebuilt in "plain" with "." as the point so
// from_chars can read it.
double StrToFloat(std::string_view text, const FormatSettings& fs)
{
    auto fail = [&]() -> double { throw EConvertError("'" + std::string(text) + "' is not a valid floating point value"); };
    std::size_t start = 0, end = text.size();
    while (start < end && text[start] == ' ')
        ++start;
    while (end > start && text[end - 1] == ' ')
        --end;
    // Checked here, because from_chars knows neither the separator nor Delphi's grammar.
    std::string plain;
    std::size_t i = start;
    auto digits = [&] {
        std::size_t n = 0;
        for (; i < end && text[i] >= '0' && text[i] <= '9'; ++i, ++n)
            plain += text[i];
        return n;
    };
    // A "+" is dropped, because from_chars does not accept a leading plus.
    if (i < end && (text[i] == '+' || text[i] == '-'))
        plain += text[i++] == '-' ? "-" : "";
    std::size_t mantissa = digits();
    // Only the settings' decimal separator is accepted: with "," the text "1,5" becomes "1.5",
    // while "1.5" fails.
    if (i < end && text[i] == fs.decimalSeparator) {
        plain += '.';
        ++i;
        mantissa += digits();
    }
    // At least one mantissa digit is needed, so ".5" and "5." pass and "." or "e5" fail.
    if (mantissa == 0)
        return fail();
    if (i < end && (text[i] == 'e' || text[i] == 'E')) {
        plain += 'e';
        ++i;
        if (i < end && (text[i] == '+' || text[i] == '-'))
            plain += text[i++];
        if (digits() == 0)
            return fail();
    }
    // Any leftover character fails, including thousand separators, "inf" and "nan".
    if (i != end)
        return fail();
    double value = 0;
    const auto [ptr, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    // Values from_chars cannot represent, such as "1e400", fail rather than giving infinity.
    if (ec != std::errc() || ptr != plain.data() + plain.size() || !std::isfinite(value))
        return fail();
    return value;
}

// FormatFloat also falls back here for NaN, infinities, an empty format and values too large for a
// fixed layout.
std::string FloatToStr(double value, const FormatSettings& fs) { return detail::formatGeneral(value, 15, 0, fs); }

} // namespace kv
