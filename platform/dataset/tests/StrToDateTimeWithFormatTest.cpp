// Reading with a format swaps the thread's short date format for the reading only.

#include "platform/dataset/StrToDateTimeWithFormat.h"

#include "runtime/core/Exceptions.h"

#include <gtest/gtest.h>

#include <vector>

namespace kv {
namespace {

// The thread's own format is set to month first, so any case that reads day first proves the order
// came from the given format, and the check after each reading proves the thread's format was put
// back.
TEST(StrToDateTimeWithFormat, AFormatWithADayGivesTheDateOrderForTheReadingOnly)
{
    FormatSettings& fs = formatSettings();
    const FormatSettings saved = fs;
    fs.shortDateFormat = "mm/dd/yyyy";
    struct Case { const char* text; const char* format; TDateTime expected; };
    // "03/05/2024" reads as 3 May under a day-first format in either case, even with a time part
    // missing from the text or present in it; a format with no day, such as "hh:nn" or an empty
    // one, falls back to the thread's month-first order and gives 5 March.
    for (const auto& c : std::vector<Case>{
             {"03/05/2024", "dd/mm/yyyy hh:nn", EncodeDate(2024, 5, 3)},
             {"03/05/2024 10:30", "DD/MM/YYYY", EncodeDateTime(2024, 5, 3, 10, 30, 0, 0)},
             {"2024/05/03", "yyyy/mm/dd", EncodeDate(2024, 5, 3)},
             {"03/05/2024", "hh:nn", EncodeDate(2024, 3, 5)},
             {"03/05/2024", "", EncodeDate(2024, 3, 5)}}) {
        EXPECT_DOUBLE_EQ(StrToDateTimeWithFormat(c.text, c.format), c.expected) << c.text << " as " << c.format;
        EXPECT_EQ(fs.shortDateFormat, "mm/dd/yyyy") << c.format;
    }
    // Month 31 cannot be read, and the thread's format must be restored even when the reading
    // throws.
    EXPECT_THROW(StrToDateTimeWithFormat("31/31/2024", "dd/mm/yyyy"), EConvertError);
    EXPECT_EQ(fs.shortDateFormat, "mm/dd/yyyy");
    fs = saved;
}

} // namespace
} // namespace kv
