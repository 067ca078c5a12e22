#pragma once
// Late binding: an object reached by member name or dispatch id, with variant arguments. The host
// serves the socket protocol through it, which carries exactly dispatch ids, invoke kinds and
// by-reference arguments.

#include "runtime/com/ComErrors.h"
#include "runtime/variant/Variant.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace kv {

using DispId = std::int32_t;

inline constexpr DispId DISPID_UNKNOWN = -1;
inline constexpr DispId DISPID_VALUE = 0;

// A bit set, as callers may ask for "method or property get" in one call.
enum InvokeKind : std::uint16_t {
    DISPATCH_METHOD = 1,
    DISPATCH_PROPERTYGET = 2,
    DISPATCH_PROPERTYPUT = 4,
};

class IDispatchObj {
public:
    virtual ~IDispatchObj() = default;

    // The dispatch id of a member, its name compared ignoring case; DISP_E_UNKNOWNNAME (and
    // DISPID_UNKNOWN in `id`) when there is none.
    virtual HResult GetIDsOfNames(std::string_view name, DispId& id) const noexcept = 0;

    // Calls member `id` as `kind` with `args` in the wire's order: the last argument first. A
    // by-reference argument (VT_BYREF) receives its output in the caller's storage; a property put
    // takes the new value as its last argument (args[0]). `result` and `excep` may be null.
    // Never raises: a failure of the member is DISP_E_EXCEPTION with its text in `excep`.
    virtual HResult Invoke(DispId id, std::uint16_t kind, std::span<Variant> args, Variant* result,
                           ExcepInfo* excep) noexcept = 0;
};

// Caller-side helper: looks `name` up and calls it with `args` in natural order (first argument
// first; pass Variant::reference(x) for an output). Raises the failure as an exception.
Variant invokeByName(IDispatchObj& object, std::string_view name, std::uint16_t kind,
                     std::span<const Variant> args = {});

} // namespace kv
