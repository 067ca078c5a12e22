#pragma once
// Decimal digits of a double and the standard float forms of Delphi's FloatToText (general,
// exponent, fixed, number, currency). Private to runtime/delphi.

#include "runtime/delphi/Delphi.h"

#include <string>

namespace kv::detail {

// Values with more integer digits than this are shown by the fixed forms in general form.
inline constexpr int fixedPrecision = 18;

// value = 0.d1d2d3... x 10^exponent. Rounding is half away from zero on the shortest exact
// decimal form of the double, as Delphi rounds. No trailing zeros; empty digits mean zero.
struct DecimalDigits {
    bool negative = false;
    bool nan = false;
    bool infinite = false;
    std::string digits;
    int exponent = 0;
};

// At most `precision` significant digits and at most `decimals` digits after the point.
DecimalDigits toDecimal(double value, int precision, int decimals);

// "NAN", "INF" or "-INF" for the values that have no digits; empty otherwise.
std::string specialFloatText(const DecimalDigits& d);

std::string groupThousands(const std::string& integerDigits, char separator);

// Shortest of fixed and scientific with at most `precision` significant digits; the exponent has
// at least `expDigits` digits and a sign only when negative.
std::string formatGeneral(double value, int precision, int expDigits, const FormatSettings& fs);
// d.ddd...E+ddd with `precision` digits in all.
std::string formatExponent(double value, int precision, int expDigits, const FormatSettings& fs);
// ddd.ddd with `decimals` digits after the point, optionally with thousand separators.
std::string formatFixed(double value, int decimals, bool thousands, const FormatSettings& fs);
// Number form placed by the currency settings (CurrencyFormat, NegCurrFormat).
std::string formatCurrency(double value, int decimals, const FormatSettings& fs);

} // namespace kv::detail
