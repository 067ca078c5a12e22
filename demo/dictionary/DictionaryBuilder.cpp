/*
 * Loads parsed seed tables into a freshly created dictionary schema inside one transaction.
 * BuildDictionary passes BuildDictionaryWith a loader that runs loadTable for each seed table in
 * seed order. loadTable matches each seed column to its schema definition and converts every cell
 * with valueFor before batch inserting the rows. BuildDictionaryWith creates the schema, runs the
 * loader, checks SQLite references, and then commits. Any exception rolls back and is rethrown.
 */
#include "demo/dictionary/DictionaryBuilder.h"

#include "demo/dictionary/BatchInserter.h"
#include "server/schema/DictionarySchema.h"
#include "server/schema/DictionarySchemaDdl.h"

#include "platform/crypto/EncryptText.h"
#include "runtime/core/Exceptions.h"
#include "runtime/data/connection/Command.h"
#include "runtime/data/connection/Connection.h"

namespace kv::demo {

namespace {

// Cipher cells are enciphered by `cipher`. Text cells become 32-bit integers for Integer columns,
// so "42" gives 42. Non-numeric text makes std::stol throw, which rolls back the whole build.
Variant valueFor(const SeedValue& value, const schema::ColumnDef& column, const PasswordCipher& cipher)
{
    switch (value.kind) {
    case SeedValue::Kind::Null:
        return Variant::null();
    case SeedValue::Kind::Cipher:
        return Variant(cipher(value.text));
    case SeedValue::Kind::Text:
        break;
    }
    if (column.kind == schema::ColumnKind::Integer)
        return Variant(static_cast<std::int32_t>(std::stol(value.text)));
    return Variant(value.text);
}

void loadTable(Connection& connection, const SeedTable& table, const PasswordCipher& cipher)
{
    // Requires the table and every seed column to exist in the schema, because both pointers are
    // dereferenced without a check.
    const schema::TableDef& def = *schema::FindTable(table.name);
    std::vector<const schema::ColumnDef*> columns;
    for (const std::string& name : table.columns)
        columns.push_back(def.findColumn(name));
    BatchInserter inserter(connection, table.name, table.columns);
    for (const auto& row : table.rows) {
        std::vector<Variant> values;
        // Cells are matched to table.columns by position.
        for (std::size_t i = 0; i < row.size(); ++i)
            values.push_back(valueFor(row[i], *columns[i], cipher));
        inserter.add(std::move(values));
    }
    // Writes the final partial batch.
    inserter.flush();
}

// SQLite reports a deferred foreign key only as "FOREIGN KEY constraint failed" at the commit, and
// leaves the transaction open; asking first names the table and lets us roll back cleanly.
void checkSqliteReferences(Connection& connection)
{
    Command check(connection, "PRAGMA foreign_key_check");
    RecordsetRef broken = check.Execute();
    // A closed recordset or zero rows means every reference resolved.
    if (broken->State() == adStateClosed || broken->RecordCount() == 0)
        return;
    broken->MoveFirst();
    // In the foreign_key_check result, column 0 is the referring table and column 2 the referenced
    // one.
    throw Exception("La tabla " + broken->Value(0).toString() + " refiere a una fila inexistente de " +
                    broken->Value(2).toString() + " (" + std::to_string(broken->RecordCount()) +
                    " referencias rotas en total).");
}

} // namespace

PasswordCipher CipherWithKey(std::filesystem::path publicKey)
{
    // The key path moves into the lambda, so the cipher stays usable after the caller's path is
    // gone.
    return [key = std::move(publicKey)](std::string_view clear) { return EncryptText(clear, key); };
}

void BuildDictionaryWith(Connection& connection, const std::function<void(Connection&)>& load)
{
    connection.BeginTrans();
    try {
        schema::CreateDictionarySchema(connection);
        load(connection);
        // Runs after the load and before the commit, so a broken reference still reaches the
        // rollback below.
        if (connection.Type() == DatabaseType::SQLITE)
            checkSqliteReferences(connection);
    } catch (...) {
        // Rolls back, then rethrows, so the caller sees the original error.
        connection.RollbackTrans();
        throw;
    }
    connection.CommitTrans();
}

void BuildDictionary(Connection& connection, const std::vector<SeedTable>& tables, const PasswordCipher& cipher)
{
    BuildDictionaryWith(connection, [&](Connection& c) {
        for (const SeedTable& table : tables)
            loadTable(c, table, cipher);
    });
}

} // namespace kv::demo
