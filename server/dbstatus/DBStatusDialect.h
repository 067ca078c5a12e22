#pragma once
// How the status check's SQL Server statements run on the other databases, and which database a
// company connection string names.
//
// PostgreSQL: the status functions are SQL functions in schema "dbo"; "SELECT dbo.fn_X()" runs as
// written (the unquoted name folds to lower case), and the sysobjects question is asked of
// pg_proc / pg_namespace. SQLite has no stored functions: each status function is a view of the same
// name with one row and one column holding the value, so "SELECT dbo.fn_X()" becomes
// "SELECT * FROM fn_X" and the sysobjects question is asked of sqlite_master. "use master" has no
// counterpart on either and runs as a statement that does nothing.

#include "runtime/data/connection/Connection.h"
#include "runtime/data/connection/DatabaseType.h"

#include <memory>
#include <string>
#include <string_view>

namespace kv::dbstatus {

// Registers the alternatives above with the dialect pass; the first call does it, later ones return.
void RegisterStatusAlternatives();

// The database a company connection string is for, by its provider ("Data Provider" under the
// data-shaping provider): "PGSQL" and "SQLITE" name themselves, "MSDASQL" is a raw ODBC string and
// anything else, no provider included, is SQL Server's.
DatabaseType DatabaseTypeOfConnectionString(std::string_view connectionString);

// A new, closed connection for reading a company database that must exist already: the type is the
// one the string's provider names and the dialect pass is installed. An SQLite file is opened
// read-only, so a missing one fails to open instead of being made empty (the servers' databases are
// never made by connecting).
std::unique_ptr<Connection> CompanyReadConnection(const std::string& connectionString);

// "SELECT dbo." + name + "()".
std::string CallStatement(std::string_view functionName);
// The text in single quotes, inner single quotes doubled.
std::string SqlQuoted(std::string_view text);

} // namespace kv::dbstatus
