/*
 * Implements DECIMAL arithmetic, parsing and conversions by lifting each value into Wide, a large
 * unsigned mantissa with a scale and a sign, and working there exactly. Each result is brought
 * back with fit, which drops digits with half-to-even rounding until the scale is at most 28 and
 * the mantissa fits 96 bits. Addition and comparison first bring both operands to one scale with
 * align. Division scales the dividend up so that the quotient carries one digit more than a
 * DECIMAL can hold, then strips trailing zeros that the operands did not ask for. Parsing builds a
 * Wide digit by digit and also ends in fit.
 */
#include "runtime/variant/Decimal.h"

#include "runtime/core/Exceptions.h"
#include "runtime/variant/Currency.h"
#include "runtime/variant/VariantErrors.h"
#include "runtime/variant/WideUInt.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace kv {

using detail::WideUInt;

namespace {

constexpr const char* DecimalOverflowText = "Variant overflow";
constexpr int MantissaBits = 96;

// A value under construction: an unbounded (384-bit) mantissa at any non-negative scale.
struct Wide {
    WideUInt mantissa;
    // Number of digits after the point: the value is mantissa / 10^scale.
    int scale = 0;
    // The sign is kept apart from the mantissa, so a zero can carry it.
    bool negative = false;
};

// Brings a wide value into DECIMAL range: drops digits until the scale is at most 28 and the
// mantissa fits 96 bits, rounding half to even. `sticky` says that non-zero digits were already
// dropped below the current last digit. Raises EVariantOverflowError when even scale 0 is too big.
Decimal fit(Wide w, bool sticky = false)
{
    // lastDigit holds the digit most recently dropped, and sticky says whether any digit below it
    // was non-zero; together they decide the rounding.
    int lastDigit = 0;
    bool dropped = false;
    while (w.scale > Decimal::MaxScale || !w.mantissa.fitsBits(MantissaBits)) {
        // A value that needs more than 96 bits at scale 0 cannot be represented at any scale.
        if (w.scale == 0) throw EVariantOverflowError(DecimalOverflowText);
        sticky = sticky || lastDigit != 0;
        lastDigit = static_cast<int>(w.mantissa.divSmall(10));
        --w.scale;
        dropped = true;
    }
    // Rounds up above half, or at exactly half when lower digits were non-zero or the kept digit
    // is odd: 1235 at scale 29 keeps 123 at scale 28, drops a 5, and rounds to 124.
    if (dropped && (lastDigit > 5 || (lastDigit == 5 && (sticky || w.mantissa.isOdd())))) {
        w.mantissa.addSmall(1);
        if (!w.mantissa.fitsBits(MantissaBits)) {   // exactly 2^96: one more digit must go
            if (w.scale == 0) throw EVariantOverflowError(DecimalOverflowText);
            // 2^96 ends in 6, so dropping its last digit always rounds up.
            const int digit = static_cast<int>(w.mantissa.divSmall(10));
            --w.scale;
            if (digit >= 5) w.mantissa.addSmall(1);
        }
    }
    // Limbs 0, 1 and 2 are the low, middle and high 32 bits of the mantissa, which now fits 96
    // bits.
    return Decimal::fromParts(w.mantissa.limb(0), w.mantissa.limb(1), w.mantissa.limb(2), w.scale, w.negative);
}

Wide toWide(const Decimal& d)
{
    return Wide{WideUInt::fromParts(d.lo(), d.mid(), d.hi()), d.scale(), d.isNegative()};
}

// Both mantissas at the larger scale (at most 28 + 96 bits: always fits).
void align(Wide& a, Wide& b)
{
    // Only the operand with the smaller scale is multiplied, so no digit is lost.
    if (a.scale < b.scale) {
        a.mantissa.mulPow10(b.scale - a.scale);
        a.scale = b.scale;
    } else if (b.scale < a.scale) {
        b.mantissa.mulPow10(a.scale - b.scale);
        b.scale = a.scale;
    }
}

Decimal addSigned(const Decimal& x, const Decimal& y, bool negateY)
{
    // Subtraction is addition with the sign of y flipped.
    Wide a = toWide(x), b = toWide(y);
    if (negateY) b.negative = !b.negative;
    align(a, b);
    if (a.negative == b.negative) {
        a.mantissa.add(b.mantissa);
        return fit(a);
    }
    // Opposite signs: the smaller magnitude is taken from the larger, and the result keeps the
    // larger one's sign. Equal magnitudes give zero with x's sign.
    if (a.mantissa.compare(b.mantissa) >= 0) {
        a.mantissa.sub(b.mantissa);
        return fit(a);
    }
    b.mantissa.sub(a.mantissa);
    return fit(b);
}

} // namespace

