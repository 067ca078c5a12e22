/*
 * Parses a date-time under a caller-given format by putting that format's date part into the
 * thread's short date format. A scope object's destructor restores the thread's own format.
 */
#include "platform/dataset/StrToDateTimeWithFormat.h"

#include <string>
#include <utility>

namespace kv {

namespace {

// The calling thread's short date format replaced for a scope.
class ShortDateFormatScope {
public:
    // std::exchange installs the new format and returns the old one into saved_ in a single step.
    explicit ShortDateFormatScope(std::string format)
        : saved_(std::exchange(formatSettings().shortDateFormat, std::move(format)))
    {
    }
    ~ShortDateFormatScope() { formatSettings().shortDateFormat = std::move(saved_); }
    ShortDateFormatScope(const ShortDateFormatScope&) = delete;
    ShortDateFormatScope& operator=(const ShortDateFormatScope&) = delete;

private:
    std::string saved_;
};

} // namespace

TDateTime StrToDateTimeWithFormat(std::string_view text, std::string_view format)
{
    // A format such as "hh:nn" has no d or D, so it parses with the thread's settings untouched.
    if (format.find_first_of("dD") == std::string_view::npos) return StrToDateTime(text, formatSettings());
    // For "dd/mm/yyyy hh:nn" this installs "dd/mm/yyyy"; when there is no blank, find gives npos
    // and substr keeps the whole format.
    ShortDateFormatScope dateFormat(std::string(format.substr(0, format.find(' '))));
    return StrToDateTime(text, formatSettings());
}

} // namespace kv
