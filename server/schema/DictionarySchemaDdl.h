#pragma once
// The dictionary's schema as SQL for SQLite and PostgreSQL, made from the description of
// DictionarySchema.h, and its creation on an open connection.

#include "runtime/data/connection/DatabaseType.h"

#include <string>
#include <vector>

namespace kv {
class Connection;
}

namespace kv::schema {

// The CREATE statements of every table (and the citext extension first, on PostgreSQL), in
// creation order. Raises kv::Exception for a database type other than SQLITE and PGSQL: SQL Server
// installations bring their own dictionary.
std::vector<std::string> DictionarySchemaStatements(DatabaseType type);

// Creates every table of the dictionary on an open connection, in one transaction (PostgreSQL also
// gets the citext extension). Inside a transaction the caller already began, the tables are made
// in it and the caller commits. The database must not hold them yet: an existing table is an error
// and nothing is created.
void CreateDictionarySchema(Connection& connection);

} // namespace kv::schema
