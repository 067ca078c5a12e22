#pragma once
// Results made from an installation's message catalogue "talvo_msg.atg", and the fixed failure
// result every failure of the exception machinery itself becomes (code 1000, error type 16, event
// "T"). Their texts carry "#13#10" as written: six characters, not a line break.

#include "platform/result/TVarResult.h"
#include "runtime/variant/Variant.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kv {

inline constexpr const char* kPlatformComponent = "Plataforma Talvo";

std::shared_ptr<TVarResult> FixedFailureResult(std::string Message, std::string NativeMessage, std::string Method,
                                               std::string Component);

// The catalogue's result for `Code`; never null. A missing or unreadable catalogue gives the fixed
// failure result saying so: the result names the file "talvo_msg.atg" alone, the caller's log
// (LogFile()) gets the line with its whole path. Only the resolution of the key "NOHAYLLAVE" may raise.
std::shared_ptr<TVarResult> VResultFromCatalogue(const std::string& Key, const std::string& Component,
                                                 const std::string& Method, const std::string& Params,
                                                 const std::string& NativeMessage, std::int32_t Code);
void VResultToVariant(const std::string& Key, const std::string& Component, const std::string& Method,
                      std::int32_t Code, const std::string& NativeMessage, const std::string& Params,
                      Variant& VResult);

} // namespace kv
