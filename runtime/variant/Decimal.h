#pragma once
// OLE DECIMAL: a 96-bit unsigned mantissa, a scale of 0..28 (the power of ten that divides it) and
// a sign. Conversions to and from text and integers are exact; from double it keeps 15 significant
// digits, as OLE does. Results that need more digits than fit round half to even; results too
// large for 96 bits raise EVariantOverflowError. Trivially copyable, 16 bytes.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kv {

class Currency;

class Decimal {
public:
    static constexpr int MaxScale = 28;

    constexpr Decimal() noexcept = default;   // zero
    // The raw parts: mantissa = hi * 2^64 + mid * 2^32 + lo; value = (-1)^negative * mantissa / 10^scale.
    // EVariantInvalidArgError when scale is above 28.
    static Decimal fromParts(std::uint32_t lo, std::uint32_t mid, std::uint32_t hi, int scale, bool negative);
    static Decimal fromInt64(std::int64_t value) noexcept;
    static Decimal fromUInt64(std::uint64_t value) noexcept;
    static Decimal fromDouble(double value);       // 15 significant digits; EVariantOverflowError when too large or NaN
    static Decimal fromCurrency(Currency value) noexcept;
    // Text in the form [blanks][+|-]digits[<sep>digits][(e|E)[+|-]digits][blanks]; digits beyond
    // the 28th decimal or the 96-bit mantissa round half to even. Nothing for anything else.
    static std::optional<Decimal> tryParse(std::string_view text, char decimalSeparator = '.');

    std::uint32_t lo() const noexcept { return lo_; }
    std::uint32_t mid() const noexcept { return mid_; }
    std::uint32_t hi() const noexcept { return hi_; }
    int scale() const noexcept { return scale_; }
    bool isNegative() const noexcept { return negative_ != 0; }
    bool isZero() const noexcept { return (lo_ | mid_ | hi_) == 0; }

    // Every digit of the scale is written ("1.50" stays "1.50"); "-" only for a non-zero value.
    std::string toString(char decimalSeparator = '.') const;
    double toDouble() const noexcept;
    // Banker's rounding to a whole number; nothing when it does not fit.
    std::optional<std::int64_t> toInt64() const noexcept;
    std::optional<std::uint64_t> toUInt64() const noexcept;
    std::optional<Currency> toCurrency() const noexcept;   // rounded half to even at four decimals

    Decimal rescaled(int newScale) const;   // rounds half to even when digits are dropped
    Decimal normalized() const;             // trailing fractional zeros dropped (1.500 -> 1.5)

    Decimal operator-() const noexcept;
    Decimal operator+(const Decimal& other) const;
    Decimal operator-(const Decimal& other) const;
    Decimal operator*(const Decimal& other) const;
    Decimal operator/(const Decimal& other) const;   // up to 28 decimals; EZeroDivide for a zero divisor

    // Compares values (1.5 == 1.50); the scale plays no part.
    std::strong_ordering operator<=>(const Decimal& other) const noexcept;
    bool operator==(const Decimal& other) const noexcept { return (*this <=> other) == 0; }

private:
    std::uint32_t lo_ = 0, mid_ = 0, hi_ = 0;
    std::uint8_t scale_ = 0;
    std::uint8_t negative_ = 0;
    std::uint16_t reserved_ = 0;
};

} // namespace kv
