#include "runtime/complus/ObjectHandle.h"

#include "runtime/complus/ComPlusErrors.h"
#include "runtime/complus/ObjectPool.h"

namespace kv {

ObjectHandle::ObjectHandle(ObjectFactory factory, std::shared_ptr<ObjectPool> pool, std::string computerName)
    : factory_(std::move(factory)), pool_(std::move(pool)), computerName_(std::move(computerName))
{
    if (!factory_ && !pool_) throw EComPlusError("Object handle: no factory and no pool");
}

ObjectHandle::~ObjectHandle()
{
    std::lock_guard lock(mutex_);
    try {
        if (object_) deactivate();
    } catch (...) {
        // Nothing may leave a destructor; the instance has been let go either way.
    }
}

void ObjectHandle::call(const CallerInfo& caller, const Call& body)
{
    std::lock_guard lock(mutex_);
    if (!object_) activate();
    context_->SetCaller(caller);
    try {
        ObjectContext::Scope scope(*context_);
        body(*object_);
    } catch (...) {
        context_->SetAbort();
        try {
            deactivate();
        } catch (...) {
            // The call's own failure is the one the caller must hear about.
        }
        throw;
    }
    if (context_->IsDone()) deactivate();
}

bool ObjectHandle::isActive() const
{
    std::lock_guard lock(mutex_);
    return object_ != nullptr;
}

void ObjectHandle::activate()
{
    auto object = takeObject();
    ObjectContext context(computerName_);
    try {
        // The object may reach its context while it activates, as it will during calls.
        ObjectContext::Scope scope(context);
        object->Activate();
    } catch (...) {
        letGo(std::move(object), false);
        throw;
    }
    object_ = std::move(object);
    context_.emplace(std::move(context));
}

// Ends the activation; the instance is let go even when Deactivate throws, and then is not reused.
void ObjectHandle::deactivate()
{
    auto object = std::move(object_);
    ObjectContext context = std::move(*context_);
    context_.reset();
    try {
        ObjectContext::Scope scope(context);
        object->Deactivate();
    } catch (...) {
        letGo(std::move(object), false);
        throw;
    }
    letGo(std::move(object), true);
}

std::unique_ptr<ServerObject> ObjectHandle::takeObject()
{
    if (pool_) return pool_->acquire();
    auto object = factory_();
    if (!object) throw EComPlusError("Object handle: the factory made no object");
    object->Initialize();
    return object;
}

void ObjectHandle::letGo(std::unique_ptr<ServerObject> object, bool reusable)
{
    if (!pool_) return;   // the unique_ptr destroys the object here, on the calling thread
    if (reusable)
        pool_->release(std::move(object));
    else
        pool_->discard(std::move(object));
}

} // namespace kv
