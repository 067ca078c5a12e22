// Delphi's FormatFloat: digit placeholders "0" (always shown) and "#" (shown when significant),
// the first "." as the decimal point, "," anywhere for thousand separators, "E+"/"E-" for
// scientific form, quoted literals, and up to three sections: positive;negative;zero.

#include "runtime/delphi/Delphi.h"
#include "runtime/delphi/FloatText.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace kv {

namespace {

using detail::DecimalDigits;
using detail::fixedPrecision;


// A quoted ";" does not split, and semicolons after the second stay in the third section:
// "a;b;c;d" gives "a", "b" and "c;d"; the tail is always pushed, so there are one to three
// sections.
std::vector<std::string_view> splitSections(std::string_view format)
{
    std::vector<std::string_view> sections;
    std::size_t start = 0;
    char quote = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == ';' && sections.size() < 2) {
            sections.push_back(format.substr(start, i - start));
            start = i + 1;
        }
    }
    sections.push_back(format.substr(start));
    return sections;
}

bool isExponentMark(std::string_view f, std::size_t i)
{
    // The sign is required, so "E5" is not an exponent mark and its letters print as literal text.
    return (f[i] == 'E' || f[i] == 'e') && i + 1 < f.size() && (f[i + 1] == '+' || f[i + 1] == '-');
}

// The placeholders of one section.
struct Layout {
    int digitCount = 0;      // placeholders ("0" and "#") of the mantissa
    int decimalIndex = -1;   // placeholders before the decimal point
    // INT_MAX and -1 mean the section has no "0" placeholder, which makes both minimum counts
    // below zero.
    int firstZero = INT_MAX;
    int lastZero = -1;
    bool thousands = false;
    bool scientific = false;

    explicit Layout(std::string_view f)
    {
        for (std::size_t i = 0; i < f.size(); ++i) {
            const char c = f[i];
            // Placeholders inside quotes are skipped; i lands on the closing quote and the loop's
            // ++i moves past it.
            if (c == '\'' || c == '"') {
                const std::size_t close = f.find(c, i + 1);
                i = close == std::string_view::npos ? f.size() : close;
            } else if (c == '0' || c == '#') {
                if (c == '0') {
                    firstZero = std::min(firstZero, digitCount);
                    lastZero = digitCount;
                }
                ++digitCount;
            } else if (c == '.') {
                // Only the first "." counts; SectionWriter ignores later ones too.
                if (decimalIndex < 0)
                    decimalIndex = digitCount;
            } else if (c == ',') {
                thousands = true;
            } else if (isExponentMark(f, i)) {
                scientific = true;
                // Skips "E+" or "E-" and the zeros after it, which are exponent digits, not
                // mantissa placeholders; the --i undoes the loop's ++i.
                i += 2;
                while (i < f.size() && f[i] == '0')
                    ++i;
                --i;
            }
        }
        if (decimalIndex < 0)
            decimalIndex = digitCount;
    }

    // For "#,#00.0#": placeholders #,#,0,0 before the point give decimalIndex 4 and firstZero 2,
    // so two integer digits are required; lastZero 4 gives one fraction digit, and there are two
    // fraction placeholders.
    int minIntegerDigits() const { return firstZero < decimalIndex ? decimalIndex - firstZero : 0; }
    int minFractionDigits() const { return lastZero >= decimalIndex ? lastZero - decimalIndex + 1 : 0; }
    int fractionPlaceholders() const { return digitCount - decimalIndex; }

    DecimalDigits digitsOf(double value) const
    {
        return scientific ? detail::toDecimal(value, std::max(digitCount, 1), 9999)
                          : detail::toDecimal(value, fixedPrecision, fractionPlaceholders());
    }
};

class SectionWriter {
public:
    SectionWriter(std::string_view section, const Layout& layout, const DecimalDigits& d, bool minus,
                  const FormatSettings& fs)
        : f_(section), layout_(layout), d_(d), fs_(fs)
    {
        if (minus)
            out_ += '-';
        // In scientific form the mantissa keeps decimalIndex digits before the point and the
        // exponent takes the rest; in fixed form d.exponent places the point, so digits "12345"
        // with exponent 3 read 123.45.
        integerPoint_ = layout.scientific ? layout.decimalIndex : d.exponent;
        integerDigits_ = std::max(integerPoint_, 0);
        const int significantFraction = int(d.digits.size()) - integerPoint_;
        // Fraction digits shown are at least the required zeros and at most the placeholders:
        // 123.45 with "0.0###" shows 2, with "0.0" shows 1.
        fractionShown_ = std::min(std::max(layout.minFractionDigits(), significantFraction), layout.fractionPlaceholders());
        // Forces leading zeros the layout asks for: 0.5 with "0.00" gets one integer digit
        // ("0.50"), with "#.00" none (".50").
        integerShown_ = std::max(integerDigits_, layout.minIntegerDigits());
    }

