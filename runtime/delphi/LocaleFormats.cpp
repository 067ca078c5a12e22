/*
 * Turns the C library's strftime date and time patterns into Delphi format strings for the format
 * settings. Each field conversion becomes its Delphi letters, literal text is quoted, and the
 * first ASCII punctuation found is taken as the locale's separator and written as the placeholder
 * "/" or ":", which FormatDateTime later prints as the settings' separator. The remaining
 * functions name the environment's locale, shorten a time format to hours and minutes, and reduce
 * a locale's separator string to a single character.
 */
#include "runtime/delphi/LocaleFormats.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

namespace kv::detail {

namespace {

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::string_view conversion(char c)
{
    // Conversions not listed give an empty string and vanish from the result; "mm/dd/yy" and
    // "hh:nn:ss" use Delphi's own separator tokens, while the "-" of "yyyy-mm-dd" stays literal.
    switch (c) {
    case 'd': return "dd";
    case 'e': return "d";
    case 'm': return "mm";
    case 'y': return "yy";
    case 'Y': return "yyyy";
    case 'b': case 'h': return "mmm";
    case 'B': return "mmmm";
    case 'a': return "ddd";
    case 'A': return "dddd";
    case 'H': case 'I': return "hh";
    case 'k': case 'l': return "h";
    case 'M': return "nn";
    case 'S': return "ss";
    case 'p': case 'P': return "ampm";
    case 'D': return "mm/dd/yy";
    case 'F': return "yyyy-mm-dd";
    case 'T': return "hh:nn:ss";
    case 'R': return "hh:nn";
    case 'r': return "hh:nn:ss ampm";
    case 'n': case 't': return " ";
    default: return {};
    }
}

// Converts the fields and quotes literal text; the first ASCII punctuation of the literal text is
// the separator and is written as `placeholder`.
ConvertedFormat convert(const std::string& f, char placeholder)
{
    ConvertedFormat out;
    std::string quoted;
    // Pending literal text is written in single quotes: "%d de %B" becomes "dd 'de' mmmm".
    auto flush = [&] {
        if (!quoted.empty())
            out.format += "'" + quoted + "'";
        quoted.clear();
    };
    for (std::size_t i = 0; i < f.size(); ++i) {
        const char c = f[i];
        if (c == '%' && i + 1 < f.size()) {
            char field = f[++i];
            // The E and O modifiers are dropped, so "%Ey" converts as "%y".
            if ((field == 'E' || field == 'O') && i + 1 < f.size())
                field = f[++i];
            // "%%" joins the literal text as a plain percent sign.
            if (field == '%') {
                quoted += '%';
                continue;
            }
            flush();
            out.format += conversion(field);
            continue;
        }
        // Digits and the double quote count as punctuation here; spaces, letters, the single quote
        // and non-ASCII bytes do not.
        const bool punctuation = static_cast<unsigned char>(c) < 0x80 && !isAsciiLetter(c) && c != ' ' && c != '\'';
        // "%d.%m.%Y" takes "." as the separator and writes both dots as the placeholder, giving
        // "dd/mm/yyyy"; other punctuation is copied as it stands.
        if (punctuation && (out.separator == 0 || c == out.separator)) {
            out.separator = c;
            flush();
            out.format += placeholder;
        } else if (c == ' ' || (punctuation && c != '\'' && c != '"')) {
            flush();
            out.format += c;
        } else if (c != '\'' && c != '"') {
            quoted += c;
        }
    }
    flush();
    // With no punctuation, as in "%d %B %Y", the separator is the placeholder itself, so it is
    // never 0.
    if (out.separator == 0)
        out.separator = placeholder;
    return out;
}

} // namespace

std::string environmentLocaleName()
{
    // Only these three variables are read; with none set, the answer is the empty string.
    for (const char* name : {"LC_ALL", "LC_TIME", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value)
            return value;
    }
    return {};
}

ConvertedFormat dateFormatFromStrftime(const std::string& strftimeFormat) { return convert(strftimeFormat, '/'); }

ConvertedFormat timeFormatFromStrftime(const std::string& strftimeFormat) { return convert(strftimeFormat, ':'); }

std::string withoutSeconds(const std::string& timeFormat)
{
    // Removes only the first "ss" and a ":" just before it: "hh:nn:ss ampm" gives "hh:nn ampm".
    const std::size_t s = timeFormat.find("ss");
    if (s == std::string::npos)
        return timeFormat;
    std::size_t start = s;
    if (start > 0 && timeFormat[start - 1] == ':')
        --start;
    return timeFormat.substr(0, start) + timeFormat.substr(s + 2);
}

char singleCharSeparator(const char* text, char fallback)
{
    if (!text || !*text)
        return fallback;
    if (std::strlen(text) == 1)
        return text[0];
    // The two multi-byte blanks compared here become a plain space; any other multi-byte text
    // gives fallback.
    if (std::strcmp(text, "\xc2\xa0") == 0 || std::strcmp(text, "\xe2\x80\xaf") == 0)
        return ' ';
    return fallback;
}

} // namespace kv::detail
