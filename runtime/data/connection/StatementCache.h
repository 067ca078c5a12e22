#pragma once
// The prepared statements one driver connection keeps, so that a statement run again (the same text
// after the rewriter) is not parsed and planned again. Keyed by the whole text, most recently used
// kept, at most `kCapacity` of them: the oldest is finalised when another one comes in, and all of
// them before their connection closes. The cache only holds statements; resetting one after each use
// (so that none holds a read lock or bound values between uses) is the Backend's. Private to this
// folder.

#include <QSqlQuery>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kv::connection_detail {

class StatementCache {
public:
    static constexpr std::size_t kCapacity = 32;

    // The kept statement of this text, now the most recently used; nullptr when none.
    std::shared_ptr<QSqlQuery> find(std::string_view sql);
    // Keeps a statement that ran without error, finalising the least recently used one past the
    // bound (once its last user lets it go).
    void keep(std::string sql, std::shared_ptr<QSqlQuery> query);
    void drop(std::string_view sql);
    void clear() noexcept { entries_.clear(); }
    std::size_t size() const noexcept { return entries_.size(); }

private:
    struct Entry {
        std::string sql;
        std::shared_ptr<QSqlQuery> query;
    };
    std::vector<Entry> entries_;   // least recently used first
};

} // namespace kv::connection_detail
