#pragma once
// The errors of the platform's field classes: EKovexControl with the message code the catalogue
// knows, the Spanish text, and the catalogue's arguments joined by "~" as the second text.

#include <string_view>

namespace kv::field_errors {

// 1248: a date, date-time or time that cannot be read. `kind` is "fecha", "hora" or "fecha-hora".
[[noreturn]] void InvalidDateTime(std::string_view kind, std::string_view text);
// 1253: the text does not fit the field's edit mask.
[[noreturn]] void InvalidValue();
// 1270: a date outside the range the database stores (1 January 1753 to 31 December 9999).
[[noreturn]] void DateOutOfRange();
// 1300: the field could not be cleared.
[[noreturn]] void EmptyDateRefused();
// 1301: a year-month period that cannot be read.
[[noreturn]] void InvalidPeriod();
// 1301: an hour count that cannot be read.
[[noreturn]] void InvalidHourCount();

} // namespace kv::field_errors
