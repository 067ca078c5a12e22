/*
 * Checks the default FormatSettings, the per-thread copy returned by formatSettings, reading
 * settings from the C locale, and the detail helpers that turn strftime date and time patterns
 * into Delphi format strings plus one separator character.
 */
#include "runtime/delphi/Delphi.h"
#include "runtime/delphi/LocaleFormats.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

namespace kv {
namespace {

TEST(FormatSettings, SpanishDefaults)
{
    const FormatSettings fs;
    EXPECT_EQ(fs.longMonthNames.size(), 12u);
    // The name arrays are zero-based: longMonthNames[8] is the ninth month and longDayNames[0] is
    // Sunday.
    EXPECT_EQ(fs.longMonthNames[8], "septiembre");
    EXPECT_EQ(fs.shortDayNames.size(), 7u);
    EXPECT_EQ(fs.longDayNames[0], "domingo");
    EXPECT_EQ(fs.longDayNames[3], "miércoles");
    EXPECT_EQ(fs.shortDateFormat, "dd/mm/yyyy");
}

// A change on one thread is seen by that thread only; every thread starts from the start-up settings.
TEST(FormatSettings, EachThreadHasItsOwnCopy)
{
    // This changes only the calling thread's copy; the new thread reads its own copy, which still
    // holds the start-up value.
    formatSettings().decimalSeparator = '#';
    char seenByOtherThread = 0;
    std::thread([&] { seenByOtherThread = formatSettings().decimalSeparator; }).join();
    EXPECT_EQ(seenByOtherThread, startupFormatSettings().decimalSeparator);
    EXPECT_EQ(formatSettings().decimalSeparator, '#');
    EXPECT_NE(startupFormatSettings().decimalSeparator, '#');
    // Resets this thread's copy so later tests on the same thread see the start-up settings.
    formatSettings() = startupFormatSettings();
}

TEST(FormatSettings, CLocaleGivesTheSpanishDefaults)
{
    const char* saved = std::getenv("LC_ALL");
    const std::string old = saved ? saved : "";
    // Under POSIX, LC_ALL overrides LANG and the LC_* categories, so setting it alone decides
    // which locale fromLocale reads.
    setenv("LC_ALL", "C", 1);
    const FormatSettings fs = FormatSettings::fromLocale();
    EXPECT_EQ(fs.longMonthNames[0], "enero");
    EXPECT_EQ(fs.decimalSeparator, '.');
    EXPECT_EQ(fs.timeAMString, "a.m.");
    // Restores LC_ALL, or removes it if it was unset before.
    if (saved)
        setenv("LC_ALL", old.c_str(), 1);
    else
        unsetenv("LC_ALL");
}

TEST(LocaleFormats, StrftimeFormatsBecomeDelphiFormats)
{
    struct Case { const char* in; bool date; const char* format; char separator; };
    // The separator is taken out of the pattern, and '/' or ':' stands for it in the format.
    // Non-ASCII text such as 年 is quoted as a literal and leaves the separator at '/'. %p becomes
    // ampm, and %T reads as %H:%M:%S.
    const std::vector<Case> cases = {
        {"%d/%m/%y", true, "dd/mm/yy", '/'},
        {"%m/%d/%Y", true, "mm/dd/yyyy", '/'},
        {"%d.%m.%Y", true, "dd/mm/yyyy", '.'},
        {"%Y-%m-%d", true, "yyyy/mm/dd", '-'},
        {"%Y年%m月%d日", true, "yyyy'年'mm'月'dd'日'", '/'},
        {"%H:%M:%S", false, "hh:nn:ss", ':'},
        {"%I:%M:%S %p", false, "hh:nn:ss ampm", ':'},
        {"%H.%M.%S", false, "hh:nn:ss", '.'},
        {"%T", false, "hh:nn:ss", ':'},
    };
    for (const auto& c : cases) {
        const auto out = c.date ? detail::dateFormatFromStrftime(c.in) : detail::timeFormatFromStrftime(c.in);
        EXPECT_EQ(out.format, c.format) << c.in;
        EXPECT_EQ(out.separator, c.separator) << c.in;
    }
    // Removing the seconds also drops the ':' before them and keeps the rest, including " ampm".
    EXPECT_EQ(detail::withoutSeconds("hh:nn:ss ampm"), "hh:nn ampm");
    // The multi-byte separator here comes back as a space; an empty one gives the fallback ','.
    EXPECT_EQ(detail::singleCharSeparator("\xe2\x80\xaf", ','), ' ');
    EXPECT_EQ(detail::singleCharSeparator("", ','), ',');
}

} // namespace
} // namespace kv
