/*
 * Implements a least-recently-used cache of adapted statements. A list holds the entries, most
 * recently used first, and a hash index maps each (dialect, text) key to its list node; the key
 * views the text the node owns. find moves a hit to the front of the list. store adds the new
 * entry at the front, then evicts from the back until both the entry and byte limits hold. Every
 * member that touches the list, the index or the byte total does so under one mutex.
 */
#include "platform/sql/AdaptedStatementCache.h"

#include <functional>

namespace kv::sql {

std::size_t AdaptedStatementCache::KeyHash::operator()(const Key& key) const noexcept
{
    const std::size_t h = std::hash<std::string_view>{}(key.sql);
    // Mixes the dialect into the text's hash in the manner of boost::hash_combine, so the same
    // text under two dialects usually lands in different buckets.
    return h ^ (static_cast<std::size_t>(key.dialect) + 0x9e3779b9u + (h << 6) + (h >> 2));
}

AdaptedStatementCache& AdaptedStatementCache::shared()
{
    static AdaptedStatementCache instance(Limits{});
    return instance;
}

std::optional<std::string> AdaptedStatementCache::find(std::string_view sql, SqlDialect dialect)
{
    std::lock_guard lock(mutex_);
    const auto it = index_.find(Key{dialect, sql});
    if (it == index_.end()) return std::nullopt;
    // splice relinks the node without moving its Entry, so the index's iterator and the key's view
    // stay valid.
    order_.splice(order_.begin(), order_, it->second);
    return it->second->adapted;
}

void AdaptedStatementCache::store(std::string_view sql, SqlDialect dialect, std::string adapted)
{
    // Overlong texts are dropped before the lock is taken; such a statement is simply adapted
    // again on each run.
    if (sql.size() > limits_.longestText || adapted.size() > limits_.longestText) return;
    std::lock_guard lock(mutex_);
    // Another thread may have adapted the same text meanwhile: the result is the same.
    if (index_.count(Key{dialect, sql})) return;
    order_.push_front(Entry{dialect, std::string(sql), std::move(adapted)});
    const Entry& entry = order_.front();
    // The key is built from the text the list node owns, not from the caller's sql, whose storage
    // need not outlive the call.
    index_.emplace(Key{entry.dialect, entry.sql}, order_.begin());
    bytes_ += entry.sql.size() + entry.adapted.size();
    evictWhileOver();
}

void AdaptedStatementCache::evictWhileOver()
{
    while (!order_.empty() && (order_.size() > limits_.entries || bytes_ > limits_.bytes)) {
        const Entry& oldest = order_.back();
        bytes_ -= oldest.sql.size() + oldest.adapted.size();
        // The index entry goes before pop_back, because its key views the text of the node being
        // removed.
        index_.erase(Key{oldest.dialect, oldest.sql});
        order_.pop_back();
    }
}

std::size_t AdaptedStatementCache::size() const
{
    std::lock_guard lock(mutex_);
    return order_.size();
}

std::size_t AdaptedStatementCache::bytes() const
{
    std::lock_guard lock(mutex_);
    return bytes_;
}

} // namespace kv::sql
