/*
 * Checks the conversions between calendar parts and TDateTime serials. EncodeDate, EncodeTime and
 * EncodeDateTime build a serial, and DecodeDateTime splits one back into DateParts, including the
 * day of week. Most tables check both directions, so each row also tests the round trip. Invalid
 * parts and serials outside the calendar must raise EConvertError. Now is checked through the
 * Clock seam: a fixed clock is installed with ScopedSeam, and TZ is pinned so that the local-time
 * result is predictable, then restored.
 */
#include "runtime/delphi/Delphi.h"

#include "runtime/core/Exceptions.h"
#include "runtime/core/Seams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>

namespace kv {
namespace {

// Serials of the OLE calendar: day 0 is 1899-12-30, negative days count back.
TEST(TDateTime, DatesAndTheirSerials)
{
    // dayOfWeek runs from 1 for Sunday to 7 for Saturday, as the first rows show: 1899-12-30 gives
    // 7 and the next day gives 1.
    struct Case { int y, m, d; double serial; int dayOfWeek; };
    const std::vector<Case> cases = {
        {1899, 12, 30, 0, 7}, {1899, 12, 31, 1, 1}, {1900, 1, 1, 2, 2}, {1899, 12, 29, -1, 6},
        {1900, 2, 28, 60, 4}, {1900, 3, 1, 61, 5},          // 1900 is no leap year here
        {2000, 2, 29, 36585, 3}, {2024, 2, 29, 45351, 5}, {2024, 3, 1, 45352, 6},
        {1, 1, 1, -693593, 2}, {9999, 12, 31, 2958465, 6},
    };
    for (const auto& c : cases) {
        // An exact EXPECT_EQ on doubles works here because whole-day serials are integers, which a
        // double holds exactly.
        EXPECT_EQ(EncodeDate(c.y, c.m, c.d), c.serial) << c.y << "-" << c.m << "-" << c.d;
        const DateParts p = DecodeDateTime(c.serial);
        EXPECT_EQ(p.year, c.y);
        EXPECT_EQ(p.month, c.m);
        EXPECT_EQ(p.day, c.d);
        EXPECT_EQ(p.dayOfWeek, c.dayOfWeek) << c.serial;
    }
}

// Every day of 1896..2404 (leap years of every kind) decodes to the date it was encoded from.
TEST(TDateTime, EveryDayRoundTrips)
{
    // expected advances by one for each valid date, so a gap or a repeat between neighbouring
    // dates fails at the first date where it appears.
    double expected = EncodeDate(1896, 1, 1);
    for (int y = 1896; y <= 2404; ++y)
        for (int m = 1; m <= 12; ++m)
            for (int d = 1; d <= 31; ++d) {
                double serial;
                // Every month is tried up to day 31; EncodeDate rejects the days a month lacks,
                // and skipping them keeps expected in step with the real calendar.
                try {
                    serial = EncodeDate(y, m, d);
                } catch (const EConvertError&) {
                    continue;
                }
                // ASSERT stops the test at the first mismatch, so one off-by-one error does not
                // report thousands of failures.
                ASSERT_EQ(serial, expected) << y << "-" << m << "-" << d;
                const DateParts p = DecodeDateTime(serial);
                ASSERT_TRUE(p.year == y && p.month == m && p.day == d) << serial;
                expected += 1;
            }
}

TEST(TDateTime, InvalidPartsRaiseConvertErrors)
{
    EXPECT_THROW(EncodeDate(2023, 2, 29), EConvertError);
    EXPECT_THROW(EncodeDate(1900, 2, 29), EConvertError);
    EXPECT_THROW(EncodeDate(2024, 13, 1), EConvertError);
    EXPECT_THROW(EncodeDate(0, 1, 1), EConvertError);
    EXPECT_THROW(EncodeDate(2024, 4, 31), EConvertError);
    EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
    EXPECT_THROW(EncodeTime(0, 60, 0, 0), EConvertError);
    EXPECT_THROW(EncodeTime(0, 0, 0, 1000), EConvertError);
    EXPECT_THROW(DecodeDateTime(std::nan("")), EConvertError);
    // The last serial the first test accepts is 2958465 (9999-12-31), so 3e6 lies past the
    // calendar.
    EXPECT_THROW(DecodeDateTime(3e6), EConvertError);
    // EXPECT_THROW checks only the type, so the message is checked with an explicit catch.
    try {
        EncodeDate(2023, 2, 29);
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "Invalid argument to date encode");
    }
}

// A negative serial's fraction is the time of day of its (earlier) day: -1.25 is 1899-12-29 06:00.
TEST(TDateTime, TimeOfDayAndNegativeSerials)
{
    struct Case { double serial; int y, m, d, h, mi, s, ms; };
    const std::vector<Case> cases = {
        {0.5, 1899, 12, 30, 12, 0, 0, 0},
        {-1.25, 1899, 12, 29, 6, 0, 0, 0},
        {-0.5, 1899, 12, 30, 12, 0, 0, 0},
        {-2.75, 1899, 12, 28, 18, 0, 0, 0},
        {45351.999999999, 2024, 3, 1, 0, 0, 0, 0},   // rounds to the next midnight
        {45351 + (13 * 3600 + 14 * 60 + 15.678) / 86400, 2024, 2, 29, 13, 14, 15, 678},
    };
    for (const auto& c : cases) {
        // The integer part is truncated toward zero and the absolute fraction gives the time:
        // -2.75 is day -2 (1899-12-28) at 0.75 of a day, which is 18:00.
        const DateParts p = DecodeDateTime(c.serial);
        EXPECT_TRUE(p.year == c.y && p.month == c.m && p.day == c.d && p.hour == c.h && p.minute == c.mi
                    && p.second == c.s && p.millisecond == c.ms)
            << c.serial << " -> " << p.year << "-" << p.month << "-" << p.day << " " << p.hour << ":" << p.minute
            << ":" << p.second << "." << p.millisecond;
    }
    // Encoding mirrors decoding: day -1 at 06:00 gives -1 - 0.25 = -1.25, not -0.75.
    EXPECT_EQ(EncodeDateTime(1899, 12, 29, 6, 0, 0, 0), -1.25);
    EXPECT_EQ(EncodeDateTime(1899, 12, 30, 18, 0, 0, 0), 0.75);
    EXPECT_EQ(EncodeDateTime(2024, 2, 29, 12, 0, 0, 0), 45351.5);
    // A tolerance of 1e-8 days is under one millisecond (1 ms is about 1.16e-8 days), so each
    // decoded part must be exact.
    for (double serial : {-700.125, -1.5, 0.0, 1.75, 45351.123456}) {
        const DateParts p = DecodeDateTime(serial);
        EXPECT_NEAR(EncodeDateTime(p.year, p.month, p.day, p.hour, p.minute, p.second, p.millisecond), serial, 1e-8);
    }
}

// Returns a frozen wall-clock instant and a zero steady time, so code that reads the clock seam
// sees the same moment on every call.
class FixedClock : public Clock {
public:
    explicit FixedClock(std::chrono::system_clock::time_point t) : t_(t) {}
    std::chrono::system_clock::time_point now() const override { return t_; }
    std::chrono::steady_clock::time_point steadyNow() const override { return {}; }

private:
    std::chrono::system_clock::time_point t_;
};

// Now is the machine's local time through the clock seam.
TEST(TDateTime, NowReadsTheClockSeamInLocalTime)
{
    // TZ is copied before it is overwritten so that the process environment can be put back for
    // later tests; tzset makes the C library read it again.
    const char* oldTz = std::getenv("TZ");
    const std::string saved = oldTz ? oldTz : "";
    // In POSIX TZ syntax the offset is subtracted from UTC, so 15:30:45.250 UTC must decode as
    // 12:30:45.250 local time.
    setenv("TZ", "UTC+3", 1);   // three hours behind UTC
    tzset();
    // 2024-02-29 15:30:45.250 UTC
    const auto t = std::chrono::system_clock::time_point(std::chrono::milliseconds(1709220645250LL));
    FixedClock fake(t);
    // While scope lives, Now reads fake instead of the system clock.
    ScopedSeam<Clock> scope(fake);
    const DateParts p = DecodeDateTime(Now());
    EXPECT_TRUE(p.year == 2024 && p.month == 2 && p.day == 29 && p.hour == 12 && p.minute == 30 && p.second == 45
                && p.millisecond == 250)
        << p.hour;
    // Restores TZ before the final tzset, so the test leaves the time zone as it found it.
    if (oldTz)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

} // namespace
} // namespace kv
