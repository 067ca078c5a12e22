#pragma once
// Translation of the C library's locale data into Delphi's settings. Private to runtime/delphi.

#include <string>

namespace kv::detail {

struct ConvertedFormat {
    std::string format;     // Delphi date/time format; empty when nothing could be converted
    char separator = 0;     // the separator the locale writes ('/' or ':' stand for it in `format`)
};

// The locale the environment names for dates and numbers: LC_ALL, else LC_TIME, else LANG.
std::string environmentLocaleName();

// "%d.%m.%Y" -> "dd/mm/yyyy" with separator '.'; letters of literal text are quoted.
ConvertedFormat dateFormatFromStrftime(const std::string& strftimeFormat);
// "%H:%M:%S" -> "hh:nn:ss" with separator ':'; "%I" and "%p" become "hh" and "ampm".
ConvertedFormat timeFormatFromStrftime(const std::string& strftimeFormat);
// "hh:nn:ss ampm" -> "hh:nn ampm".
std::string withoutSeconds(const std::string& timeFormat);

// A one-byte separator as it stands; a multi-byte blank (no-break spaces) as ' '; otherwise fallback.
char singleCharSeparator(const char* text, char fallback);

} // namespace kv::detail
