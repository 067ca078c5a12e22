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

// A peer server calling on behalf of its own caller: trusted, marked forwarded, carrying the
// original creator and caller it was given. The direct caller and creator (the peer server itself)
// are left to the transport to prove.
inline CallerInfo ForwardedCaller()
{
    CallerInfo caller;
    caller.trusted = true;
    caller.forwarded = true;
    if (const ObjectContext* context = ObjectContext::Current()) {
        caller.identities[OriginalCreator] = context->CallerIdentity(OriginalCreator);
        caller.identities[OriginalCaller] = context->CallerIdentity(OriginalCaller);
    }
    return caller;
}

} // namespace kv::objects
