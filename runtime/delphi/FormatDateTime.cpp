// Delphi's FormatDateTime.

#include "runtime/delphi/Delphi.h"

#include <cstring>
#include <strings.h>

namespace kv {

namespace {

// Formats nested through c, ddddd, dddddd, t and tt go one level deep only, so a settings format
// that names itself cannot recurse.
constexpr int maxNesting = 2;

// Compares ASCII letters without regard to case, and answers false rather than reading past the
// end when fewer than strlen(word) characters remain after pos.
bool startsWithIgnoringCase(std::string_view s, std::size_t pos, const char* word)
{
    const std::size_t n = std::strlen(word);
    return pos + n <= s.size() && strncasecmp(s.data() + pos, word, n) == 0;
}

char upperAscii(char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; }
bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Decodes the value into its parts once, in the constructor, then walks the format and writes into
// out_; fs_ is held by reference, so the settings must outlive the formatter.
class DateTimeFormatter {
public:
    DateTimeFormatter(TDateTime value, const FormatSettings& fs) : p_(DecodeDateTime(value)), fs_(fs) {}

    std::string run(std::string_view format)
    {
        // An empty format behaves as "c": the short date, then the long time when the time is not
        // midnight.
        append(format.empty() ? std::string_view("c") : format, 0);
        return std::move(out_);
    }

private:
    // Pads with zeros up to minDigits but never cuts longer values: 7 with minDigits 2 gives "07",
    // and 2024 with 2 stays "2024".
    void number(int value, int minDigits)
    {
        std::string digits = std::to_string(value);
        if (int(digits.size()) < minDigits)
            out_.append(std::size_t(minDigits) - digits.size(), '0');
        out_ += digits;
    }

    // A names list too short for the index writes the number instead, as two digits, so month 3
    // with only two month names gives "03".
    void name(const std::vector<std::string>& names, int index, int fallback)
    {
        if (index >= 0 && std::size_t(index) < names.size())
            out_ += names[std::size_t(index)];
        else
            number(fallback, 2);
    }

    // A 12-hour clock is used when the next "a" or "h" outside quotes after an hour starts an
    // am/pm marker, as Delphi looks ahead.
    static bool twelveHourClockAhead(std::string_view f, std::size_t pos)
    {
        // The first unquoted "a" decides, even if it starts no marker; an "h" ends the search even
        // inside quotes, and either quote character toggles quoting. "h:nn am/pm" answers true,
        // "hh:nn" false.
        bool quoted = false;
        for (; pos < f.size(); ++pos) {
            const char c = f[pos];
            if ((c == 'a' || c == 'A') && !quoted)
                return startsWithIgnoringCase(f, pos, "am/pm") || startsWithIgnoringCase(f, pos, "a/p")
                    || startsWithIgnoringCase(f, pos, "ampm");
            if (c == 'h' || c == 'H')
                return false;
            if (c == '\'' || c == '"')
                quoted = !quoted;
        }
        return false;
    }

    // Answers whether the "a" at pos began an am/pm marker, and writes it.
    bool amPm(std::string_view f, std::size_t& pos)
    {
        // "am/pm" and "a/p" copy the format's own letters, so their case is kept: at 15:00 "AM/PM"
        // writes "PM" and "a/p" writes "p"; only "ampm" uses the settings strings.
        const bool pm = p_.hour >= 12;
        if (startsWithIgnoringCase(f, pos, "am/pm")) {
            out_.append(f.substr(pos + (pm ? 3 : 0), 2));
            pos += 5;
        } else if (startsWithIgnoringCase(f, pos, "a/p")) {
            out_ += f[pos + (pm ? 2 : 0)];
            pos += 3;
        } else if (startsWithIgnoringCase(f, pos, "ampm")) {
            out_ += pm ? fs_.timePMString : fs_.timeAMString;
            pos += 4;
        } else {
            // pos stays unchanged here, so the caller can write the "a" as a plain character.
            return false;
        }
        return true;
    }

