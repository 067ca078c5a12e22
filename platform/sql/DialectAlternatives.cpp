/*
 * Keeps the alternatives in one registry built on first use: a map from the exact statement text
 * to its PostgreSQL and SQLite texts, seeded from the built-in table. A shared mutex lets Find
 * calls run together while Register takes it alone.
 */
#include "platform/sql/DialectAlternatives.h"

#include "platform/sql/DialectAlternativeTable.h"

#include <map>
#include <mutex>
#include <shared_mutex>

namespace kv::sql {

namespace {

struct Registry {
    std::shared_mutex mutex;
    // std::less<> lets Find look up a string_view without building a std::string.
    std::map<std::string, DialectAlternative, std::less<>> entries;

    Registry()
    {
        for (std::size_t i = 0; i < dialect_detail::kBuiltInAlternativeCount; ++i) {
            const auto& e = dialect_detail::kBuiltInAlternatives[i];
            // A later duplicate in the table would overwrite an earlier one for the same text.
            entries[e.original] = DialectAlternative{e.postgreSql, e.sqlite};
        }
    }
};

Registry& registry()
{
    static Registry instance;
    return instance;
}

} // namespace

void DialectAlternatives::Register(std::string original, DialectAlternative alternative)
{
    Registry& r = registry();
    std::unique_lock lock(r.mutex);
    r.entries[std::move(original)] = std::move(alternative);
}

std::optional<DialectAlternative> DialectAlternatives::Find(std::string_view original)
{
    Registry& r = registry();
    std::shared_lock lock(r.mutex);
    auto it = r.entries.find(original);
    if (it == r.entries.end()) return std::nullopt;
    // The alternative is copied out while the shared lock is held, so a later Register cannot
    // change what the caller holds.
    return it->second;
}

} // namespace kv::sql
