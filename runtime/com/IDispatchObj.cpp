/*
 * Calls a member by name from the caller's side: resolves the id, reverses the arguments into the
 * wire's order, invokes, and raises any failing status as an exception.
 */
#include "runtime/com/IDispatchObj.h"

#include <vector>

namespace kv {

Variant invokeByName(IDispatchObj& object, std::string_view name, std::uint16_t kind,
                     std::span<const Variant> args)
{
    DispId id = DISPID_UNKNOWN;
    if (HResult hr = object.GetIDsOfNames(name, id); Failed(hr))
        raiseInvokeFailure(hr, ExcepInfo{{}, "Unknown name: " + std::string(name), hr});
    // Copies of by-reference arguments still point at the caller's storage.
    std::vector<Variant> wire(args.rbegin(), args.rend());
    Variant result;
    ExcepInfo excep;
    if (HResult hr = object.Invoke(id, kind, wire, &result, &excep); Failed(hr))
        raiseInvokeFailure(hr, excep);
    return result;
}

} // namespace kv
