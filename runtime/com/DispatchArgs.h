#pragma once
// The arguments of one late-bound call as a member's handler sees them: in natural order (first
// argument first), read through by-reference arguments, converted on request. A conversion that
// cannot be made fails the call with DISP_E_TYPEMISMATCH (DISP_E_OVERFLOW when out of range) and
// not with DISP_E_EXCEPTION: the caller passed the wrong thing, the member did not fail.

#include "runtime/com/ComErrors.h"
#include "runtime/variant/Variant.h"

#include <cstddef>
#include <span>
#include <string>

namespace kv {

// Raised by DispatchArgs; the dispatch table answers its code instead of DISP_E_EXCEPTION.
class EDispatchArgumentError : public EOleSysError {
public:
    EDispatchArgumentError(std::string message, HResult code, std::size_t index)
        : EOleSysError(std::move(message), code), index_(index)
    {
    }
    std::size_t index() const noexcept { return index_; }   // natural order, from 0
    const char* ClassName() const noexcept override { return "EDispatchArgumentError"; }

private:
    std::size_t index_;
};

class DispatchArgs {
public:
    explicit DispatchArgs(std::span<Variant> wireOrder) noexcept : args_(wireOrder) {}

    std::size_t count() const noexcept { return args_.size(); }
    // False past the end and for an omitted optional argument (VT_ERROR DISP_E_PARAMNOTFOUND).
    bool has(std::size_t index) const noexcept;
    // The value, through a by-reference argument.
    const Variant& operator[](std::size_t index) const { return slot(index).deref(); }
    bool isByRef(std::size_t index) const { return slot(index).isByRef(); }

    // The argument converted to T: bool, std::int16_t, std::int32_t, std::int64_t, double,
    // Currency, std::string or Variant (unconverted).
    template <class T> T get(std::size_t index) const;
    // The same, or `fallback` when the optional argument was omitted.
    template <class T> T get(std::size_t index, T fallback) const
    {
        return has(index) ? get<T>(index) : std::move(fallback);
    }

    // Stores an output into the caller's storage. Only a by-reference argument can take one; a
    // typed reference converts the value to its type.
    void setOut(std::size_t index, const Variant& value) const;

private:
    Variant& slot(std::size_t index) const;
    std::span<Variant> args_;   // the wire's order: last argument first
};

} // namespace kv
