#pragma once
// Reading a date-time typed in a given format.

#include "runtime/delphi/Delphi.h"

#include <string_view>

namespace kv {

// Reads `text` as StrToDateTime does with the calling thread's settings, except that when `format`
// holds a day ("d" or "D"), its date part (up to the first blank, or all of it) is the thread's
// short date format for the reading; the thread's own is put back afterwards, also when the reading
// fails. A format without a day leaves the short date format alone. EConvertError when the text is
// not a date-time.
TDateTime StrToDateTimeWithFormat(std::string_view text, std::string_view format);

} // namespace kv
