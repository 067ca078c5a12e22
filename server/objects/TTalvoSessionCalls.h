#pragma once
// Private to the session object: reaching an interface of an object behind a handle, and the
// caller a forwarded call presents to the other server.

#include "runtime/complus/ObjectContext.h"
#include "runtime/complus/ServerObject.h"
#include "runtime/core/Exceptions.h"

namespace kv::objects {

template <class Interface>
Interface& As(ServerObject& object)
{
    auto* found = dynamic_cast<Interface*>(&object);
    if (!found) throw EIntfCastError("Interface not supported");
    return *found;
}

// A peer server calling on behalf of its own caller: trusted, marked forwarded, with the callers it
// was given one place further back. The nearest one is left to the transport to prove.
inline CallerInfo ForwardedCaller()
{
    CallerInfo caller;
    caller.trusted = true;
    caller.forwarded = true;
    if (const ObjectContext* context = ObjectContext::Current())
        for (std::size_t i = 1; i < CallerInfo::kIdentities; ++i) caller.identities[i] = context->CallerIdentity(i - 1);
    return caller;
}

} // namespace kv::objects
