/*
 * Keeps one process-wide factory for the registrar class behind a mutex; registering swaps the
 * factory in, and creating copies it and calls it.
 */
#include "platform/except/ExceptionRegistrar.h"

#include "runtime/core/Exceptions.h"

#include <mutex>

namespace kv {

namespace {

struct ClassSlot {
    std::mutex mutex;
    ExceptionRegistrarFactory factory;
};

ClassSlot& slot()
{
    static ClassSlot s;
    return s;
}

} // namespace

ExceptionRegistrarFactory RegisterExceptionRegistrarClass(ExceptionRegistrarFactory factory)
{
    std::lock_guard lock(slot().mutex);
    std::swap(slot().factory, factory);
    return factory;
}

std::unique_ptr<IExceptionRegistrar> CreateExceptionRegistrar()
{
    ExceptionRegistrarFactory factory;
    {
        std::lock_guard lock(slot().mutex);
        // The factory is copied under the lock and called outside it, so a factory can register a
        // class without locking the same mutex twice.
        factory = slot().factory;
    }
    std::unique_ptr<IExceptionRegistrar> object = factory ? factory() : nullptr;
    // An empty factory and a factory that answers null fail the same way.
    if (!object)
        throw EOleSysError("Class not registered", REGDB_E_CLASSNOTREG);
    return object;
}

} // namespace kv
