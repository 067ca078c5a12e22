// TDateTime serials: the OLE day count from 1899-12-30 in the proleptic Gregorian calendar.

#include "runtime/delphi/Delphi.h"

#include "runtime/core/Exceptions.h"
#include "runtime/core/Seams.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>

namespace kv {

namespace {

// Milliseconds in one day; a serial's fraction times this is the time of day in milliseconds.
constexpr std::int64_t msPerDay = 86400000;

// Days from 1970-01-01 (H. Hinnant's civil-days algorithm).
constexpr std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    // Counts years from March, so February and its leap day end the counting year; a January or
    // February date belongs to the previous such year.
    y -= m <= 2;
    // Splits years into 400-year eras, after which the Gregorian calendar repeats; subtracting 399
    // first makes the division round down for negative years.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + std::int64_t(doe) - 719468;
}

// The inverse of daysFromCivil: finds the era, the year within it and the March-based day of year,
// then maps back to a January-based month and moves January and February into the next calendar
// year.
void civilFromDays(std::int64_t z, int& year, int& month, int& day)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = int(doy - (153 * mp + 2) / 5 + 1);
    month = int(mp < 10 ? mp + 3 : mp - 9);
    year = int(std::int64_t(yoe) + era * 400 + (month <= 2));
}

// A constant expression, so that serials computed during static initialisation are right too.
constexpr std::int64_t oleEpoch = daysFromCivil(1899, 12, 30);
// DecodeDateTime rejects day numbers outside firstDay..lastDay, the serials of the dates in these
// trailing comments.
constexpr std::int64_t firstDay = -693593;   // 0001-01-01
constexpr std::int64_t lastDay = 2958465;    // 9999-12-31

bool isLeapYear(int y) { return y % 4 == 0 && (y % 100 != 0 || y % 400 == 0); }

int daysInMonth(int y, int m)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeapYear(y) ? 29 : days[m - 1];
}

} // namespace

TDateTime EncodeDate(int year, int month, int day)
{
    // Checking the day against daysInMonth lets 29 February through only in leap years: (2024, 2,
    // 29) encodes, while (2023, 2, 29) throws.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month))
        throw EConvertError("Invalid argument to date encode");
    // The serial is the day difference from 1899-12-30, so (1899, 12, 31) gives 1.0 and (1899, 12,
    // 29) gives -1.0.
    return double(daysFromCivil(year, unsigned(month), unsigned(day)) - oleEpoch);
}

TDateTime EncodeTime(int hour, int minute, int second, int millisecond)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0
        || millisecond > 999)
        throw EConvertError("Invalid argument to time encode");
    // The largest input, 23:59:59.999, is 86399999 ms, which still fits an int, and it divides to
    // just under 1.0.
    return double(((hour * 60 + minute) * 60 + second) * 1000 + millisecond) / double(msPerDay);
}

TDateTime ComposeDateTime(TDateTime date, TDateTime time)
{
    // Keeps the date's whole days and adds or subtracts the time's fraction. Date -1 with time
    // 0.25 gives -1.25, which is 1899-12-29 06:00.
    const double day = std::trunc(date);
    const double fraction = std::fabs(time - std::trunc(time));
    return date < 0 ? day - fraction : day + fraction;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int millisecond)
{
    return ComposeDateTime(EncodeDate(year, month, day), EncodeTime(hour, minute, second, millisecond));
}

DateParts DecodeDateTime(TDateTime value)
{
    // These bounds allow one extra day on each side so that a value near a limit can still round
    // into range; the exact day check follows the rounding.
    if (!std::isfinite(value) || value < double(firstDay - 1) || value > double(lastDay + 1))
        throw EConvertError("Invalid date and time value");
    // Rounding the whole value first makes 0.99999999 the next midnight, not 23:59:59.1000.
    const std::int64_t ms = std::llround(value * double(msPerDay));
    // For -1.25, ms is -108000000, days is -1, and timeMs is 21600000, which is 06:00.
    const std::int64_t days = ms / msPerDay;   // towards zero: the OLE day of a negative value
    const std::int64_t timeMs = std::llabs(ms) % msPerDay;
    if (days < firstDay || days > lastDay)
        throw EConvertError("Invalid date and time value");
    DateParts p{};
    civilFromDays(days + oleEpoch, p.year, p.month, p.day);
    p.hour = int(timeMs / 3600000);
    p.minute = int(timeMs / 60000 % 60);
    p.second = int(timeMs / 1000 % 60);
    p.millisecond = int(timeMs % 1000);
    // The offset sends day 0 to 7 (Saturday) and day 1 to 1 (Sunday). The inner % gives a negative
    // result for earlier days, so 7 is added before the second %.
    p.dayOfWeek = int(((days + 6) % 7 + 7) % 7) + 1;   // 1899-12-30 was a Saturday (7)
    return p;
}

TDateTime ToDateTime(std::chrono::system_clock::time_point utc)
{
    using namespace std::chrono;
    const auto ms = floor<milliseconds>(utc).time_since_epoch().count();
    // Rounds the seconds down even for times before 1970. For ms = -1, seconds is -1 and the
    // milliseconds passed below are 999.
    const std::int64_t seconds = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
    const std::time_t t = std::time_t(seconds);
    std::tm local{};
    if (!localtime_r(&t, &local))
        throw EConvertError("Invalid date and time value");
    // During a leap second tm_sec can be 60, which EncodeTime would refuse, so it is capped at 59.
    return EncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                          std::min(local.tm_sec, 59), int(ms - seconds * 1000));
}

// Reads the time from clock(), so the local time returned depends on what that clock reports.
TDateTime Now() { return ToDateTime(clock().now()); }

} // namespace kv