Decimal Decimal::fromParts(std::uint32_t lo, std::uint32_t mid, std::uint32_t hi, int scale, bool negative)
{
    // The mantissa is taken as given and only the scale is checked; negative zero is accepted.
    if (scale < 0 || scale > MaxScale) throw EVariantInvalidArgError("Invalid argument");
    Decimal d;
    d.lo_ = lo;
    d.mid_ = mid;
    d.hi_ = hi;
    d.scale_ = static_cast<std::uint8_t>(scale);
    d.negative_ = negative ? 1 : 0;
    return d;
}

Decimal Decimal::fromInt64(std::int64_t value) noexcept
{
    const bool negative = value < 0;
    // The magnitude is computed unsigned, so the int64 minimum converts without overflow.
    Decimal d = fromUInt64(negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value));
    d.negative_ = negative ? 1 : 0;
    return d;
}

Decimal Decimal::fromUInt64(std::uint64_t value) noexcept
{
    Decimal d;
    // A 64-bit value fills lo and mid; hi and the scale stay zero.
    d.lo_ = static_cast<std::uint32_t>(value);
    d.mid_ = static_cast<std::uint32_t>(value >> 32);
    return d;
}

Decimal Decimal::fromDouble(double value)
{
    // Infinities and NaN have no decimal form and are reported as overflow.
    if (!std::isfinite(value)) throw EVariantOverflowError(DecimalOverflowText);
    // OLE keeps 15 significant digits of a double.
    char buffer[64];
    // Scientific form with 14 digits after the point gives 15 significant digits: 0.1 becomes
    // "1.00000000000000e-01", which tryParse reads exactly and normalized trims to 0.1.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14);
    const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    const std::optional<Decimal> parsed = tryParse(text, '.');
    // A value too large for 96 bits at scale 0 fails the parse and becomes an overflow.
    if (!parsed) throw EVariantOverflowError(DecimalOverflowText);
    return parsed->normalized();
}

Decimal Decimal::fromCurrency(Currency value) noexcept
{
    Decimal d = fromInt64(value.raw());
    // The raw count is in ten-thousandths, so scale 4 gives its value: raw 12345 is 1.2345.
    d.scale_ = 4;
    return d;
}

std::optional<Decimal> Decimal::tryParse(std::string_view text, char decimalSeparator)
{
    auto isBlank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    // Characters up to ' ' at either end are skipped.
    std::size_t i = 0, end = text.size();
    while (i < end && isBlank(text[i])) ++i;
    while (end > i && isBlank(text[end - 1])) --end;

    Wide w;
    if (i < end && (text[i] == '+' || text[i] == '-')) w.negative = text[i++] == '-';

    // Up to 60 significant digits are kept exactly; later ones only count for rounding.
    constexpr int KeptDigits = 60;
    // exponent is the power of ten that the kept mantissa must be multiplied by. digits counts
    // every digit read, leading zeros included, so "0" still parses.
    int kept = 0, exponent = 0, digits = 0;
    bool sticky = false, seenSeparator = false;
    for (; i < end; ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            ++digits;
            // Leading zeros are not kept, so they do not use up the 60-digit budget.
            if (kept < KeptDigits && (kept > 0 || c != '0')) {
                w.mantissa.mulSmall(10);
                w.mantissa.addSmall(static_cast<std::uint32_t>(c - '0'));
                ++kept;
                if (seenSeparator) --exponent;
            } else if (kept >= KeptDigits) {
                sticky = sticky || c != '0';
                if (!seenSeparator) ++exponent;
            } else if (seenSeparator) {
                --exponent;   // a leading zero after the separator
            }
        } else if (c == decimalSeparator && !seenSeparator) {
            seenSeparator = true;
        } else {
            // Any other character ends the number; what follows must be an exponent or the end of
            // the text.
            break;
        }
    }
    // Text with no digit at all, such as "", "-" or ".", is not a number.
    if (digits == 0) return std::nullopt;
    if (i < end && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < end && (text[i] == '+' || text[i] == '-')) negativeExponent = text[i++] == '-';
        // "1e" fails here, and "1ex" fails at the end check below.
        if (i == end) return std::nullopt;
        int value = 0;
        // The exponent saturates at 100000 so that long exponents cannot overflow int; any
        // exponent that large is out of range anyway.
        for (; i < end && text[i] >= '0' && text[i] <= '9'; ++i) value = std::min(value * 10 + (text[i] - '0'), 100000);
        exponent += negativeExponent ? -value : value;
    }
    if (i != end) return std::nullopt;

    // Zero keeps the scale its digits showed, within 0..28, and its sign: "-0.00" gives negative
    // zero at scale 2.
    if (w.mantissa.isZero()) return fromParts(0, 0, 0, std::clamp(-exponent, 0, MaxScale), w.negative);
    if (exponent > 0) {
        // A non-zero mantissa times 10^30 is at least 10^30, which is beyond 96 bits, so larger
        // exponents fail early. A false answer from mulPow10 is also treated as out of range.
        if (exponent > 29 || !w.mantissa.mulPow10(exponent) || !w.mantissa.fitsBits(MantissaBits)) return std::nullopt;
        w.scale = 0;
    } else {
        // Below 10^-88 a mantissa of at most 60 digits rounds to zero whatever the exact scale.
        w.scale = std::min(-exponent, 150);
    }
    // fit reports a too-large value by throwing; here that becomes an empty result.
    try {
        return fit(w, sticky);
    } catch (const EVariantOverflowError&) {
        return std::nullopt;
    }
}

