#pragma once
// How the library reaches its own classes: a session object on another server (the server host
// sets the activator that reaches other computers) and a data object of this host. Each answers a
// handle on an object of whatever class the host registered under the ProgID; nothing is made
// until the first call, and failures raise to the caller.

#include "runtime/complus/ComPlusErrors.h"
#include "runtime/complus/ComPlusHost.h"
#include "runtime/complus/ObjectHandle.h"
#include "runtime/complus/RemoteActivator.h"
#include "runtime/core/Exceptions.h"

#include <memory>
#include <string_view>

namespace kv::objects {

class CoTalvoSession {
public:
    // The way to other servers; nullptr removes it (then every remote creation raises).
    static void SetActivator(std::shared_ptr<RemoteActivator> activator);
    // ERemoteActivationError for an empty or unknown server name or no activator: never a local
    // object in place of the remote one.
    static std::unique_ptr<ObjectHandle> CreateRemote(std::string_view serverName);
};

class CoTalvoData {
public:
    // Makes the host the one of its computer and of this process; nullptr removes every host.
    static void SetHost(std::shared_ptr<ComPlusHost> host);
    // Inside a call, the host of the computer the calling object runs on when one was set for it;
    // otherwise the host set last. EComPlusError without a host or with no class registered under
    // the ProgID.
    static std::unique_ptr<ObjectHandle> Create();
};

// Activates the handle's object and checks that it implements Interface (EIntfCastError when not);
// the object stays activated for the next call.
template <class Interface>
void QueryInterface(ObjectHandle& handle)
{
    handle.call([](ServerObject& object) {
        if (!dynamic_cast<Interface*>(&object))
            throw EIntfCastError("Interface not supported");
    });
}

} // namespace kv::objects
