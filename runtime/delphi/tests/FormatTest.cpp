/*
 * Checks Format's directives, argument indexes, widths and precisions against FormatArg lists,
 * with fixed separators unless a test supplies its own settings. Type mismatches, unknown
 * directives and missing arguments must raise EConvertError, with the message quoting the format
 * cut to 31 bytes. A final test shows that Format without settings uses the calling thread's
 * formatSettings.
 */
#include "runtime/delphi/Delphi.h"

#include "runtime/core/Exceptions.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>

namespace kv {
namespace {

// Fixes the separators so the expected texts do not depend on the Spanish defaults.
FormatSettings plain()
{
    FormatSettings fs;
    fs.decimalSeparator = '.';
    fs.thousandSeparator = ',';
    return fs;
}

TEST(Format, Directives)
{
    struct Case { const char* format; std::vector<FormatArg> args; const char* expected; };
    // Worked rules from the table: %u prints -1 as a 32-bit value for an int and as a 64-bit value
    // for std::int64_t. Precision pads digits after the sign: -12 with %.5d gives -00012. %f
    // defaults to two decimals and rounds half away from zero: 2.5 with %.0f gives 3. %*d takes
    // the width from the arguments, and a negative width left-aligns. After "%1:s %0:s", a plain
    // %s continues from index 1, giving "b a b".
    const std::vector<Case> cases = {
        {"%s y %s", {"uno", std::string("dos")}, "uno y dos"},
        {"%d|%5d|%-5d|%.5d|%8.5d", {42, 42, 42, 42, 42}, "42|   42|42   |00042|   00042"},
        {"%d %.5d %6d", {-12, -12, -12}, "-12 -00012    -12"},
        {"%.0d", {0}, "0"},
        {"%u %u", {-1, std::int64_t(-1)}, "4294967295 18446744073709551615"},
        {"%x %X %.4x", {255, -1, 10}, "FF FFFFFFFF 000A"},
        {"%x", {std::int64_t(-2)}, "FFFFFFFFFFFFFFFE"},
        {"%x %d", {UINT64_MAX, UINT64_MAX}, "FFFFFFFFFFFFFFFF 18446744073709551615"},
        {"%d %d", {INT64_MIN, short(-7)}, "-9223372036854775808 -7"},
        {"%f %.3f %.0f %.0f", {1.5, -2.0625, 0.5, 2.5}, "1.50 -2.063 1 3"},
        {"%.2f %.2f", {0.125, -0.001}, "0.13 0.00"},
        {"%n %.0n %n", {1234567.891, -1234.5, 999.999}, "1,234,567.89 -1,235 1,000.00"},
        {"%e|%.3e|%.1e", {1234.5, -0.00012345, 0.0}, "1.23450000000000E+003|-1.23E-004|0E+000"},
        {"%g %g %g %g", {2.2, 1e20, 0.00001, 0.000001}, "2.2 1E020 0.00001 1E-006"},
        {"%g %.3g", {123456789012345.0, 1234.5}, "123456789012345 1.23E003"},
        {"%m %m", {1234.5, -3.0}, "$1,234.50 -$3.00"},
        {"%s %.3s %5s %-5s|", {"José", "Ñandú", "ñ", "ñ"}, "José Ñan     ñ ñ    |"},
        {"%s%s", {'a', 'b'}, "ab"},
        {"%1:s %0:s %s", {"a", "b"}, "b a b"},
        {"%d %d %0:d %d", {10, 20}, "10 20 10 20"},
        {"%*d|%-*d|%.*f", {4, 7, 3, 7, 1, 2.25}, "   7|7  |2.3"},
        {"%*d", {-3, 7}, "7  "},
        {"100%% %s", {"ok"}, "100% ok"},
        {"Qtr %dº Trimestre", {3}, "Qtr 3º Trimestre"},
        {"%f %f", {std::nan(""), -INFINITY}, "NAN -INF"},
        {"sin nada", {}, "sin nada"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Format(c.format, c.args, plain()), c.expected) << c.format;
}

TEST(Format, PointersShowAllTheirHexDigits)
{
    int x = 0;
    const std::string text = Format("%p", {&x});
    // A pointer is written as two hex digits per byte, with leading zeros kept.
    EXPECT_EQ(text.size(), sizeof(void*) * 2);
    EXPECT_EQ(text.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    // A null pointer prints zeros at the same full width.
    EXPECT_EQ(Format("%p", {nullptr}), std::string(sizeof(void*) * 2, '0'));
}

TEST(Format, SettingsGiveTheSeparatorsAndCurrency)
{
    FormatSettings fs;
    fs.decimalSeparator = ',';
    fs.thousandSeparator = '.';
    fs.currencyString = "€";
    fs.currencyFormat = 3;
    fs.negCurrFormat = 8;
    // %.1f rounds 0.25 half away from zero to 0,3 using the ',' decimal separator. %m places the
    // "€" currency string after the amount, as the expected text shows.
    EXPECT_EQ(Format("%n %.1f %m %m", {1234.5, 0.25, 1234.5, -1.0}, fs), "1.234,50 0,3 1.234,50 € -1,00 €");
}

// Errors show the format (at most 31 characters) in Delphi's words; the texts are never given to
// printf, so directives inside them cannot misbehave.
TEST(Format, MismatchesAndMissingArgumentsRaiseConvertErrors)
{
    // Messages quote at most 31 bytes of the format without splitting a character:
    // "ññññññññññññññ%dñ" is 32 bytes, and its cut ends at 30 bytes because the last ñ would not
    // fit whole.
    struct Case { const char* format; std::vector<FormatArg> args; const char* message; };
    const std::vector<Case> cases = {
        {"%d", {"x"}, "Format '%d' invalid or incompatible with argument"},
        {"%s", {5}, "Format '%s' invalid or incompatible with argument"},
        {"%f", {1}, "Format '%f' invalid or incompatible with argument"},
        {"%x", {1.5}, "Format '%x' invalid or incompatible with argument"},
        {"%d", {'c'}, "Format '%d' invalid or incompatible with argument"},
        {"%p", {1}, "Format '%p' invalid or incompatible with argument"},
        {"%k", {1}, "Format '%k' invalid or incompatible with argument"},
        {"abc%", {}, "Format 'abc%' invalid or incompatible with argument"},
        {"%*d", {"w", 1}, "Format '%*d' invalid or incompatible with argument"},
        {"%s %s", {"a"}, "No argument for format '%s %s'"},
        {"%3:s", {"a"}, "No argument for format '%3:s'"},
        {"Cliente %s con saldo %d en la cuenta %s", {"a", 1}, "No argument for format 'Cliente %s con saldo %d en la c'"},
        {"ññññññññññññññ%dñ", {"x"}, "Format 'ññññññññññññññ%d' invalid or incompatible with argument"},
    };
    for (const auto& c : cases) {
        try {
            Format(c.format, c.args, plain());
            // Reached only if Format returned, so a format that fails to raise is reported instead
            // of passing silently.
            ADD_FAILURE() << c.format << " did not raise";
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
}

TEST(Format, UsesTheThreadSettingsByDefault)
{
    // The thread's settings are copied and restored, so the changed separator does not leak into
    // other tests on this thread.
    const FormatSettings saved = formatSettings();
    formatSettings().decimalSeparator = ',';
    // With no settings argument, the thread's ',' is used, and 1.25 rounds half away from zero to
    // "1,3".
    EXPECT_EQ(Format("%.1f", {1.25}), "1,3");
    formatSettings() = saved;
}

} // namespace
} // namespace kv
