/*
 * Turns a double into a rounded string of significant decimal digits, then lays those digits out
 * as Delphi's general, exponent, fixed, thousands-grouped and currency texts. toDecimal is the one
 * source of digits: each form asks it for a number of significant digits and a number of decimals.
 * Each form checks specialFloatText for NaN and infinities, then places the digits around the
 * exponent, with digitAt supplying zeros past the stored digits. formatFixed falls back to
 * formatGeneral for values with more than fixedPrecision integer digits. formatCurrency wraps
 * formatFixed's text of the magnitude in the sign and symbol layout the settings choose.
 */
#include "runtime/delphi/FloatText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace kv::detail {

namespace {

// Pads the magnitude with leading zeros up to minDigits: (5, 3, true) gives "+005" and (-12, 3,
// false) gives "-012".
std::string exponentText(int exponent, int minDigits, bool alwaysSign)
{
    std::string digits = std::to_string(std::abs(exponent));
    if (int(digits.size()) < minDigits)
        digits.insert(0, std::size_t(minDigits) - digits.size(), '0');
    if (exponent < 0)
        return "-" + digits;
    return alwaysSign ? "+" + digits : digits;
}

// An index past either end yields '0'. This supplies the zeros between the point and the digits
// below one, and the zeros after the stored digits.
char digitAt(const DecimalDigits& d, int index)
{
    return index >= 0 && index < int(d.digits.size()) ? d.digits[std::size_t(index)] : '0';
}

// The integer part of fixed forms; "0" below one.
std::string integerDigits(const DecimalDigits& d)
{
    if (d.exponent <= 0)
        return "0";
    std::string out;
    // With exponent 5 and digits "123" this loop yields "12300".
    for (int i = 0; i < d.exponent; ++i)
        out += digitAt(d, i);
    return out;
}

} // namespace

DecimalDigits toDecimal(double value, int precision, int decimals)
{
    DecimalDigits d;
    if (std::isnan(value)) {
        d.nan = true;
        return d;
    }
    // The sign is read before the infinity check so "-INF" keeps it; the zero branch then drops
    // it, so -0.0 prints like 0.
    d.negative = std::signbit(value);
    if (std::isinf(value)) {
        d.infinite = true;
        return d;
    }
    if (value == 0) {
        d.negative = false;
        return d;
    }
    // 17 significant digits are exact for every double; the rounding to what was asked follows.
    char buffer[40];
    // Produces one digit, a point, sixteen digits, then 'e' and a signed exponent, so the digits
    // sit at indices 0 and 2..17 and the exponent starts at 19.
    std::snprintf(buffer, sizeof buffer, "%.16e", std::fabs(value));
    std::string digits;
    digits += buffer[0];
    digits.append(buffer + 2, 16);
    // Adding one moves from d.ddd × 10^e to the 0.ddd × 10^exponent form, so 123.456 gets exponent
    // 3.
    d.exponent = std::atoi(buffer + 19) + 1;

    // The smallest of the significant-digit limit, the digits up to the last decimal asked for,
    // and the 17 available digits.
    const int keep = std::min({precision, d.exponent + decimals, int(digits.size())});
    // A negative keep means the value lies wholly below the last decimal asked for. For example,
    // 0.0004 with 2 decimals has exponent -3 and keep -1, so it becomes zero.
    if (keep < 0) {
        digits.clear();
    } else if (keep < int(digits.size())) {
        // Rounds up when the first dropped digit is 5 or more. With keep 0, as for 0.006 with 2
        // decimals, every digit is dropped and the carry makes "1" with exponent -1, which is
        // 0.01.
        const bool up = digits[std::size_t(keep)] >= '5';
        digits.resize(std::size_t(keep));
        if (up) {
            int i = keep - 1;
            while (i >= 0 && digits[std::size_t(i)] == '9')
                digits[std::size_t(i--)] = '0';
            if (i >= 0) {
                ++digits[std::size_t(i)];
            } else {
                // A carry through all nines adds a leading 1 and raises the exponent. 9.96 kept to
                // two digits becomes "100" with exponent 2, trimmed below to "1", which is 10.
                digits.insert(digits.begin(), '1');
                ++d.exponent;
            }
        }
    }
    while (!digits.empty() && digits.back() == '0')
        digits.pop_back();
    // A value that rounded to nothing loses its sign, so -0.001 with 2 decimals prints as 0.00.
    if (digits.empty()) {
        d.negative = false;
        d.exponent = 0;
    }
    d.digits = std::move(digits);
    return d;
}

std::string specialFloatText(const DecimalDigits& d)
{
    if (d.nan)
        return "NAN";
    if (d.infinite)
        return d.negative ? "-INF" : "INF";
    return {};
}

std::string groupThousands(const std::string& integerDigits, char separator)
{
    std::string out;
    const std::size_t n = integerDigits.size();
    for (std::size_t i = 0; i < n; ++i) {
        out += integerDigits[i];
        // left is the number of digits still to the right. A separator follows each digit that
        // leaves a multiple of three, so "1234567" becomes "1,234,567".
        const std::size_t left = n - i - 1;
        if (left > 0 && left % 3 == 0)
            out += separator;
    }
    return out;
}

