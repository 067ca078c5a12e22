#pragma once
// Writes into a company database what the maintenance tool leaves there after examining it: the six
// status functions, fn_DataProvider answering the status text (StatusText.h) as binary data. Used by
// the demo to mark its company databases sound, and by tests.
//
//   SQL Server  scalar functions dbo.fn_X() returning varbinary(max)
//   PostgreSQL  SQL functions dbo.fn_X() returning bytea, in schema dbo (made when missing)
//   SQLite      a view fn_X with one row, one column fn_X holding the blob
//
// The statements are the database's own: the connection's statement rewriter is set aside while
// they run. Each function is replaced in one transaction (unless the caller has one open).

#include "runtime/data/connection/Connection.h"

#include <string_view>

namespace kv::dbstatus {

// All six functions: fn_DataProvider with MakeStatusText(letter), the others with an empty value.
void WriteDatabaseStatus(Connection& connection, char letter);

// Creates or replaces one status function answering `value` (bytes). EInvalidArgument for a name
// that is not a plain identifier (letters, digits, "_", not starting with a digit).
void WriteStatusFunction(Connection& connection, std::string_view name, std::string_view value);

// Removes one status function; a missing one is no error.
void DropStatusFunction(Connection& connection, std::string_view name);

} // namespace kv::dbstatus
