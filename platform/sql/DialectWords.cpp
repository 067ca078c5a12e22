// The word lists of the dialect pass, upper case and sorted.

#include "platform/sql/DialectWords.h"

#include <algorithm>
#include <array>

namespace kv::sql::dialect_detail {

namespace {

// Must stay sorted in byte order, since contains() uses a binary search and a word out of order
// may not be found. Every word here also appears in kPostgresReserved.
constexpr std::array<std::string_view, 16> kPostgresOnlyReserved = {
    "ANALYSE", "ANALYZE", "ARRAY", "ASYMMETRIC", "BOTH", "DO", "LATERAL", "LEADING",
    "LIMIT", "ONLY", "PLACING", "RETURNING", "SYMMETRIC", "TRAILING", "VARIADIC", "WINDOW",
};

// Same sorting rule as above. Adding a word means inserting it in byte order and raising the array
// size to match.
constexpr std::array<std::string_view, 77> kPostgresReserved = {
    "ALL", "ANALYSE", "ANALYZE", "AND", "ANY", "ARRAY", "AS", "ASC", "ASYMMETRIC", "BOTH",
    "CASE", "CAST", "CHECK", "COLLATE", "COLUMN", "CONSTRAINT", "CREATE", "CURRENT_CATALOG",
    "CURRENT_DATE", "CURRENT_ROLE", "CURRENT_TIME", "CURRENT_TIMESTAMP", "CURRENT_USER", "DEFAULT",
    "DEFERRABLE", "DESC", "DISTINCT", "DO", "ELSE", "END", "EXCEPT", "FALSE", "FETCH", "FOR",
    "FOREIGN", "FROM", "GRANT", "GROUP", "HAVING", "IN", "INITIALLY", "INTERSECT", "INTO",
    "LATERAL", "LEADING", "LIMIT", "LOCALTIME", "LOCALTIMESTAMP", "NOT", "NULL", "OFFSET", "ON",
    "ONLY", "OR", "ORDER", "PLACING", "PRIMARY", "REFERENCES", "RETURNING", "SELECT",
    "SESSION_USER", "SOME", "SYMMETRIC", "TABLE", "THEN", "TO", "TRAILING", "TRUE", "UNION",
    "UNIQUE", "USER", "USING", "VARIADIC", "WHEN", "WHERE", "WINDOW", "WITH",
};

template <std::size_t N>
bool contains(const std::array<std::string_view, N>& words, std::string_view word) noexcept
{
    // string_view comparison is byte by byte, so the lookup is case-sensitive: "DO" is found but
    // "do" is not. Callers must pass upper case.
    return std::binary_search(words.begin(), words.end(), word);
}

} // namespace

// For example, "LIMIT" is true here, while "SELECT" is false here but true for IsPostgresReserved.
bool IsPostgresOnlyReserved(std::string_view upper) noexcept { return contains(kPostgresOnlyReserved, upper); }
bool IsPostgresReserved(std::string_view upper) noexcept { return contains(kPostgresReserved, upper); }

} // namespace kv::sql::dialect_detail
