/*
 * Implements Currency's conversions, text form and arithmetic on the raw count of ten-thousandths.
 * Sums, differences and products are computed in 128-bit integers and passed through fromWide,
 * which raises the overflow error when a result leaves the int64 range. A product of two
 * currencies is first scaled back with divideByScaleHalfEven. Parsing goes through Decimal, so
 * Decimal's rounding and range checks apply to it.
 */
#include "runtime/variant/Currency.h"

#include "runtime/variant/Decimal.h"
#include "runtime/variant/Rounding.h"
#include "runtime/variant/VariantErrors.h"

#include <cmath>
#include <limits>

namespace kv {

namespace {

constexpr const char* OverflowText = "Variant overflow";

// Each arithmetic result passes through here. A sum, difference or product of two int64 values
// always fits in 128 bits, so only this range check can fail.
Currency fromWide(__int128 raw)
{
    if (raw < std::numeric_limits<std::int64_t>::min() || raw > std::numeric_limits<std::int64_t>::max())
        throw EVariantOverflowError(OverflowText);
    return Currency::fromRaw(static_cast<std::int64_t>(raw));
}

// Divides by 10^4 rounding half to even (the product of two currencies has eight decimals).
__int128 divideByScaleHalfEven(__int128 value)
{
    const bool negative = value < 0;
    // Rounding works on the magnitude, so negative values round symmetrically: 25000 gives 2,
    // 35000 gives 4, and -35000 gives -4.
    unsigned __int128 magnitude = negative ? static_cast<unsigned __int128>(-value) : static_cast<unsigned __int128>(value);
    unsigned __int128 quotient = magnitude / Currency::Scale;
    const unsigned __int128 remainder = magnitude % Currency::Scale;
    if (remainder * 2 > Currency::Scale || (remainder * 2 == Currency::Scale && (quotient & 1))) ++quotient;
    const auto result = static_cast<__int128>(quotient);
    return negative ? -result : result;
}

} // namespace

Currency Currency::fromInt64(std::int64_t whole)
{
    return fromWide(static_cast<__int128>(whole) * Scale);
}

Currency Currency::fromDouble(double value)
{
    // The value is scaled before rounding: 1.23456 becomes 12345.6 and rounds to 12346. A NaN
    // fails both comparisons below and is rejected.
    const double scaled = detail::roundHalfEven(value * Scale);
    // 2^63 is exactly representable; anything from it up does not fit.
    if (!(scaled >= -9223372036854775808.0 && scaled < 9223372036854775808.0)) throw EVariantOverflowError(OverflowText);
    return Currency(static_cast<std::int64_t>(scaled));
}

std::optional<Currency> Currency::tryParse(std::string_view text, char decimalSeparator)
{
    const std::optional<Decimal> decimal = Decimal::tryParse(text, decimalSeparator);
    if (!decimal) return std::nullopt;
    return decimal->toCurrency();
}

double Currency::toDouble() const noexcept
{
    // The conversion is exact for raw values up to 2^53 in magnitude; larger ones lose low bits.
    return static_cast<double>(value_) / Scale;
}

std::int64_t Currency::toInt64() const noexcept
{
    // The result is a whole number rounded half to even, so 2.5 gives 2 and 3.5 gives 4. It cannot
    // overflow, because the quotient is smaller than the raw value.
    return static_cast<std::int64_t>(divideByScaleHalfEven(value_));
}

std::string Currency::toString(char decimalSeparator) const
{
    const bool negative = value_ < 0;
    // Unsigned negation gives the magnitude even for the int64 minimum, whose signed negation
    // would overflow.
    const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(value_) : static_cast<std::uint64_t>(value_);
    std::string text = negative ? "-" : "";
    text += std::to_string(magnitude / Scale);
    std::uint64_t fraction = magnitude % Scale;
    if (fraction != 0) {
        // Adding Scale and dropping the leading '1' pads the fraction with zeros: raw -5000 gives
        // fraction 5000, digits "5000", trimmed to "5", so the text is "-0.5".
        std::string digits = std::to_string(fraction + Scale).substr(1);   // four digits, leading zeros kept
        digits.erase(digits.find_last_not_of('0') + 1);
        text += decimalSeparator;
        text += digits;
    }
    return text;
}

Currency Currency::operator-() const
{
    return fromWide(-static_cast<__int128>(value_));
}

Currency Currency::operator+(Currency other) const
{
    return fromWide(static_cast<__int128>(value_) + other.value_);
}

Currency Currency::operator-(Currency other) const
{
    return fromWide(static_cast<__int128>(value_) - other.value_);
}

Currency Currency::operator*(std::int64_t factor) const
{
    return fromWide(static_cast<__int128>(value_) * factor);
}

Currency Currency::operator*(Currency other) const
{
    // The raw product carries eight decimals: 1.5 * 1.5 is 15000 * 15000 = 225000000, which
    // divides back to 22500, that is 2.25.
    return fromWide(divideByScaleHalfEven(static_cast<__int128>(value_) * other.value_));
}

} // namespace kv
