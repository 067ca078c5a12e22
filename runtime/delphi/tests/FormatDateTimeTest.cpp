/*
 * Checks FormatDateTime against one fixed instant with the default FormatSettings, whose Spanish
 * names, separators and am/pm strings appear in the expected texts. The tests cover each
 * specifier, twelve-hour edges, separators taken from the settings, serials at and before day 0,
 * and how far a settings format that refers to itself is expanded.
 */
#include "runtime/delphi/Delphi.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

// 45 ms, 7 minutes and 9 seconds are small on purpose, so the one-letter and padded forms differ:
// z gives "45" and zzz gives "045".
const TDateTime sample = EncodeDateTime(2024, 3, 5, 14, 7, 9, 45);   // a Tuesday afternoon

TEST(FormatDateTime, Specifiers)
{
    const FormatSettings fs;   // Spanish defaults
    struct Case { const char* format; const char* expected; };
    const std::vector<Case> cases = {
        {"d/m/yy", "5/3/24"},
        {"dd/mm/yyyy", "05/03/2024"},
        {"ddd dddd", "mar martes"},
        {"mmm mmmm", "mar marzo"},
        {"h:n:s.z", "14:7:9.45"},
        {"hh:nn:ss.zzz", "14:07:09.045"},
        {"hh:mm", "14:07"},                  // m right after an hour means minutes
        {"hh 'h' mm", "14 h 07"},
        {"mm/dd hh", "03/05 14"},
        {"h:nn am/pm", "2:07 pm"},
        {"h:nn AM/PM", "2:07 PM"},
        {"hh:nn a/p", "02:07 p"},
        {"h:nn ampm", "2:07 p.m."},
        {"ddddd", "05/03/2024"},
        {"dddddd", "martes, 5 de marzo de 2024"},
        {"t", "14:07"},
        {"tt", "14:07:09"},
        {"c", "05/03/2024 14:07:09"},
        {"yyyy-mm-dd\"T\"hh:nn:ss", "2024-03-05T14:07:09"},
        {"'dd' dd", "dd 05"},
        {"", "05/03/2024 14:07:09"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatDateTime(c.format, sample, fs), c.expected) << c.format;
}

TEST(FormatDateTime, TwelveHourClockEdges)
{
    const FormatSettings fs;
    // Hours 0 and 12 both print as 12: midnight is "12 am", noon is "12 pm" and 23:00 is "11 pm".
    EXPECT_EQ(FormatDateTime("h am/pm", EncodeTime(0, 0, 0, 0), fs), "12 am");
    EXPECT_EQ(FormatDateTime("h am/pm", EncodeTime(12, 0, 0, 0), fs), "12 pm");
    EXPECT_EQ(FormatDateTime("h am/pm", EncodeTime(23, 0, 0, 0), fs), "11 pm");
    EXPECT_EQ(FormatDateTime("c", EncodeDate(2024, 3, 5), fs), "05/03/2024");   // midnight: no time
}

// "/" and ":" stand for the separators of the settings, as the diagnostic log's time stamps need.
TEST(FormatDateTime, SeparatorsComeFromTheSettings)
{
    FormatSettings fs;
    const std::string format = "yyyy/mm/dd hh:mm:ss:zzz";
    // The "mm" after "hh" reads as minutes, so the default separators give "14:07:09"; zzz adds
    // the milliseconds.
    EXPECT_EQ(FormatDateTime(format, sample, fs), "2024/03/05 14:07:09:045");
    fs.dateSeparator = '-';
    fs.timeSeparator = '.';
    EXPECT_EQ(FormatDateTime(format, sample, fs), "2024-03-05 14.07.09.045");
    EXPECT_EQ(FormatDateTime("ddddd", sample, fs), "05-03-2024");
}

TEST(FormatDateTime, NegativeSerialsAndTheEpoch)
{
    const FormatSettings fs;
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn", 0, fs), "1899-12-30 00:00");
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn", -1.25, fs), "1899-12-29 06:00");
    // 0.999999999 lies within half a millisecond of the next day, so it rounds up to 1899-12-31
    // 00:00:00.000, as DecodeDateTime does.
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", 0.999999999, fs), "1899-12-31 00:00:00.000");
}

// A settings format that names itself is expanded one level only.
TEST(FormatDateTime, NestedFormatsStopAtOneLevel)
{
    FormatSettings fs;
    fs.shortDateFormat = "ddddd";
    // ddddd expands to shortDateFormat, which is ddddd again; at that second level it writes
    // nothing, so only the literal "|" remains.
    EXPECT_EQ(FormatDateTime("ddddd|", sample, fs), "|");
}

} // namespace
} // namespace kv
