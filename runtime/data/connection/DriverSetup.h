#pragma once
// How an ADO-style connection string becomes the settings of a Qt SQL driver. Private to this
// folder (Connection uses it; the tests check it); standard C++ only.

#include "runtime/data/ConnectionString.h"
#include "runtime/data/connection/DatabaseType.h"

#include <optional>
#include <string>
#include <string_view>

namespace kv::connection_detail {

struct DriverSetup {
    std::string driver;         // "QSQLITE", "QPSQL", "QODBC"
    std::string databaseName;   // file, database, or the whole ODBC connection string
    std::string host;
    int port = -1;
    std::string user;
    std::string password;
    std::string options;        // QSqlDatabase::setConnectOptions
    // SQLite with "Mode=Read" (ADO's adModeRead): the file is opened read-only and a missing one is
    // never made.
    bool readOnly = false;
};

// 3001 (adErrInvalidArgument) for a string that names no database (SQLite without Data Source, ODBC
// without a connection string).
// For ODBC the connection string is the raw ODBC string, unless it has "Extended Properties".
// Malformed ADO strings raise as ConnectionString::parse does.
DriverSetup makeDriverSetup(DatabaseType type, std::string_view connectionString, int connectTimeoutSeconds);

// The DSN-less FreeTDS ODBC connection string for SQL Server keys. Every value is written in braces,
// so no value can add an attribute.
std::string freeTdsConnectionString(const ConnectionString& settings);

// An ODBC attribute value in braces ("}" doubled).
std::string odbcBraced(std::string_view value);

// "Connect Timeout" / "Connection Timeout" of the string, when present and a whole number >= 0.
std::optional<int> connectTimeoutOf(const ConnectionString& settings);

} // namespace kv::connection_detail
