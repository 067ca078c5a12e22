/*
 * Turns the table descriptions into SQL text and runs it. DictionarySchemaStatements walks
 * DictionaryTables() in order and, for each table, emits one CREATE TABLE built from the column
 * lines and the primary, unique and foreign key constraints, followed by that table's CREATE INDEX
 * statements. CreateDictionarySchema checks the database type and calls installCitext on
 * PostgreSQL. It then executes every statement except the extension line, rolling back and
 * rethrowing on the first failure when it opened the transaction itself.
 */
#include "server/schema/DictionarySchemaDdl.h"

#include "server/schema/DictionarySchema.h"

#include "runtime/core/Exceptions.h"
#include "runtime/data/connection/Connection.h"
#include "runtime/text/Text.h"

#include <string>
#include <string_view>

namespace kv::schema {

namespace {

// Names stay unquoted: PostgreSQL then folds them as it folds the unquoted names of the
// dictionary's statements, and SQLite compares names ignoring case anyway.
std::string joined(const std::vector<std::string_view>& names)
{
    std::string out;
    for (std::string_view n : names) {
        if (!out.empty())
            out += ", ";
        out += n;
    }
    return out;
}

// Text and Flag share citext on PostgreSQL, which has no length of its own, so the size limit and
// the S/N rule come from columnChecks. On SQLite, NOCASE gives the case-insensitive comparison.
std::string columnType(const ColumnDef& c, DatabaseType type)
{
    const bool pg = type == DatabaseType::PGSQL;
    switch (c.kind) {
    case ColumnKind::Integer:
        return pg ? "integer" : "INTEGER";
    case ColumnKind::Text:
        return pg ? "citext" : "VARCHAR(" + std::to_string(c.size) + ") COLLATE NOCASE";
    case ColumnKind::Flag:
        return pg ? "citext" : "CHAR(1) COLLATE NOCASE";
    }
    return {};
}

// The column's value rules. A yes/no column holds exactly "S" or "N": its check compares by
// bytes, whatever the column's case-insensitive comparison says.
std::string columnChecks(const ColumnDef& c, DatabaseType type)
{
    const bool pg = type == DatabaseType::PGSQL;
    const std::string name(c.name);
    if (c.kind == ColumnKind::Flag)
        return pg ? " CHECK (" + name + "::text IN ('S', 'N'))" : " CHECK (" + name + " COLLATE BINARY IN ('S', 'N'))";
    // citext has no length of its own, and SQLite does not enforce a declared one.
    if (c.kind == ColumnKind::Text)
        return std::string(" CHECK (") + (pg ? "char_length(" : "length(") + name + ") <= " + std::to_string(c.size) + ")";
    return {};
}

// Example: flag("Habilitada") on SQLite gives "Habilitada CHAR(1) COLLATE NOCASE NOT NULL DEFAULT
// 'N' CHECK (Habilitada COLLATE BINARY IN ('S', 'N'))" after the four-space indent.
std::string columnLine(const ColumnDef& c, DatabaseType type)
{
    std::string line = "    " + std::string(c.name) + " " + columnType(c, type);
    if (!c.nullable)
        line += " NOT NULL";
    // Only non-null flags get the default, so an insert that omits one stores "N". A nullable flag
    // stays null when omitted.
    if (c.kind == ColumnKind::Flag && !c.nullable)
        line += " DEFAULT 'N'";
    return line + columnChecks(c, type);
}

// True when columns is a leading prefix of the primary key, compared ignoring case; the key's own
// index then already serves lookups by them. With key (IdServer, IdDominioCuenta), {IdServer}
// gives true and {IdDominioCuenta} gives false. An empty list gives true.
bool startsPrimaryKey(const TableDef& t, const std::vector<std::string_view>& columns)
{
    if (columns.size() > t.primaryKey.size())
        return false;
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (!text::asciiEqualsIgnoreCase(columns[i], t.primaryKey[i]))
            return false;
    return true;
}

std::string createTable(const TableDef& t, DatabaseType type)
{
    const std::string name(t.name);
    std::string sql = "CREATE TABLE " + name + " (\n";
    for (const ColumnDef& c : t.columns)
        sql += columnLine(c, type) + ",\n";
    // Constraint names come from the table name plus a 1-based position, e.g. UQ_Server_1 or
    // FK_Empresa_2, so reordering the lists renames the constraints.
    sql += "    CONSTRAINT PK_" + name + " PRIMARY KEY (" + joined(t.primaryKey) + ")";
    for (std::size_t i = 0; i < t.uniqueKeys.size(); ++i)
        sql += ",\n    CONSTRAINT UQ_" + name + "_" + std::to_string(i + 1) + " UNIQUE (" + joined(t.uniqueKeys[i]) + ")";
    // Deferred to the end of the transaction, so rows may be loaded in any order (a menu option
    // before its parent, a role before its domain).
    for (std::size_t i = 0; i < t.foreignKeys.size(); ++i) {
        const ForeignKeyDef& fk = t.foreignKeys[i];
        sql += ",\n    CONSTRAINT FK_" + name + "_" + std::to_string(i + 1) + " FOREIGN KEY (" + joined(fk.columns) +
               ") REFERENCES " + std::string(fk.table) + " (" + joined(fk.references) + ") DEFERRABLE INITIALLY DEFERRED";
    }
    return sql + "\n)";
}

std::vector<std::string> createIndexes(const TableDef& t)
{
    // Explicit indexes take the low numbers, then the added foreign-key indexes follow in
    // foreign-key order. OpcionMenu gets IX_OpcionMenu_1 on (NumeroModulo, Nivel, OrdenEnNivel),
    // and IX_OpcionMenu_2 to _4 for its three foreign keys.
    std::vector<std::vector<std::string_view>> wanted = t.indexes;
    for (const ForeignKeyDef& fk : t.foreignKeys)
        if (!startsPrimaryKey(t, fk.columns))
            wanted.push_back(fk.columns);
    std::vector<std::string> out;
    for (std::size_t i = 0; i < wanted.size(); ++i)
        out.push_back("CREATE INDEX IX_" + std::string(t.name) + "_" + std::to_string(i + 1) + " ON " +
                      std::string(t.name) + " (" + joined(wanted[i]) + ")");
    return out;
}

void requireSupported(DatabaseType type)
{
    if (type != DatabaseType::SQLITE && type != DatabaseType::PGSQL)
        throw Exception("El esquema del diccionario se crea solo en SQLITE o PGSQL, no en " +
                        std::string(databaseTypeName(type)) + ".");
}

} // namespace

std::vector<std::string> DictionarySchemaStatements(DatabaseType type)
{
    requireSupported(type);
    std::vector<std::string> out;
    if (type == DatabaseType::PGSQL)
        out.push_back("CREATE EXTENSION IF NOT EXISTS citext");
    for (const TableDef& t : DictionaryTables()) {
        out.push_back(createTable(t, type));
        for (std::string& index : createIndexes(t))
            out.push_back(std::move(index));
    }
    return out;
}

void CreateDictionarySchema(Connection& connection)
{
    requireSupported(connection.Type());
    // installCitext runs before the transaction starts. The statement list's CREATE EXTENSION
    // entry is skipped below so the extension is not requested a second time.
    if (connection.Type() == DatabaseType::PGSQL)
        installCitext(connection);
    const auto statements = DictionarySchemaStatements(connection.Type());
    // Tested once, before BeginTrans, so the commit and rollback below act only on a transaction
    // this call opened.
    const bool ownTransaction = !connection.InTransaction();
    if (ownTransaction)
        connection.BeginTrans();
    try {
        for (const std::string& sql : statements)
            if (!sql.starts_with("CREATE EXTENSION"))
                connection.Execute(sql);
    } catch (...) {
        // Inside a caller's transaction nothing is rolled back here. The tables created so far
        // stay in that transaction for the caller to undo.
        if (ownTransaction)
            connection.RollbackTrans();
        throw;
    }
    if (ownTransaction)
        connection.CommitTrans();
}

} // namespace kv::schema
