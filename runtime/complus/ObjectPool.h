#pragma once
// A bounded pool of server objects of one class. At most `maxSize` objects exist at once, idle or in
// use; a caller that finds all of them in use waits until one comes back, up to its time-out, and
// then gets EObjectPoolTimeout. New objects come from the factory and are initialised before they
// are handed out; an object whose initialisation fails is destroyed and frees its place.
//
// Idle objects keep their state: the next caller gets the same instance with whatever it holds
// (a data object's cache, for example). Objects are destroyed on the thread that gives them up,
// or with the pool.

#include "runtime/complus/ServerObject.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kv {

class ObjectPool {
public:
    // `name` only labels the pool in error messages (the class it serves).
    ObjectPool(std::string name, ObjectFactory factory, std::size_t maxSize, std::chrono::milliseconds acquireTimeout);
    ~ObjectPool();
    ObjectPool(const ObjectPool&) = delete;
    ObjectPool& operator=(const ObjectPool&) = delete;

    // An initialised object, idle or new; waits up to the pool's time-out when none is free.
    std::unique_ptr<ServerObject> acquire();
    // Gives an object back after deactivation: kept when it can be pooled, destroyed otherwise.
    void release(std::unique_ptr<ServerObject> object);
    // Destroys an object that must not be reused (its activation failed).
    void discard(std::unique_ptr<ServerObject> object);

    std::size_t maxSize() const { return maxSize_; }
    std::size_t idleCount() const;
    std::size_t liveCount() const;   // idle and in use
    std::size_t waitingCount() const;   // callers blocked in acquire, waiting for an object

private:
    std::unique_ptr<ServerObject> makeObject();
    void forget();

    const std::string name_;
    const ObjectFactory factory_;
    const std::size_t maxSize_;
    const std::chrono::milliseconds acquireTimeout_;

    mutable std::mutex mutex_;
    std::condition_variable returned_;
    std::vector<std::unique_ptr<ServerObject>> idle_;
    std::size_t live_ = 0;
    std::size_t waiting_ = 0;
};

} // namespace kv
