/*
 * The manager is one function-local static that holds groups of properties in ordered maps under
 * one shared_mutex. Creating and storing take the lock exclusively; reading takes it shared, so
 * readers run together. CoCommonManager hands out references to that single instance.
 */
#include "runtime/complus/SharedPropertyManager.h"

#include <mutex>

namespace kv {

SharedPropertyManager& SharedPropertyManager::instance()
{
    // The language makes the first-use construction of this static thread-safe.
    static SharedPropertyManager manager;
    return manager;
}

bool SharedPropertyManager::CreateGroup(std::string_view group, std::string_view lockMode)
{
    std::unique_lock lock(mutex_);
    auto [it, inserted] = groups_.try_emplace(std::string(group));
    // Only the inserting call records the mode; a later CreateGroup with another mode leaves the
    // first one.
    if (inserted) it->second.lockMode = std::string(lockMode);
    return !inserted;
}

bool SharedPropertyManager::CreateProperty(std::string_view group, std::string_view property)
{
    std::unique_lock lock(mutex_);
    // try_emplace creates a missing group here with an empty lock mode.
    auto& properties = groups_.try_emplace(std::string(group)).first->second.properties;
    // An existing property keeps its value; the call only reports that it was there.
    return !properties.try_emplace(std::string(property)).second;
}

bool SharedPropertyManager::SetValue(std::string_view group, std::string_view property, const Variant& value)
{
    std::unique_lock lock(mutex_);
    // The std::less<> comparator lets a string_view be looked up without building a std::string.
    auto g = groups_.find(group);
    if (g == groups_.end()) return false;
    auto p = g->second.properties.find(property);
    if (p == g->second.properties.end()) return false;
    p->second = value;
    return true;
}

bool SharedPropertyManager::GetValue(std::string_view group, std::string_view property, Variant& value)
{
    std::shared_lock lock(mutex_);
    // Cleared first, so every false return leaves value Empty.
    value = Variant();
    auto g = groups_.find(group);
    if (g == groups_.end()) return false;
    auto p = g->second.properties.find(property);
    if (p == g->second.properties.end()) return false;
    value = p->second;
    return true;
}

std::string SharedPropertyManager::GroupLockMode(std::string_view group) const
{
    std::shared_lock lock(mutex_);
    auto g = groups_.find(group);
    return g == groups_.end() ? std::string() : g->second.lockMode;
}

// The no-op deleter means dropping the last reference never destroys the static.
std::shared_ptr<ICommonManager> CoCommonManager::Create()
{
    // The manager is process-wide: the reference does not own it.
    return std::shared_ptr<ICommonManager>(&SharedPropertyManager::instance(), [](ICommonManager*) {});
}

} // namespace kv
