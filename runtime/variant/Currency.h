#pragma once
// OLE Currency: a signed 64-bit count of ten-thousandths (four fixed decimals, range about
// +-922 337 203 685 477.5807). Conversions from floating values round half to even at the fourth
// decimal, as OLE does. Arithmetic that leaves the range raises EVariantOverflowError.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kv {

class Currency {
public:
    static constexpr std::int64_t Scale = 10000;

    constexpr Currency() noexcept = default;
    // The raw count of ten-thousandths (the CY's int64), no scaling.
    static constexpr Currency fromRaw(std::int64_t tenThousandths) noexcept { return Currency(tenThousandths); }
    static Currency fromInt64(std::int64_t whole);   // EVariantOverflowError out of range
    static Currency fromDouble(double value);        // banker's rounding; EVariantOverflowError out of range / NaN
    // Text in the form [-]digits[<sep>digits]; more than four decimals round half to even.
    static std::optional<Currency> tryParse(std::string_view text, char decimalSeparator = '.');

    constexpr std::int64_t raw() const noexcept { return value_; }
    double toDouble() const noexcept;
    std::int64_t toInt64() const noexcept;           // banker's rounding to a whole number
    // Delphi's CurrToStr: up to four decimals, trailing zeros dropped ("12", "-0.5", "1.2345").
    std::string toString(char decimalSeparator = '.') const;

    Currency operator-() const;
    Currency operator+(Currency other) const;
    Currency operator-(Currency other) const;
    Currency operator*(std::int64_t factor) const;
    Currency operator*(Currency other) const;         // exact product, rounded half to even at four decimals
    Currency& operator+=(Currency other) { return *this = *this + other; }
    Currency& operator-=(Currency other) { return *this = *this - other; }

    constexpr auto operator<=>(const Currency&) const noexcept = default;

private:
    constexpr explicit Currency(std::int64_t raw) noexcept : value_(raw) {}
    std::int64_t value_ = 0;
};

} // namespace kv
