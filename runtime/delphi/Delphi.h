#pragma once
// The formatting kit of the Delphi run-time library that the platform's texts are written in:
// Format, FormatFloat, FormatDateTime, StrToDateTime, TDateTime serials and FormatSettings.
// Message texts are always the format argument of Format, never of printf.

#include "runtime/delphi/FormatArg.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

// Days since 1899-12-30 (the OLE date); the fraction is the time of day. Negative values count
// back whole days while the fraction still moves forward in time, as OLE dates do: -1.25 is
// 1899-12-29 06:00.
using TDateTime = double;

TDateTime EncodeDate(int year, int month, int day);                      // EConvertError when invalid
TDateTime EncodeTime(int hour, int minute, int second, int millisecond);  // EConvertError when invalid
TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int millisecond);
// A date serial and a time of day joined the OLE way (the time moves away from zero for negative dates).
TDateTime ComposeDateTime(TDateTime date, TDateTime time);
struct DateParts { int year, month, day, hour, minute, second, millisecond, dayOfWeek; }; // dayOfWeek 1 = Sunday
// Rounds to the millisecond first, so 23:59:59.9999 is the next day's midnight. EConvertError for
// values outside 0001-01-01 .. 9999-12-31 and for NaN.
DateParts DecodeDateTime(TDateTime value);
TDateTime ToDateTime(std::chrono::system_clock::time_point utc);          // local time of the machine
TDateTime Now();                                                          // local time, through the clock seam

struct FormatSettings {
    char decimalSeparator = '.';
    char thousandSeparator = ',';
    char dateSeparator = '/';
    char timeSeparator = ':';
    std::string shortDateFormat = "dd/mm/yyyy";
    std::string longDateFormat = "dddd, d' de 'mmmm' de 'yyyy";
    std::string shortTimeFormat = "hh:nn";
    std::string longTimeFormat = "hh:nn:ss";
    std::string timeAMString = "a.m.";
    std::string timePMString = "p.m.";
    std::string currencyString = "$";
    int currencyFormat = 0;        // Delphi's CurrencyFormat (0: "$1")
    int negCurrFormat = 1;         // Delphi's NegCurrFormat (1: "-$1")
    int currencyDecimals = 2;
    int twoDigitYearCenturyWindow = 50;         // "30" read as a date is 2030 in 2025, "80" is 1980
    std::vector<std::string> shortMonthNames;   // 12, Spanish by default
    std::vector<std::string> longMonthNames;
    std::vector<std::string> shortDayNames;     // 7, Sunday first
    std::vector<std::string> longDayNames;
    FormatSettings();                           // Spanish defaults as above
    // The settings of the locale named by the environment (LC_ALL, LC_NUMERIC, LC_TIME, LANG); the
    // Spanish defaults when it names none or only the C/POSIX locale.
    static FormatSettings fromLocale();
};

// The calling thread's settings (a copy of the start-up settings until changed on that thread).
FormatSettings& formatSettings();
// The settings captured once, on first use; never changed afterwards.
const FormatSettings& startupFormatSettings();

// Delphi's Format: %[index:][-][width][.precision]type with the types d u e f g n m p s x and "%%";
// "*" takes index, width or precision from the arguments. A mismatch between a directive and its
// argument, or a missing argument, raises EConvertError with Delphi's message
// ("Format '%s' invalid or incompatible with argument", "No argument for format '%s'").
std::string Format(std::string_view format, const std::vector<FormatArg>& args);
std::string Format(std::string_view format, const std::vector<FormatArg>& args, const FormatSettings& fs);

// Delphi's format strings: 0 # . , E+ E- e+ e-, 'quoted' and "quoted" literals, up to three sections
// (positive;negative;zero) separated by ";".
std::string FormatFloat(std::string_view format, double value);
std::string FormatFloat(std::string_view format, double value, const FormatSettings& fs);
std::string FormatDateTime(std::string_view format, TDateTime value);
std::string FormatDateTime(std::string_view format, TDateTime value, const FormatSettings& fs);
// Parses with the short date format's order (d, m, y) and the separators; a time alone is accepted
// too. EConvertError when the text is not a date or date and time.
TDateTime StrToDateTime(std::string_view text);
TDateTime StrToDateTime(std::string_view text, const FormatSettings& fs);
TDateTime StrToDate(std::string_view text, const FormatSettings& fs);
TDateTime StrToTime(std::string_view text, const FormatSettings& fs);

// StrToInt and friends with Delphi's rules: leading blanks, an optional sign, decimal digits or a
// "$", "x" or "0x" hexadecimal prefix; nothing may follow the digits. Hexadecimal values use the full
// width of the type ("$FFFFFFFF" is -1).
int StrToInt(std::string_view text);                  // EConvertError "'%s' is not a valid integer value"
int StrToIntDef(std::string_view text, int def);
std::int64_t StrToInt64(std::string_view text);
std::string IntToStr(std::int64_t value);
// Blanks around the number are allowed, thousand separators are not.
double StrToFloat(std::string_view text, const FormatSettings& fs);   // "'%s' is not a valid floating point value"
std::string FloatToStr(double value, const FormatSettings& fs);  // 15 significant digits, general form

} // namespace kv
