/*
 * Turns an indicator's raw value text into page text. Raw dates and numbers are read with the
 * fixed service settings and written with the page's settings. FormatResult short-circuits failed
 * results, FormatIndicatorValue dispatches by type, and any exception along the way becomes the
 * bad-value text. Number formats are checked for oversized widths before Format sees them.
 */
#include "dashboard/template/IndicatorValueFormat.h"

#include "runtime/text/Text.h"
#include "runtime/text/Utf32.h"

#include <exception>

namespace kv::dashboard {

namespace {

// Widths and precisions above this are refused: a two-character format could otherwise ask for a
// million characters per row, and a page of thousands of rows would never finish.
constexpr int kMaxFormatNumber = 99;

// True when every width, precision and index in the format text stays within kMaxFormatNumber.
bool formatNumbersAreSmall(std::string_view format)
{
    std::size_t i = 0;
    // Each '%' starts a spec, and "%%" is a literal percent that is skipped whole.
    while ((i = format.find('%', i)) != std::string_view::npos) {
        ++i;
        if (i < format.size() && format[i] == '%') {
            ++i;
            continue;
        }
        // Walks index, width and precision parts such as "0:", "-8" or ".2", stopping at the
        // conversion letter; for example "%8.2f" checks 8 and 2, while "%100d" fails once 100
        // passes 99.
        while (i < format.size()) {
            const char c = format[i];
            if (c >= '0' && c <= '9') {
                int value = 0;
                while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
                    value = value * 10 + (format[i] - '0');
                    // The limit is checked digit by digit, so a long run of digits is refused
                    // before it can overflow int.
                    if (value > kMaxFormatNumber) return false;
                    ++i;
                }
            } else if (c == ':' || c == '.' || c == '-' || c == '*') {
                ++i;
            } else {
                break;
            }
        }
    }
    return true;
}

std::string formatNumber(std::string_view value, std::string_view format, const FormatSettings& page)
{
    double number = 0;
    try {
        number = StrToFloat(value, serviceValueSettings());
    } catch (const std::exception&) {
        number = 0;   // an unreadable number counts as zero
    }
    // The check comes after parsing, so an unreadable number with an oversized format still gives
    // the bad-value text rather than zero.
    if (!formatNumbersAreSmall(format)) return std::string(kBadValueText);
    return Format(format, {number}, page);
}

// Trimmed, then the first character upper case and the rest lower case.
std::string capitalised(std::string_view value)
{
    const std::string trimmed = text::trim(value);
    if (trimmed.empty()) return trimmed;
    // Splitting by code point keeps a multi-byte first character together instead of cutting
    // through its UTF-8 bytes.
    const std::u32string chars = text::toUtf32(trimmed);
    return text::upper(text::fromUtf32(chars.substr(0, 1))) + text::lower(text::fromUtf32(chars.substr(1)));
}

std::string formatText(std::string_view value, std::string_view format)
{
    // Format codes are matched exactly, so "u" or "Upper" leave the text unchanged.
    if (format == "U") return text::upper(value);
    if (format == "L") return text::lower(value);
    if (format == "C") return capitalised(value);
    return std::string(value);
}

} // namespace

const FormatSettings& serviceValueSettings()
{
    // Built on the first call and then shared by every later caller.
    static const FormatSettings settings = [] {
        FormatSettings fs;
        fs.dateSeparator = '/';
        fs.timeSeparator = ':';
        fs.shortDateFormat = "dd/mm/yyyy";
        fs.shortTimeFormat = "HH:nn:ss";
        fs.longTimeFormat = "HH:nn:ss";
        fs.thousandSeparator = ',';
        fs.decimalSeparator = '.';
        return fs;
    }();
    return settings;
}

FormatSettings CountryPageSettings(std::string_view countryCode)
{
    // Starts from the thread's settings and changes only the two number separators, so date and
    // time formats stay as they are.
    FormatSettings page = formatSettings();
    if (text::asciiEqualsIgnoreCase(countryCode, "AR") || text::asciiEqualsIgnoreCase(countryCode, "CL")) {
        page.thousandSeparator = '.';
        page.decimalSeparator = ',';
    }
    return page;
}

std::string FormatResult(std::string_view worked, std::string_view value, std::string_view type,
                         std::string_view format, const FormatSettings& page)
{
    // Only the exact text "N" marks a failure; any other text, including an empty one, goes on to
    // formatting.
    if (worked == "N") return std::string(kFailedValueText);
    return FormatIndicatorValue(value, type, format, page);
}

std::string FormatIndicatorValue(std::string_view value, std::string_view type, std::string_view format,
                                 const FormatSettings& page)
{
    try {
        if (type == "FECHA") return FormatDateTime(format, StrToDateTime(value, serviceValueSettings()), page);
        if (type == "NUMERO") return formatNumber(value, format, page);
        if (type == "CADENA") return formatText(value, format);
        // Type names are compared exactly, so lower-case or unknown types return the value as it
        // is.
        return std::string(value);
    } catch (const std::exception&) {
        return std::string(kBadValueText);
    }
}

} // namespace kv::dashboard