    void append(std::string_view f, int level)
    {
        // Each nested format runs one level lower, so "c" at level 0 expands the short date format
        // at level 1, and a "c" inside that one writes nothing.
        if (level >= maxNesting)
            return;
        // Only letters update lastToken, so in "h:m" the ":" between them still lets "m" become
        // minutes.
        char lastToken = ' ';
        std::size_t pos = 0;
        while (pos < f.size()) {
            const char c = f[pos];
            // A run of one repeated character (case included) is one token, so "yyyy" has count 4
            // and "mmm" count 3.
            std::size_t count = 1;
            while (pos + count < f.size() && f[pos + count] == c)
                ++count;
            char token = upperAscii(c);
            if (isAsciiLetter(c)) {
                if (token == 'M' && lastToken == 'H')
                    token = 'N';   // "m" right after an hour means minutes
                lastToken = token;
            }
            switch (token) {
            // One or two y's give the year modulo 100 as two digits; three or more give at least
            // four digits.
            case 'Y': count <= 2 ? number(p_.year % 100, 2) : number(p_.year, 4); break;
            case 'M':
                // "m" gives 3, "mm" gives "03", "mmm" the short name and four or more m's the long
                // name, indexed from month 1.
                if (count <= 2)
                    number(p_.month, int(count));
                else
                    name(count == 3 ? fs_.shortMonthNames : fs_.longMonthNames, p_.month - 1, p_.month);
                break;
            case 'D':
                // "d"/"dd" give the day number, "ddd"/"dddd" the day names indexed by dayOfWeek -
                // 1, "ddddd" the short date format and six or more d's the long date format.
                if (count <= 2)
                    number(p_.day, int(count));
                else if (count <= 4)
                    name(count == 3 ? fs_.shortDayNames : fs_.longDayNames, p_.dayOfWeek - 1, p_.day);
                else
                    append(count == 5 ? fs_.shortDateFormat : fs_.longDateFormat, level + 1);
                break;
            case 'H': {
                int hour = p_.hour;
                // The look-ahead starts after the whole run of h's, so hour 0 becomes 12 and hour
                // 13 becomes 1 on a 12-hour clock.
                if (twelveHourClockAhead(f, pos + count)) {
                    hour %= 12;
                    if (hour == 0)
                        hour = 12;
                }
                number(hour, count == 1 ? 1 : 2);
                break;
            }
            case 'N': number(p_.minute, count == 1 ? 1 : 2); break;
            case 'S': number(p_.second, count == 1 ? 1 : 2); break;
            // "z" and "zz" print milliseconds unpadded, three or more pad to three digits: 5 ms
            // gives "5" or "005".
            case 'Z': number(p_.millisecond, count <= 2 ? 1 : 3); break;
            case 'T': append(count == 1 ? fs_.shortTimeFormat : fs_.longTimeFormat, level + 1); break;
            case 'C':
                append(fs_.shortDateFormat, level + 1);
                // The time part is added only when some time field is nonzero, so midnight prints
                // the date alone.
                if (p_.hour || p_.minute || p_.second || p_.millisecond) {
                    out_ += ' ';
                    append(fs_.longTimeFormat, level + 1);
                }
                break;
            case 'A': {
                std::size_t at = pos;
                // When this "a" starts no marker, it is written alone and count is reset to 1 so
                // the next "a" of the run is tried again: in "aam/pm" the first "a" is literal and
                // "am/pm" follows.
                if (amPm(f, at)) {
                    pos = at;
                    // amPm has already moved pos past the marker, so the pos += count at the end
                    // of the loop is skipped.
                    continue;
                }
                out_ += c;
                count = 1;
                break;
            }
            case '/':
            case ':': {
                const char separator = token == '/' ? fs_.dateSeparator : fs_.timeSeparator;
                // A separator of '\0' in the settings makes "/" or ":" write nothing.
                if (separator != '\0')
                    out_.append(count, separator);
                break;
            }
            case '\'':
            case '"': {
                // The text between matching quotes is copied without them; an unclosed quote takes
                // the rest of the format, and "''" writes nothing.
                const std::size_t close = f.find(c, pos + 1);
                out_.append(f.substr(pos + 1, close == std::string_view::npos ? std::string_view::npos : close - pos - 1));
                pos = close == std::string_view::npos ? f.size() : close + 1;
                continue;
            }
            default: out_.append(count, c); break;
            }
            pos += count;
        }
    }

    DateParts p_;
    const FormatSettings& fs_;
    std::string out_;
};

} // namespace

std::string FormatDateTime(std::string_view format, TDateTime value, const FormatSettings& fs)
{
    return DateTimeFormatter(value, fs).run(format);
}

std::string FormatDateTime(std::string_view format, TDateTime value)
{
    return FormatDateTime(format, value, formatSettings());
}

} // namespace kv
