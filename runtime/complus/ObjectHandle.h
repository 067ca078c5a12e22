#pragma once
// A client's reference to a server object, activated per call. A call that finds no live instance
// takes one (new from the factory, or from the class's pool), activates it and runs with the
// activation's context current on the calling thread. When the call leaves the done bit set, the
// instance is deactivated and goes back to its pool or is destroyed, still on the calling thread;
// otherwise it stays activated, with what the call left in it, for the next call.
//
// A call that throws counts as an abort: the instance is deactivated and let go before the
// exception reaches the caller. Calls on one handle are serialised; releasing the handle deactivates
// a live instance.

#include "runtime/complus/ObjectContext.h"
#include "runtime/complus/ServerObject.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace kv {

class ObjectPool;

class ObjectHandle {
public:
    using Call = std::function<void(ServerObject&)>;

    // Objects come from `pool` when given, otherwise from `factory` (one new object per activation).
    ObjectHandle(ObjectFactory factory, std::shared_ptr<ObjectPool> pool, std::string computerName);
    ~ObjectHandle();
    ObjectHandle(const ObjectHandle&) = delete;
    ObjectHandle& operator=(const ObjectHandle&) = delete;

    void call(const Call& body) { call(CallerInfo{}, body); }
    void call(const CallerInfo& caller, const Call& body);

    bool isActive() const;
    const std::string& computerName() const { return computerName_; }

private:
    void activate();
    void deactivate();
    std::unique_ptr<ServerObject> takeObject();
    void letGo(std::unique_ptr<ServerObject> object, bool reusable);

    const ObjectFactory factory_;
    const std::shared_ptr<ObjectPool> pool_;
    const std::string computerName_;

    mutable std::mutex mutex_;
    std::unique_ptr<ServerObject> object_;        // the live instance, activated
    std::optional<ObjectContext> context_;        // its activation's context
};

} // namespace kv
