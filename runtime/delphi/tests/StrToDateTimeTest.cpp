/*
 * Checks StrToDateTime, StrToDate and StrToTime. Date parts are read in the order the settings'
 * shortDateFormat gives, and an optional time follows. OctoberClock is installed through
 * ScopedSeam so that dates without a year, and two-digit years, resolve against a fixed current
 * year. Bad text must raise EConvertError with the matching message, and text written by
 * FormatDateTime must read back to the same serial.
 */
#include "runtime/delphi/Delphi.h"

#include "runtime/core/Exceptions.h"
#include "runtime/core/Seams.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

// Returns 20000 whole days after the system_clock epoch on every call, which fixes the current
// year that the parser uses.
class OctoberClock : public Clock {
public:
    std::chrono::system_clock::time_point now() const override
    {
        return std::chrono::system_clock::time_point(std::chrono::hours(24 * 20000));   // 2024-10-04
    }
    std::chrono::steady_clock::time_point steadyNow() const override { return {}; }
};

// Sets only the order and separator of the date; the other settings keep their defaults.
FormatSettings withDateFormat(const char* shortDateFormat, char separator = '/')
{
    FormatSettings fs;
    fs.shortDateFormat = shortDateFormat;
    fs.dateSeparator = separator;
    return fs;
}

TEST(StrToDateTime, ReadsInTheOrderOfTheShortDateFormat)
{
    OctoberClock clock;
    ScopedSeam<Clock> scope(clock);
    struct Case { const char* shortDateFormat; char separator; const char* text; TDateTime expected; };
    // Two-digit years fall in the hundred years from 1974 to 2073 around the clock's 2024, so 73
    // gives 2073 and 74 gives 1974. "12:00 a.m." is midnight, and a time alone has day 0.
    const std::vector<Case> cases = {
        {"dd/mm/yyyy", '/', "05/03/2024", EncodeDate(2024, 3, 5)},
        {"mm/dd/yyyy", '/', "05/03/2024", EncodeDate(2024, 5, 3)},
        {"yyyy-mm-dd", '-', "2024-03-05", EncodeDate(2024, 3, 5)},
        {"d.m.yy", '.', " 5 . 3 . 24 ", EncodeDate(2024, 3, 5)},
        {"dd/mm/yyyy", '/', "29/02/2024", EncodeDate(2024, 2, 29)},
        {"dd/mm/yyyy", '/', "5/3", EncodeDate(2024, 3, 5)},           // current year
        {"mm/dd/yyyy", '/', "5/3", EncodeDate(2024, 5, 3)},
        {"dd/mm/yy", '/', "1/1/73", EncodeDate(2073, 1, 1)},           // century window of 50 years
        {"dd/mm/yy", '/', "1/1/74", EncodeDate(1974, 1, 1)},
        {"dd/mm/yyyy", '/', "1/1/0075", EncodeDate(75, 1, 1)},         // four digits are taken as written
        {"dd/mm/yyyy", '/', "05/03/2024 14:07", EncodeDateTime(2024, 3, 5, 14, 7, 0, 0)},
        {"dd/mm/yyyy", '/', "05/03/2024 14:07:09.045", EncodeDateTime(2024, 3, 5, 14, 7, 9, 45)},
        {"dd/mm/yyyy", '/', "05/03/2024 2:07 pm", EncodeDateTime(2024, 3, 5, 14, 7, 0, 0)},
        {"dd/mm/yyyy", '/', "05/03/2024 12:00 a.m.", EncodeDate(2024, 3, 5)},
        {"dd/mm/yyyy", '/', "30/12/1899 06:00", 0.25},
        {"dd/mm/yyyy", '/', "29/12/1899 06:00", -1.25},
        {"dd/mm/yyyy", '/', "14:07", EncodeTime(14, 7, 0, 0)},          // a time alone
    };
    for (const auto& c : cases)
        EXPECT_EQ(StrToDateTime(c.text, withDateFormat(c.shortDateFormat, c.separator)), c.expected) << c.text;
}

TEST(StrToDateTime, BadTextRaisesConvertError)
{
    OctoberClock clock;
    ScopedSeam<Clock> scope(clock);
    const FormatSettings fs = withDateFormat("dd/mm/yyyy");
    // The rejected texts include "05-03-2024", whose separator is not '/', "13:00 pm", whose hour
    // is past 12 with pm, and "05/03/12345", whose year has five digits.
    for (const char* text : {"", "   ", "hoy", "32/01/2024", "29/02/2023", "05/13/2024", "05-03-2024", "05/03/2024 x",
                             "05/03/2024 25:00", "05/03/2024 10:60", "05/03/", "5/3/2024/1", "13:00 pm", "05/03/12345"}) {
        try {
            StrToDateTime(text, fs);
            ADD_FAILURE() << "'" << text << "' was accepted";
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), "'" + std::string(text) + "' is not a valid date and time");
        }
    }
}

TEST(StrToDateTime, DateOnlyAndTimeOnlyReaders)
{
    const FormatSettings fs = withDateFormat("dd/mm/yyyy");
    EXPECT_EQ(StrToDate("05/03/2024", fs), EncodeDate(2024, 3, 5));
    EXPECT_EQ(StrToTime("23:59:59", fs), EncodeTime(23, 59, 59, 0));
    // StrToDate rejects a trailing time, and StrToTime rejects a date.
    EXPECT_THROW(StrToDate("05/03/2024 10:00", fs), EConvertError);
    EXPECT_THROW(StrToTime("05/03/2024", fs), EConvertError);
    // StrToDate's message says "valid date" rather than "valid date and time".
    try {
        StrToDate("x", fs);
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "'x' is not a valid date");
    }
}

// Text written by FormatDateTime with the same settings reads back to the same value.
TEST(StrToDateTime, ReadsWhatFormatDateTimeWrote)
{
    FormatSettings fs = withDateFormat("dd/mm/yyyy");
    // The values have whole seconds, so "hh:nn:ss" loses nothing. Year 1 and -1.5 also check the
    // ends of the range and negative serials.
    for (TDateTime v : {EncodeDateTime(2024, 2, 29, 23, 59, 59, 0), EncodeDateTime(1, 1, 1, 0, 0, 1, 0), -1.5, 0.0})
        EXPECT_EQ(StrToDateTime(FormatDateTime("ddddd hh:nn:ss", v, fs), fs), v);
}

} // namespace
} // namespace kv
