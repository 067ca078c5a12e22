#pragma once
// Small helpers for calling the log-on server's objects by number, as the wrapper's data routing
// and DispatchLogOn do: arguments in natural order (pass Variant::reference(x) for an output),
// the member's value as the result, a failure raised as the caller's exception (EOleException
// with the server's text).

#include "runtime/com/IDispatchObj.h"

#include <initializer_list>
#include <memory>
#include <string>

namespace kv::logon {

// Functions and parameterless properties alike, as late binding calls a function.
inline constexpr std::uint16_t kCallKind = DISPATCH_METHOD | DISPATCH_PROPERTYGET;

Variant CallById(IDispatchObj& object, DispId id, std::initializer_list<Variant> args = {});
// The late-bound object a variant holds; null for Empty, Null, Nothing or a plain value.
std::shared_ptr<IDispatchObj> DispatchOf(const Variant& value);
// A text result: Empty and Null read as "".
std::string TextOf(const Variant& value);

} // namespace kv::logon
