#pragma once
// Reads constraint names out of an SQLite CREATE TABLE text. SQLite reports a UNIQUE or PRIMARY KEY
// failure by its columns only and keeps a constraint's name nowhere but in that text. Private to
// this folder; nothing here raises.

#include <string>
#include <string_view>
#include <vector>

namespace kv::connection_detail {

// The name the text gives its `kind` constraint ("UNIQUE" or "PRIMARY KEY") over exactly `columns`
// in that order (names compared ignoring ASCII case): a table constraint
// "CONSTRAINT name UNIQUE (a, b)" or a column's "a INTEGER CONSTRAINT name UNIQUE". Empty when
// no such constraint has a name.
std::string namedConstraint(std::string_view createTable, std::string_view kind, const std::vector<std::string>& columns);

} // namespace kv::connection_detail
