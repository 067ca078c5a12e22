#pragma once
// The dialect pass's results, kept so that the texts a program runs again and again (session
// settings on every connect, a reader's fixed statement) are adapted once. Keyed by the statement
// exactly as written and the dialect; the pass depends on nothing else. Bounded by a number of
// entries and of bytes, the least recently used going first; a text longer than the longest kept is
// adapted every time. Thread-safe. Private to this folder.

#include "platform/sql/SqlDialect.h"

#include <cstddef>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace kv::sql {

class AdaptedStatementCache {
public:
    struct Limits {
        std::size_t entries = 512;
        std::size_t bytes = std::size_t{1} << 20;        // statement and result texts together
        std::size_t longestText = std::size_t{64} << 10;  // per statement
    };

    explicit AdaptedStatementCache(Limits limits) : limits_(limits) {}
    AdaptedStatementCache(const AdaptedStatementCache&) = delete;
    AdaptedStatementCache& operator=(const AdaptedStatementCache&) = delete;

    // The one AdaptStatement uses.
    static AdaptedStatementCache& shared();

    std::optional<std::string> find(std::string_view sql, SqlDialect dialect);
    void store(std::string_view sql, SqlDialect dialect, std::string adapted);

    std::size_t size() const;
    std::size_t bytes() const;

private:
    struct Entry {
        SqlDialect dialect;
        std::string sql;
        std::string adapted;
    };
    // Views into the entries' own texts: a list node never moves, so they stay valid while it lives.
    struct Key {
        SqlDialect dialect;
        std::string_view sql;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const noexcept;
    };
    using Order = std::list<Entry>;   // most recently used first

    void evictWhileOver();   // with the mutex held

    const Limits limits_;
    mutable std::mutex mutex_;
    Order order_;
    std::unordered_map<Key, Order::iterator, KeyHash> index_;
    std::size_t bytes_ = 0;
};

} // namespace kv::sql
