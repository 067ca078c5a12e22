#include "runtime/data/connection/StatementCache.h"

#include <algorithm>

namespace kv::connection_detail {

std::shared_ptr<QSqlQuery> StatementCache::find(std::string_view sql)
{
    // Searched from the most recent end: a caller usually runs the same few statements in turn.
    const auto found = std::find_if(entries_.rbegin(), entries_.rend(), [&](const Entry& e) { return e.sql == sql; });
    if (found == entries_.rend())
        return nullptr;
    std::rotate(std::prev(found.base()), found.base(), entries_.end());
    return entries_.back().query;
}

void StatementCache::keep(std::string sql, std::shared_ptr<QSqlQuery> query)
{
    drop(sql);
    if (entries_.size() >= kCapacity)
        entries_.erase(entries_.begin());
    entries_.push_back(Entry{std::move(sql), std::move(query)});
}

void StatementCache::drop(std::string_view sql)
{
    std::erase_if(entries_, [&](const Entry& e) { return e.sql == sql; });
}

} // namespace kv::connection_detail
