#pragma once
// The status codes of class lookup and late binding that are not variant codes (those live in
// runtime/variant/HResult.h, which this header brings in), and the exception information a failed
// late-bound call fills in. Values are the Windows ones, so they survive the wire.

#include "runtime/core/Exceptions.h"
#include "runtime/variant/HResult.h"

#include <string>
#include <string_view>

namespace kv {

inline constexpr HResult CLASS_E_NOAGGREGATION = static_cast<HResult>(0x80040110u);
inline constexpr HResult CLASS_E_CLASSNOTAVAILABLE = static_cast<HResult>(0x80040111u);
inline constexpr HResult REGDB_E_CLASSNOTREG = static_cast<HResult>(0x80040154u);
inline constexpr HResult CO_E_CLASSSTRING = static_cast<HResult>(0x800401F3u);
inline constexpr HResult SELFREG_E_CLASS = static_cast<HResult>(0x80040201u);

// What a late-bound call reports beside DISP_E_EXCEPTION: who failed, the failure's text and its
// own status code.
struct ExcepInfo {
    std::string source;
    std::string description;
    HResult scode = S_OK;
};

// A text from a caller as an error message may show it: quoted, with control characters blanked
// (so it cannot add a line to a log), or "the given text" when longer than 64 characters.
std::string quotedForMessage(std::string_view text);

// Raises the failure of a late-bound call as the caller's exception: EOleException with the
// call's text and source for DISP_E_EXCEPTION, EOleSysError with a generic text otherwise.
[[noreturn]] void raiseInvokeFailure(HResult hr, const ExcepInfo& info);

} // namespace kv
