/*
 * Keeps one map from class id to interceptor factory behind a mutex. Registering replaces an
 * earlier entry, unregistering erases it, and creating copies the factory under the lock and then
 * calls it unlocked.
 */
#include "platform/socket/IDataIntercept.h"

#include <mutex>
#include <unordered_map>

namespace kv {

namespace {

struct Factories {
    std::mutex mutex;
    std::unordered_map<Guid, DataInterceptFactory> byClass;
};

Factories& factories()
{
    // A function-local static is built on first use, so registrations made during other static
    // initialization still find it.
    static Factories instance;
    return instance;
}

} // namespace

void RegisterDataIntercept(const Guid& clsid, DataInterceptFactory factory)
{
    auto& all = factories();
    std::lock_guard lock(all.mutex);
    all.byClass[clsid] = std::move(factory);
}

void UnregisterDataIntercept(const Guid& clsid)
{
    auto& all = factories();
    std::lock_guard lock(all.mutex);
    all.byClass.erase(clsid);
}

std::shared_ptr<IDataIntercept> CreateDataIntercept(const Guid& clsid)
{
    DataInterceptFactory factory;
    {
        auto& all = factories();
        std::lock_guard lock(all.mutex);
        const auto found = all.byClass.find(clsid);
        if (found == all.byClass.end()) return nullptr;
        // Copied, so the call below still works if another thread unregisters this class
        // meanwhile.
        factory = found->second;
    }
    // Called unlocked: a factory may register or look up other classes.
    return factory ? factory() : nullptr;
}

} // namespace kv
