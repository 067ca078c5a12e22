#pragma once
// The base of every object the host activates per call. The runtime calls Initialize once when it
// makes the object, Activate before the first call of each activation and Deactivate when a call
// has set the done bit (or the handle is released); after deactivation an object that answers
// CanBePooled goes back to its pool with its state, any other is destroyed.
//
// A failure of Initialize or Activate destroys the object: it never reaches a pool half-made.

#include "runtime/complus/ObjectContext.h"

#include <functional>
#include <memory>

namespace kv {

class ServerObject {
public:
    virtual ~ServerObject() = default;

    virtual void Initialize() {}
    virtual void Activate() {}
    virtual void Deactivate() {}
    virtual bool CanBePooled() const { return false; }

protected:
    // End the activation when the current call returns, with success or failure. Outside a call
    // (an object used directly, without the host) there is no activation to end: nothing happens.
    static void SetComplete();
    static void SetAbort();
};

using ObjectFactory = std::function<std::unique_ptr<ServerObject>()>;

} // namespace kv
