#pragma once
// Per-dialect alternatives for statements the dialect pass cannot adapt: the statement exactly as
// the system writes it -> its PostgreSQL and SQLite texts. AdaptStatement asks here first. A few
// alternatives are built in (DialectAlternativeTable.cpp); callers may register their own.
// Thread-safe.

#include <optional>
#include <string>
#include <string_view>

namespace kv::sql {

struct DialectAlternative {
    std::string postgreSql;
    std::string sqlite;
};

class DialectAlternatives {
public:
    // Replaces an alternative registered earlier for the same text.
    static void Register(std::string original, DialectAlternative alternative);
    static std::optional<DialectAlternative> Find(std::string_view original);
};

} // namespace kv::sql
