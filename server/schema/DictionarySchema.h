#pragma once
// The administration dictionary of an installation: its tables and columns as one description, from
// which the schema is created on SQLite and PostgreSQL and which tests and loaders read. Names
// compare ignoring case (ASCII) and are spelled as the dictionary's statements spell them.
//
// Column kinds:
//   Integer  a 32-bit integer (ids, counts, sizes)
//   Text     case-insensitive text of at most `size` characters, checked on both databases
//            (SQLite: VARCHAR(n) COLLATE NOCASE, PostgreSQL: citext)
//   Flag     a yes/no column: one character, "S" for yes and "N" for no (checked; upper case only)
//
// SQL Server installations bring their own dictionary; this description covers SQLite and
// PostgreSQL.

#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace kv::schema {

enum class ColumnKind { Integer, Text, Flag };

struct ColumnDef {
    std::string_view name;
    ColumnKind kind = ColumnKind::Integer;
    int size = 0;            // characters of a Text column (1 for a Flag); 0 for an Integer
    bool nullable = true;
};

struct ForeignKeyDef {
    std::vector<std::string_view> columns;
    std::string_view table;                  // the table referred to
    std::vector<std::string_view> references; // its key columns, in the order of `columns`
};

struct TableDef {
    std::string_view name;
    std::vector<ColumnDef> columns;          // in creation order
    std::vector<std::string_view> primaryKey;
    std::vector<ForeignKeyDef> foreignKeys;
    std::vector<std::vector<std::string_view>> uniqueKeys;
    // Indexes for the readers' joins and filters, besides the keys. Every foreign key whose columns
    // do not start the primary key gets its own index as well.
    std::vector<std::vector<std::string_view>> indexes = {};

    const ColumnDef* findColumn(std::string_view column) const;   // ignoring case; nullptr when absent
};

// Every table of the dictionary, each after the tables it refers to (a valid creation and load
// order; drop in reverse).
const std::vector<TableDef>& DictionaryTables();

// The table of that name, ignoring case; nullptr when the dictionary has none.
const TableDef* FindTable(std::string_view name);

} // namespace kv::schema