std::string formatGeneral(double value, int precision, int expDigits, const FormatSettings& fs)
{
    precision = std::clamp(precision, 1, 18);
    // A decimals limit of 9999 leaves precision as the only bound on the digits.
    const DecimalDigits d = toDecimal(value, precision, 9999);
    if (auto special = specialFloatText(d); !special.empty())
        return special;
    if (d.digits.empty())
        return "0";
    std::string out = d.negative ? "-" : "";
    // Uses scientific form when the integer part needs more than precision digits or the value is
    // below 0.00001. For example, 1234567 with precision 3 becomes "1.23E" followed by exponent 6.
    if (d.exponent > precision || d.exponent < -4) {
        out += d.digits[0];
        if (d.digits.size() > 1) {
            out += fs.decimalSeparator;
            out.append(d.digits, 1);
        }
        return out + "E" + exponentText(d.exponent - 1, expDigits, false);
    }
    out += integerDigits(d);
    // Below one the fraction starts with -exponent zeros, so the count is the same either way.
    const int fractionDigits = int(d.digits.size()) - d.exponent;
    if (fractionDigits > 0) {
        out += fs.decimalSeparator;
        // 0.00123 has digits "123" and exponent -2, so fractionDigits is 5 and digitAt(-2..2)
        // gives "0.00123".
        for (int i = 0; i < fractionDigits; ++i)
            out += digitAt(d, d.exponent + i);
    }
    return out;
}

std::string formatExponent(double value, int precision, int expDigits, const FormatSettings& fs)
{
    precision = std::clamp(precision, 1, 18);
    const DecimalDigits d = toDecimal(value, precision, 9999);
    if (auto special = specialFloatText(d); !special.empty())
        return special;
    std::string out = d.negative ? "-" : "";
    out += digitAt(d, 0);
    // Unlike the general form, this pads with zeros to exactly precision digits: 1234.5 with
    // precision 3 and 3 exponent digits gives "1.23E+003".
    if (precision > 1) {
        out += fs.decimalSeparator;
        for (int i = 1; i < precision; ++i)
            out += digitAt(d, i);
    }
    // Zero has no digits, and its exponent is shown as 0.
    const int exponent = d.digits.empty() ? 0 : d.exponent - 1;
    return out + "E" + exponentText(exponent, expDigits, true);
}

std::string formatFixed(double value, int decimals, bool thousands, const FormatSettings& fs)
{
    decimals = std::clamp(decimals, 0, 18);
    // fixedPrecision caps the significant digits and decimals caps the digits after the point. So
    // 1234.567 with 2 decimals keeps 6 digits, rounds to "123457" and prints "1234.57".
    const DecimalDigits d = toDecimal(value, fixedPrecision, decimals);
    if (auto special = specialFloatText(d); !special.empty())
        return special;
    // The integer part alone would exceed fixedPrecision digits, so the value is shown in general
    // form with 15 digits instead.
    if (d.exponent > fixedPrecision)
        return formatGeneral(value, 15, 0, fs);
    std::string out = d.negative ? "-" : "";
    const std::string whole = integerDigits(d);
    out += thousands ? groupThousands(whole, fs.thousandSeparator) : whole;
    if (decimals > 0) {
        out += fs.decimalSeparator;
        for (int i = 0; i < decimals; ++i)
            out += digitAt(d, d.exponent + i);
    }
    return out;
}

std::string formatCurrency(double value, int decimals, const FormatSettings& fs)
{
    // Formats the magnitude so that only the settings place the sign; thousands separators are
    // always on for currency.
    std::string number = formatFixed(std::fabs(value), decimals, true, fs);
    const std::string& c = fs.currencyString;
    // Uses the positive layout for NaN too, and for negatives that round to zero at these
    // decimals, so -0.001 with 2 decimals shows no negative marker.
    if (!(value < 0) || toDecimal(value, fixedPrecision, std::clamp(decimals, 0, 18)).digits.empty()) {
        switch (fs.currencyFormat) {
        case 1: return number + c;
        case 2: return c + " " + number;
        case 3: return number + " " + c;
        default: return c + number;
        }
    }
    switch (fs.negCurrFormat) {
    case 0: return "(" + c + number + ")";
    case 2: return c + "-" + number;
    case 3: return c + number + "-";
    case 4: return "(" + number + c + ")";
    case 5: return "-" + number + c;
    case 6: return number + "-" + c;
    case 7: return number + c + "-";
    case 8: return "-" + number + " " + c;
    case 9: return "-" + c + " " + number;
    case 10: return number + " " + c + "-";
    case 11: return c + " " + number + "-";
    case 12: return c + " -" + number;
    case 13: return number + "- " + c;
    case 14: return "(" + c + " " + number + ")";
    case 15: return "(" + number + " " + c + ")";
    // Any negCurrFormat not handled above, including 1, gets this "-$1" layout.
    default: return "-" + c + number;
    }
}

} // namespace kv::detail
