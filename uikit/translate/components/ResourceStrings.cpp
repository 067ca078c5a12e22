/*
 * Implements the id-keyed text store: a hash map from each id to its own and current text, guarded
 * by a shared mutex. Reads take a shared lock, while declare, set and reset take an exclusive one.
 * components() fills the process-wide instance from every component text table on its first call.
 */
#include "uikit/translate/components/ResourceStrings.h"

#include "uikit/translate/components/ComponentTextTables.h"

namespace kv {

namespace {
[[noreturn]] void throwUnknown(std::string_view id)
{
    throw ResourceStringError("Unknown resource string \"" + std::string(id) + "\"");
}
} // namespace

ResourceStrings& ResourceStrings::components()
{
    // The lambda runs once under C++ static initialisation, which is thread-safe. If declare
    // throws on an id repeated across tables, the static stays uninitialised and the next call
    // runs the lambda again.
    static ResourceStrings* strings = [] {
        auto* made = new ResourceStrings;   // never destroyed: controls may read it during exit
        for (const ComponentTextTable& table : componentTextTables())
            for (const ComponentText& text : table.texts)
                made->declare(text.id, text.english);
        return made;
    }();
    return *strings;
}

void ResourceStrings::declare(std::string_view id, std::string_view ownText)
{
    std::unique_lock lock(mutex_);
    // Own and current start as the same text. try_emplace leaves an existing entry untouched, so a
    // second declaration changes nothing before it throws.
    auto [it, added] = entries_.try_emplace(std::string(id), Entry{std::string(ownText), std::string(ownText)});
    if (!added) throw ResourceStringError("Resource string \"" + std::string(id) + "\" declared twice");
}

bool ResourceStrings::contains(std::string_view id) const
{
    std::shared_lock lock(mutex_);
    return entries_.find(id) != entries_.end();
}

std::string ResourceStrings::read(std::string_view id) const
{
    std::shared_lock lock(mutex_);
    // The result is returned by value, so the copy is made while the lock is held.
    return find(id).current;
}

std::string ResourceStrings::ownText(std::string_view id) const
{
    std::shared_lock lock(mutex_);
    return find(id).own;
}

void ResourceStrings::set(std::string_view id, std::string_view text)
{
    std::unique_lock lock(mutex_);
    find(id).current.assign(text);
}

void ResourceStrings::reset(std::string_view id)
{
    std::unique_lock lock(mutex_);
    Entry& entry = find(id);
    entry.current = entry.own;
}

std::size_t ResourceStrings::size() const
{
    std::shared_lock lock(mutex_);
    return entries_.size();
}

// Expects the caller to already hold the lock. An unknown id throws ResourceStringError, so set
// and reset with such an id change nothing.
const ResourceStrings::Entry& ResourceStrings::find(std::string_view id) const
{
    auto it = entries_.find(id);
    if (it == entries_.end()) throwUnknown(id);
    return it->second;
}

ResourceStrings::Entry& ResourceStrings::find(std::string_view id)
{
    auto it = entries_.find(id);
    if (it == entries_.end()) throwUnknown(id);
    return it->second;
}

} // namespace kv
