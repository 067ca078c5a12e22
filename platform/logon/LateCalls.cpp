/*
 * Implements the late-call helpers: CallById reverses its arguments into dispatch order and raises
 * on a failed Invoke.
 */
#include "platform/logon/LateCalls.h"

#include <vector>

namespace kv::logon {

// Arguments travel last first, as dispatch expects: a call with {a, b} puts [b, a] on the wire.
Variant CallById(IDispatchObj& object, DispId id, std::initializer_list<Variant> args)
{
    // Copies of by-reference arguments still point at the caller's storage.
    std::vector<Variant> wire(std::rbegin(args), std::rend(args));
    Variant result;
    ExcepInfo excep;
    if (const HResult hr = object.Invoke(id, kCallKind, wire, &result, &excep); Failed(hr))
        raiseInvokeFailure(hr, excep);
    return result;
}

std::shared_ptr<IDispatchObj> DispatchOf(const Variant& value) { return value.objectAs<IDispatchObj>(); }

std::string TextOf(const Variant& value)
{
    if (value.isEmpty() || value.isNull()) return {};
    return value.toString();
}

} // namespace kv::logon
