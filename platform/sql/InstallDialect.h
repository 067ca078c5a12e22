#pragma once
// Connects the dialect pass to a Connection: every statement the connection runs is adapted to its
// database first (PostgreSQL, SQLite); SQL Server and raw ODBC connections run the texts as written.

#include "platform/sql/SqlDialect.h"
#include "runtime/data/connection/Connection.h"

namespace kv::sql {

// SqlServer for MSSQL and ODBC (whose texts are passed through as written).
SqlDialect DialectOf(DatabaseType type) noexcept;

// Sets the connection's statement rewriter to AdaptStatement for the connection's database type. A
// statement with no counterpart on that database ("Set DateFormat dmy" on SQLite) runs as one that
// does nothing.
void installDialect(Connection& connection);

} // namespace kv::sql
