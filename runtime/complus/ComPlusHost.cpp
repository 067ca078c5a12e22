/*
 * Implements ComPlusHost as a case-insensitive map from key strings to class entries, each a
 * factory plus an optional shared pool, guarded by a shared mutex: registrations lock it
 * exclusively and lookups share it. createHandle builds a new ObjectHandle from the entry's
 * factory, its pool and the host's computer name; a later registration under the same key
 * overwrites the map entry.
 */
#include "runtime/complus/ComPlusHost.h"

#include "runtime/complus/ComPlusErrors.h"
#include "runtime/complus/ObjectPool.h"
#include "runtime/core/Seams.h"

#include <algorithm>
#include <mutex>

namespace kv {

ComPlusHost::ComPlusHost() : ComPlusHost(computerNameSource().computerName()) {}

ComPlusHost::ComPlusHost(std::string computerName) : computerName_(std::move(computerName)) {}

ComPlusHost::~ComPlusHost() = default;

void ComPlusHost::registerClass(std::string_view key, ObjectFactory factory)
{
    // The factory is checked before the lock is taken, so a refused class leaves the map
    // unchanged.
    if (!factory) throw EComPlusError("Class " + std::string(key) + ": no factory");
    std::unique_lock lock(mutex_);
    classes_[std::string(key)] = ClassEntry{std::move(factory), nullptr};
}

void ComPlusHost::registerPooledClass(std::string_view key, ObjectFactory factory, PoolSettings settings)
{
    // The pool is built before locking, keeping the exclusive section to the map write alone.
    auto pool = std::make_shared<ObjectPool>(std::string(key), factory, settings.maxSize, settings.acquireTimeout);
    std::unique_lock lock(mutex_);
    classes_[std::string(key)] = ClassEntry{std::move(factory), std::move(pool)};
}

void ComPlusHost::registerClass(const ComPlusClass& info)
{
    if (!info.factory) throw EComPlusError("Class " + info.progId + ": no factory");
    std::shared_ptr<ObjectPool> pool;
    if (info.pool)
        pool = std::make_shared<ObjectPool>(info.progId, info.factory, info.pool->maxSize, info.pool->acquireTimeout);
    std::unique_lock lock(mutex_);
    // Both keys hold the same pool pointer, so handles made by ProgID and by CLSID text draw on
    // one set of pooled objects.
    classes_[info.progId] = ClassEntry{info.factory, pool};
    classes_[info.clsid.toString()] = ClassEntry{info.factory, pool};
}

bool ComPlusHost::isRegistered(std::string_view key) const
{
    std::shared_lock lock(mutex_);
    return classes_.find(key) != classes_.end();
}

std::unique_ptr<ObjectHandle> ComPlusHost::createHandle(std::string_view key) const
{
    std::shared_lock lock(mutex_);
    auto found = classes_.find(key);
    // The message names the host's computer, since several hosts in one process may stand for
    // different computers.
    if (found == classes_.end())
        throw EComPlusError("Class " + std::string(key) + " is not registered on " + computerName_);
    return std::make_unique<ObjectHandle>(found->second.factory, found->second.pool, computerName_);
}

std::shared_ptr<ObjectPool> ComPlusHost::pool(std::string_view key) const
{
    std::shared_lock lock(mutex_);
    auto found = classes_.find(key);
    return found == classes_.end() ? nullptr : found->second.pool;
}

bool ComPlusHost::IgnoreCase::operator()(std::string_view a, std::string_view b) const
{
    // Only A to Z are folded; other bytes compare unchanged. The is_transparent alias lets find
    // take a string_view without building a std::string.
    auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : char(c); };
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [&](char x, char y) { return lower(x) < lower(y); });
}

} // namespace kv
