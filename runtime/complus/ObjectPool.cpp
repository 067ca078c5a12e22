#include "runtime/complus/ObjectPool.h"

#include "runtime/complus/ComPlusErrors.h"

namespace kv {

ObjectPool::ObjectPool(std::string name, ObjectFactory factory, std::size_t maxSize,
                       std::chrono::milliseconds acquireTimeout)
    : name_(std::move(name)), factory_(std::move(factory)), maxSize_(maxSize), acquireTimeout_(acquireTimeout)
{
    if (!factory_) throw EComPlusError("Object pool " + name_ + ": no factory");
    if (maxSize_ == 0) throw EComPlusError("Object pool " + name_ + ": the size must be at least 1");
}

ObjectPool::~ObjectPool() = default;

std::unique_ptr<ServerObject> ObjectPool::acquire()
{
    std::unique_lock lock(mutex_);
    // Counted under the lock: the count is seen only while the caller really blocks.
    ++waiting_;
    const bool free = returned_.wait_for(lock, acquireTimeout_, [this] { return !idle_.empty() || live_ < maxSize_; });
    --waiting_;
    if (!free) {
        throw EObjectPoolTimeout("Object pool " + name_ + ": no object became free within " +
                                 std::to_string(acquireTimeout_.count()) + " ms (all " + std::to_string(maxSize_) +
                                 " in use)");
    }
    if (!idle_.empty()) {
        auto object = std::move(idle_.back());
        idle_.pop_back();
        return object;
    }
    // Reserve the place before making the object outside the lock, so a slow factory neither
    // blocks the pool nor lets it grow past its bound.
    ++live_;
    lock.unlock();
    return makeObject();
}

std::unique_ptr<ServerObject> ObjectPool::makeObject()
{
    try {
        auto object = factory_();
        if (!object) throw EComPlusError("Object pool " + name_ + ": the factory made no object");
        object->Initialize();
        return object;
    } catch (...) {
        forget();
        throw;
    }
}

void ObjectPool::release(std::unique_ptr<ServerObject> object)
{
    if (!object) return;
    bool keep = false;
    try {
        keep = object->CanBePooled();
    } catch (...) {
        keep = false;   // an object that cannot answer is not trusted with a next caller
    }
    if (!keep) {
        discard(std::move(object));
        return;
    }
    {
        std::lock_guard lock(mutex_);
        idle_.push_back(std::move(object));
    }
    returned_.notify_one();
}

void ObjectPool::discard(std::unique_ptr<ServerObject> object)
{
    if (!object) return;
    object.reset();
    forget();
}

void ObjectPool::forget()
{
    {
        std::lock_guard lock(mutex_);
        --live_;
    }
    returned_.notify_one();
}

std::size_t ObjectPool::idleCount() const
{
    std::lock_guard lock(mutex_);
    return idle_.size();
}

std::size_t ObjectPool::liveCount() const
{
    std::lock_guard lock(mutex_);
    return live_;
}

std::size_t ObjectPool::waitingCount() const
{
    std::lock_guard lock(mutex_);
    return waiting_;
}

} // namespace kv
