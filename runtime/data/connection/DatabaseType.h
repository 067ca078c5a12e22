#pragma once
// The kind of database a connection talks to. An installation names it by text ("MSSQL", "PGSQL",
// "SQLITE"); "ODBC" passes a raw ODBC connection string to the ODBC driver manager.

#include <optional>
#include <string_view>

namespace kv {

enum class DatabaseType {
    MSSQL,    // SQL Server through unixODBC and FreeTDS
    PGSQL,    // PostgreSQL
    SQLITE,   // a database file (the embedded default)
    ODBC,     // any ODBC driver, connection string passed through as written
};

// "MSSQL", "PGSQL", "SQLITE", "ODBC" ignoring ASCII case and surrounding blanks; nothing otherwise.
std::optional<DatabaseType> parseDatabaseType(std::string_view text);
std::string_view databaseTypeName(DatabaseType type) noexcept;

} // namespace kv
