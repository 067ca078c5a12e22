#pragma once
// The two exceptions the platform raises besides the exception driver's: EKovexControl (a data
// control's error with its message code and the message's "~" arguments) and EInfoVResult (a failed
// VResult received from another tier, carried on whole), and the check every client runs on the
// VResult a server method returns.

#include "runtime/core/Exceptions.h"
#include "runtime/variant/Variant.h"

#include <cstdint>
#include <string>

namespace kv {

class EKovexControl : public Exception {
public:
    // `value`: the offending value, or the message's arguments joined by "~".
    EKovexControl(std::int32_t code, std::string message, std::string value)
        : Exception(std::move(message)), code_(code), value_(std::move(value))
    {
    }
    std::int32_t Code() const noexcept { return code_; }
    const std::string& Value() const noexcept { return value_; }

    const char* ClassName() const noexcept override { return "EKovexControl"; }
    bool InheritsFrom(std::string_view name) const noexcept override
    {
        return sameName(name, "EKovexControl") || Exception::InheritsFrom(name);
    }

private:
    std::int32_t code_;
    std::string value_;
};

class EInfoVResult : public Exception {
public:
    // The message is element [6,0] (NativeMessage) as text. A variant that is no two-dimensional
    // array with that element raises the variant-array error (EVariantNotAnArrayError,
    // EVariantBadIndexError) instead.
    explicit EInfoVResult(const Variant& vresult);
    const Variant& VResult() const noexcept { return vresult_; }

    const char* ClassName() const noexcept override { return "EInfoVResult"; }
    bool InheritsFrom(std::string_view name) const noexcept override
    {
        return sameName(name, "EInfoVResult") || Exception::InheritsFrom(name);
    }

private:
    Variant vresult_;
};

// Raises EInfoVResult when `v` (through a by-ref) is an array of variants (8204) whose element [0,0]
// is not 0. Empty, Null and anything that is not such an array pass silently.
void CheckVResult(const Variant& v);

} // namespace kv