    std::string write()
    {
        int placeholder = 0;
        bool pointSeen = false;
        for (std::size_t i = 0; i < f_.size(); ++i) {
            const char c = f_[i];
            if (c == '\'' || c == '"') {
                const std::size_t close = f_.find(c, i + 1);
                out_.append(f_.substr(i + 1, close == std::string_view::npos ? std::string_view::npos : close - i - 1));
                i = close == std::string_view::npos ? f_.size() : close;
            } else if (c == '0' || c == '#') {
                // Placeholders are numbered in the same order Layout counted them, so p compares
                // directly with decimalIndex.
                placeholderAt(placeholder++);
            } else if (c == '.') {
                if (!pointSeen) {
                    pointSeen = true;
                    // Integer digits not yet written come before the point, so 12.5 with ".00"
                    // writes "12.50"; the separator itself appears only when a fraction digit
                    // follows.
                    leadingDigits(0);
                    if (fractionShown_ > 0)
                        out_ += fs_.decimalSeparator;
                }
            } else if (c == ',') {
                // a flag for the whole section, not a character of the result
            } else if (layout_.scientific && isExponentMark(f_, i)) {
                // exponent answers the index of its last character, so the loop's ++i resumes just
                // after the exponent.
                i = exponent(i);
            } else {
                out_ += c;
            }
        }
        return std::move(out_);
    }

private:
    // Digit of the integer position j (1 = units), counted from the decimal point.
    char integerDigit(int j) const
    {
        // Positions beyond the known digits read as '0', so digits "12" with exponent 5 give
        // 12000, and forced leading zeros come out as '0'.
        const int index = integerPoint_ - j;
        return index >= 0 && index < int(d_.digits.size()) ? d_.digits[std::size_t(index)] : '0';
    }

    char fractionDigit(int f) const
    {
        const int index = integerPoint_ + f - 1;
        return index >= 0 && index < int(d_.digits.size()) ? d_.digits[std::size_t(index)] : '0';
    }

    void integerPosition(int j)
    {
        // Positions above integerShown_ write nothing, which is how a "#" with no significant
        // digit stays silent.
        if (j > integerShown_)
            return;
        out_ += integerDigit(j);
        // The separator follows positions 4, 7, 10 and so on: writing j = 4 then the separator
        // gives "1,234".
        if (layout_.thousands && j > 1 && (j - 1) % 3 == 0)
            out_ += fs_.thousandSeparator;
    }

    // The integer digits beyond the placeholders go in front of the first one.
    void leadingDigits(int beyond)
    {
        // Runs once, at the first placeholder or point, writing every integer position above
        // `beyond`: "#0" with 12345 first writes "123" before the placeholders write "4" and "5".
        if (leadingDone_)
            return;
        leadingDone_ = true;
        for (int j = integerShown_; j > beyond; --j)
            integerPosition(j);
    }

    void placeholderAt(int p)
    {
        if (p < layout_.decimalIndex) {
            const int j = layout_.decimalIndex - p;
            leadingDigits(j);
            integerPosition(j);
        } else {
            leadingDigits(0);
            const int f = p - layout_.decimalIndex + 1;
            // Fraction placeholders past fractionShown_ write nothing, which drops insignificant
            // "#" digits.
            if (f <= fractionShown_)
                out_ += fractionDigit(f);
        }
    }

    // Writes E+00 / E-00 starting at i; answers the index of its last character.
    std::size_t exponent(std::size_t i)
    {
        // "E+" writes a sign for every exponent, "E-" only for negative ones.
        const bool alwaysSign = f_[i + 1] == '+';
        out_ += f_[i];
        i += 2;
        int minDigits = 0;
        while (i < f_.size() && f_[i] == '0') {
            ++minDigits;
            ++i;
        }
        // Zero (no digits) prints exponent 0; otherwise, if the digits are "123" with exponent 5
        // and one placeholder precedes the point, 5 - 1 = 4 gives "1.23E+04" for "0.00E+00".
        const int value = d_.digits.empty() ? 0 : d_.exponent - layout_.decimalIndex;
        if (value < 0)
            out_ += '-';
        else if (alwaysSign)
            out_ += '+';
        std::string digits = std::to_string(std::abs(value));
        // The exponent is padded to the count of zeros after the sign, but to no more than four
        // digits.
        if (int(digits.size()) < std::min(minDigits, 4))
            digits.insert(0, std::size_t(std::min(minDigits, 4)) - digits.size(), '0');
        out_ += digits;
        return i - 1;
    }

    std::string_view f_;
    const Layout& layout_;
    const DecimalDigits& d_;
    const FormatSettings& fs_;
    std::string out_;
    int integerPoint_ = 0;
    int integerDigits_ = 0;
    int integerShown_ = 0;
    int fractionShown_ = 0;
    bool leadingDone_ = false;
};

} // namespace

std::string FormatFloat(std::string_view format, double value, const FormatSettings& fs)
{
    // NaN, infinities and an empty format fall back to FloatToStr.
    if (std::isnan(value) || std::isinf(value) || format.empty())
        return FloatToStr(value, fs);
    const auto sections = splitSections(format);
    // A missing or empty section falls back to the first, so "0.00;;" formats every value with
    // "0.00".
    auto usable = [&](std::size_t i) { return i < sections.size() && !sections[i].empty(); };

    std::size_t chosen = 0;
    if (value < 0 && usable(1))
        chosen = 1;
    else if (value == 0 && usable(2))
        chosen = 2;
    Layout layout(sections[chosen]);
    DecimalDigits d = layout.digitsOf(value);
    // A value that rounds to zero is written by the zero section, and never as "-0".
    if (d.digits.empty() && value != 0 && usable(2) && chosen != 2) {
        chosen = 2;
        layout = Layout(sections[chosen]);
        d = layout.digitsOf(value);
    }
    // A fixed layout cannot hold more integer digits than fixedPrecision, so such values go
    // through FloatToStr.
    if (!layout.scientific && d.exponent > fixedPrecision)
        return FloatToStr(value, fs);
    // The second section writes its own sign, as in "(0.0)", and the zero section none, so only
    // the first section gets a minus.
    const bool minus = d.negative && chosen == 0;
    return SectionWriter(sections[chosen], layout, d, minus, fs).write();
}

std::string FormatFloat(std::string_view format, double value)
{
    return FormatFloat(format, value, formatSettings());
}

} // namespace kv
