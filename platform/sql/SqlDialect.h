#pragma once
// The dialect pass: adapts the statements the system writes for SQL Server to PostgreSQL and SQLite.
// It works on the scanner's tokens, so text it does not touch comes back byte for byte. What it
// adapts:
//   TOP n                       LIMIT n at the end of that select (sub-selects too; a union operand
//                               is wrapped in a derived table); TOP 100 PERCENT is dropped
//   ISNULL(a, b)                COALESCE(a, b)
//   GETDATE()                   LOCALTIMESTAMP / datetime('now', 'localtime')
//   OPTION (hints)              dropped (the hints exist only on SQL Server)
//   a + 'x' + b                 a || 'x' || b   (a "+" with a string literal among its operands)
//   N'text'                     'text'
//   [name]                      PostgreSQL: bare name (quoted when reserved); SQLite keeps brackets
//   reserved names (do, ...)    PostgreSQL: "do"
//   (select ...) union (...)    SQLite: the operands lose their parentheses (or become derived
//                               tables when they hold ORDER BY / LIMIT)
//   Set DateFormat dmy          PostgreSQL: SET DateStyle = 'ISO, DMY'; SQLite: no statement
//   Set LOCK_TIMEOUT n          PostgreSQL: SET lock_timeout = n; SQLite: PRAGMA busy_timeout = n
// "?" placeholders stay as they are: every backend binds them positionally.
//
// A statement the pass cannot adapt (an old-style "*=" / "=*" outer join, TOP n PERCENT other than
// 100) raises ESqlDialectError unless an alternative text was registered for it (DialectAlternatives):
// the registry is asked first, with the statement exactly as written.

#include "runtime/core/Exceptions.h"

#include <string>
#include <string_view>

namespace kv::sql {

KV_EXCEPTION_CLASS(ESqlDialectError, EDatabaseError);

enum class SqlDialect {
    SqlServer,    // the statements' own dialect: passed through unchanged
    PostgreSql,
    Sqlite,
};

// The statement adapted to `dialect`. An empty result means the statement has no counterpart on that
// database and must not be run (only session settings SQLite does not have).
std::string AdaptStatement(std::string_view sql, SqlDialect dialect);

} // namespace kv::sql