std::string Decimal::toString(char decimalSeparator) const
{
    WideUInt m = WideUInt::fromParts(lo_, mid_, hi_);
    std::string digits;
    while (!m.isZero()) digits.insert(digits.begin(), static_cast<char>('0' + m.divSmall(10)));
    // Pads so that at least one digit precedes the separator: mantissa 5 at scale 3 gives "0005"
    // and then "0.005", and a zero mantissa at scale 0 gives "0".
    if (digits.size() <= scale_) digits.insert(0, scale_ + 1 - digits.size(), '0');
    if (scale_ > 0) digits.insert(digits.end() - scale_, decimalSeparator);
    // Negative zero is printed without a sign.
    if (negative_ && !isZero()) digits.insert(digits.begin(), '-');
    return digits;
}

double Decimal::toDouble() const noexcept
{
    // The double is read from the exact decimal text of the value.
    const std::string text = toString('.');
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

std::optional<std::int64_t> Decimal::toInt64() const noexcept
{
    // Rounds half to even to a whole number first: 2.5 gives 2 and -3.5 gives -4.
    const Decimal whole = rescaled(0);
    if (whole.hi_ != 0) return std::nullopt;
    const std::uint64_t magnitude = (static_cast<std::uint64_t>(whole.mid_) << 32) | whole.lo_;
    if (whole.isNegative()) {
        // The negative range reaches one further than the positive one, since a magnitude of 2^63
        // is the int64 minimum.
        if (magnitude > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1) return std::nullopt;
        return static_cast<std::int64_t>(0 - magnitude);
    }
    if (magnitude > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return static_cast<std::int64_t>(magnitude);
}

std::optional<std::uint64_t> Decimal::toUInt64() const noexcept
{
    const Decimal whole = rescaled(0);
    if (whole.hi_ != 0) return std::nullopt;
    const std::uint64_t magnitude = (static_cast<std::uint64_t>(whole.mid_) << 32) | whole.lo_;
    // A negative value that rounds to zero, such as -0.4, answers 0.
    if (whole.isNegative() && magnitude != 0) return std::nullopt;
    return magnitude;
}

std::optional<Currency> Decimal::toCurrency() const noexcept
{
    Wide w = toWide(*this);
    // Values with fewer than four decimals are lifted to scale 4 exactly.
    if (w.scale < 4) {
        w.mantissa.mulPow10(4 - w.scale);
        w.scale = 4;
    }
    Decimal four;
    try {
        // Decimals beyond the fourth round half to even through rescaled, and any overflow becomes
        // an empty result.
        four = fit(w).rescaled(4);
    } catch (const EVariantOverflowError&) {
        return std::nullopt;
    }
    if (four.hi_ != 0) return std::nullopt;
    const std::uint64_t magnitude = (static_cast<std::uint64_t>(four.mid_) << 32) | four.lo_;
    // The limit is one larger for negative values, whose range reaches raw -2^63.
    const std::uint64_t limit = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + (four.isNegative() ? 1 : 0);
    if (magnitude > limit) return std::nullopt;
    return Currency::fromRaw(four.isNegative() ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude));
}

Decimal Decimal::rescaled(int newScale) const
{
    if (newScale < 0 || newScale > MaxScale) throw EVariantInvalidArgError("Invalid argument");
    Wide w = toWide(*this);
    // Raising the scale only multiplies the mantissa; fit then checks that it still fits.
    if (newScale >= w.scale) {
        w.mantissa.mulPow10(newScale - w.scale);
        w.scale = newScale;
        return fit(w);
    }
    int lastDigit = 0;
    bool sticky = false;
    // Lowering the scale drops digits by the same half-to-even rule as fit: 1.25 to scale 1 keeps
    // 12 and drops a 5, and since 12 is even the result is 1.2.
    while (w.scale > newScale) {
        sticky = sticky || lastDigit != 0;
        lastDigit = static_cast<int>(w.mantissa.divSmall(10));
        --w.scale;
    }
    if (lastDigit > 5 || (lastDigit == 5 && (sticky || w.mantissa.isOdd()))) w.mantissa.addSmall(1);
    return fit(w);
}

Decimal Decimal::normalized() const
{
    Wide w = toWide(*this);
    // Strips trailing zeros, so 1.500 at scale 3 becomes 15 at scale 1; a zero ends at scale 0.
    while (w.scale > 0) {
        WideUInt probe = w.mantissa;
        if (probe.divSmall(10) != 0) break;
        w.mantissa = probe;
        --w.scale;
    }
    return fit(w);
}

Decimal Decimal::operator-() const noexcept
{
    Decimal d = *this;
    // Only the sign flag changes, so negating zero gives negative zero.
    d.negative_ = negative_ ? 0 : 1;
    return d;
}

Decimal Decimal::operator+(const Decimal& other) const
{
    return addSigned(*this, other, false);
}

Decimal Decimal::operator-(const Decimal& other) const
{
    return addSigned(*this, other, true);
}

Decimal Decimal::operator*(const Decimal& other) const
{
    const Wide a = toWide(*this), b = toWide(other);
    Wide product;
    a.mantissa.mul(b.mantissa, product.mantissa);   // at most 192 bits
    // The scales add up to at most 56, and fit rounds the result back to at most 28.
    product.scale = a.scale + b.scale;
    product.negative = a.negative != b.negative;
    return fit(product);
}

Decimal Decimal::operator/(const Decimal& other) const
{
    if (other.isZero()) throw EZeroDivide("Floating point division by zero");
    const Wide a = toWide(*this), b = toWide(other);
    const int naturalScale = a.scale - b.scale;   // -28 .. 28
    // One digit beyond the 28th decimal, so that the rounding sees the next digit and the remainder.
    const int extra = std::max(0, Decimal::MaxScale - naturalScale) + 1;
    WideUInt dividend = a.mantissa;
    dividend.mulPow10(extra);
    Wide quotient;
    WideUInt remainder;
    // The remainder serves only to tell fit whether anything non-zero lies below the last quotient
    // digit.
    WideUInt::divMod(dividend, b.mantissa, quotient.mantissa, remainder);
    quotient.scale = naturalScale + extra;
    quotient.negative = a.negative != b.negative;
    // For 1 / 4, extra is 29, so 10^29 / 4 gives 25 followed by 27 zeros at scale 29. fit drops
    // one zero to reach scale 28, and the loop below strips the rest down to 25 at scale 2.
    const Decimal rounded = fit(quotient, !remainder.isZero());
    // Trailing zeros beyond the operands' own scale carry no information (4.00 / 2 = 2.00, 1 / 4 = 0.25).
    Wide w = toWide(rounded);
    // Stripping stops at the larger of 0 and the natural scale, so 4.00 / 2 keeps 200 at scale 2.
    while (w.scale > std::max(0, naturalScale)) {
        WideUInt probe = w.mantissa;
        if (probe.divSmall(10) != 0) break;
        w.mantissa = probe;
        --w.scale;
    }
    return fit(w);
}

std::strong_ordering Decimal::operator<=>(const Decimal& other) const noexcept
{
    // A zero of either sign counts as non-negative, so -0 and 0 compare equal.
    const bool aNeg = isNegative() && !isZero(), bNeg = other.isNegative() && !other.isZero();
    if (aNeg != bNeg) return aNeg ? std::strong_ordering::less : std::strong_ordering::greater;
    Wide a = toWide(*this), b = toWide(other);
    align(a, b);
    const int c = a.mantissa.compare(b.mantissa);
    // For two negative values, the larger magnitude is the smaller value.
    const int signedResult = aNeg ? -c : c;
    return signedResult < 0 ? std::strong_ordering::less : signedResult > 0 ? std::strong_ordering::greater : std::strong_ordering::equal;
}

} // namespace kv
