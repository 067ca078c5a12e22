// StrToDate, StrToTime and StrToDateTime with Delphi's scanning rules: numbers of up to four
// digits in the order of the short date format, blanks allowed around the separators, an optional
// time with hours, minutes, seconds, milliseconds and an am/pm marker.

#include "runtime/delphi/Delphi.h"

#include "runtime/core/Exceptions.h"

#include <optional>
#include <strings.h>

namespace kv {

namespace {

enum class DateOrder { DMY, MDY, YMD };

// The order of the first of d, m and y in the short date format; month first when it names none.
DateOrder dateOrder(const std::string& shortDateFormat)
{
    for (char c : shortDateFormat) {
        switch (c | 0x20) {
        case 'd': return DateOrder::DMY;
        case 'm': return DateOrder::MDY;
        case 'y': return DateOrder::YMD;
        default: break;
        }
    }
    return DateOrder::MDY;
}

class Scanner {
public:
    Scanner(std::string_view text, const FormatSettings& fs) : s_(text), fs_(fs) {}

    void blanks()
    {
        while (pos_ < s_.size() && s_[pos_] == ' ')
            ++pos_;
    }
    bool atEnd()
    {
        blanks();
        return pos_ >= s_.size();
    }

    // A longer run of digits is refused rather than split into a year and an hour.
    static constexpr int maxDigits = 4;
    struct Number { int value; int digits; };
    std::optional<Number> number()
    {
        blanks();
        Number n{0, 0};
        while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9') {
            if (++n.digits > maxDigits)
                return std::nullopt;
            n.value = n.value * 10 + (s_[pos_] - '0');
            ++pos_;
        }
        if (n.digits == 0)
            return std::nullopt;
        return n;
    }

    bool character(char c)
    {
        blanks();
        if (pos_ < s_.size() && s_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }

    bool word(std::string_view w)
    {
        blanks();
        if (!w.empty() && pos_ + w.size() <= s_.size() && strncasecmp(s_.data() + pos_, w.data(), w.size()) == 0) {
            pos_ += w.size();
            return true;
        }
        return false;
    }

    std::optional<TDateTime> date();
    std::optional<TDateTime> time();

private:
    int currentYear() const { return DecodeDateTime(Now()).year; }
    int fullYear(Number y) const;

    std::string_view s_;
    const FormatSettings& fs_;
    std::size_t pos_ = 0;
};

// Two-digit years fall in the century window that ends `twoDigitYearCenturyWindow` years from now.
int Scanner::fullYear(Number y) const
{
    if (y.digits > 2)
        return y.value;
    const int base = currentYear() - fs_.twoDigitYearCenturyWindow;
    int year = y.value + base / 100 * 100;
    if (fs_.twoDigitYearCenturyWindow > 0 && year < base)
        year += 100;
    return year;
}

std::optional<TDateTime> Scanner::date()
{
    const auto n1 = number();
    if (!n1 || !character(fs_.dateSeparator))
        return std::nullopt;
    const auto n2 = number();
    if (!n2)
        return std::nullopt;
    std::optional<Number> n3;
    if (character(fs_.dateSeparator)) {
        n3 = number();
        if (!n3)
            return std::nullopt;
    }
    int y, m, d;
    const DateOrder order = dateOrder(fs_.shortDateFormat);
    if (!n3) {   // two numbers: day and month of the current year
        y = currentYear();
        d = order == DateOrder::DMY ? n1->value : n2->value;
        m = order == DateOrder::DMY ? n2->value : n1->value;
    } else if (order == DateOrder::DMY) {
        d = n1->value, m = n2->value, y = fullYear(*n3);
    } else if (order == DateOrder::MDY) {
        m = n1->value, d = n2->value, y = fullYear(*n3);
    } else {
        y = fullYear(*n1), m = n2->value, d = n3->value;
    }
    try {
        return EncodeDate(y, m, d);
    } catch (const EConvertError&) {
        return std::nullopt;
    }
}

std::optional<TDateTime> Scanner::time()
{
    const auto hour = number();
    if (!hour)
        return std::nullopt;
    int minute = 0, second = 0, ms = 0;
    if (character(fs_.timeSeparator)) {
        const auto m = number();
        if (!m)
            return std::nullopt;
        minute = m->value;
        if (character(fs_.timeSeparator)) {
            const auto sec = number();
            if (!sec)
                return std::nullopt;
            second = sec->value;
            if (character(fs_.decimalSeparator)) {
                const auto milli = number();
                if (!milli)
                    return std::nullopt;
                ms = milli->value;
            }
        }
    }
    int h = hour->value;
    const bool am = word(fs_.timeAMString) || word("AM");
    const bool pm = !am && (word(fs_.timePMString) || word("PM"));
    if (am || pm) {
        if (h == 0 || h > 12)
            return std::nullopt;
        h = h % 12 + (pm ? 12 : 0);
    }
    try {
        return EncodeTime(h, minute, second, ms);
    } catch (const EConvertError&) {
        return std::nullopt;
    }
}

[[noreturn]] void notValid(std::string_view text, const char* what)
{
    throw EConvertError("'" + std::string(text) + "' is not a valid " + what);
}

} // namespace

TDateTime StrToDate(std::string_view text, const FormatSettings& fs)
{
    Scanner s(text, fs);
    const auto date = s.date();
    if (!date || !s.atEnd())
        notValid(text, "date");
    return *date;
}

TDateTime StrToTime(std::string_view text, const FormatSettings& fs)
{
    Scanner s(text, fs);
    const auto time = s.time();
    if (!time || !s.atEnd())
        notValid(text, "time");
    return *time;
}

TDateTime StrToDateTime(std::string_view text, const FormatSettings& fs)
{
    Scanner s(text, fs);
    if (const auto date = s.date()) {
        if (s.atEnd())
            return *date;
        if (const auto time = s.time(); time && s.atEnd())
            return ComposeDateTime(*date, *time);
    }
    // Without a date, a time alone is a time on 1899-12-30.
    Scanner timeOnly(text, fs);
    if (const auto time = timeOnly.time(); time && timeOnly.atEnd())
        return *time;
    notValid(text, "date and time");
}

TDateTime StrToDateTime(std::string_view text) { return StrToDateTime(text, formatSettings()); }

} // namespace kv
