#pragma once
// How an indicator's value is written on the page: by the value's type ("FECHA", "NUMERO",
// "CADENA") and the format text the dashboard service gives with it. The format text comes from
// outside, so it only ever reaches our own Format with one floating-point argument or our own
// FormatDateTime; whatever does not fit shows "Valor incorrecto".

#include "runtime/delphi/Delphi.h"

#include <string>
#include <string_view>

namespace kv::dashboard {

inline constexpr std::string_view kFailedValueText = "--Fallo--";
inline constexpr std::string_view kBadValueText = "Valor incorrecto";

// The settings the service writes its date texts with: "dd/mm/yyyy HH:nn:ss", "." for decimals.
const FormatSettings& serviceValueSettings();

// The settings a page writes its numbers with: those of the installation's country ("AR", "CL": "."
// between thousands, "," before decimals), else the thread's (the machine's locale). The country
// decides because a workstation often has no locale of its own (C/POSIX) and would write every
// country's figures the English way.
FormatSettings CountryPageSettings(std::string_view countryCode);

// "--Fallo--" when `worked` is "N", otherwise FormatIndicatorValue. The result is plain text.
std::string FormatResult(std::string_view worked, std::string_view value, std::string_view type,
                         std::string_view format, const FormatSettings& page = formatSettings());

// The value written by its type and format with `page`'s separators; "Valor incorrecto" when that
// fails. A type the page does not know shows the value unchanged.
std::string FormatIndicatorValue(std::string_view value, std::string_view type, std::string_view format,
                                 const FormatSettings& page = formatSettings());

} // namespace kv::dashboard
