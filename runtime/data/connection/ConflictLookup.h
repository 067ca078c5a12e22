#pragma once
// Finds the names a constraint failure concerns (statement kind, tables, constraint, column), so
// that provider_errors can word it as SQL Server's provider would. PostgreSQL reports most of them
// in the error's fields; SQLite reports little ("FOREIGN KEY constraint failed"), so its schema is
// asked through the same connection. Private to this folder; nothing here raises.

#include "runtime/data/connection/ProviderError.h"

#include <string>
#include <string_view>

struct sqlite3;
struct pg_result;

namespace kv::connection_detail {

// The kind ("INSERT", "UPDATE", "DELETE"; "INSERT" for REPLACE) and the table a statement writes;
// both empty for any other statement. A schema-qualified name answers its last part.
struct StatementTarget {
    std::string kind;
    std::string table;
};
StatementTarget statementTarget(std::string_view sql);

// `extendedCode`: SQLite's extended result code; `database`: the name shown for the database.
provider_errors::ConflictNames sqliteConflictNames(sqlite3* db, int extendedCode, std::string_view message,
                                                   std::string_view sql, std::string database);
// `result`: the failed statement's result (may be null); its fields name the table and constraint.
provider_errors::ConflictNames postgresConflictNames(const pg_result* result, std::string_view sql,
                                                     std::string database, long processId);

} // namespace kv::connection_detail
