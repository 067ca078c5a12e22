/*
 * Gathers rows in pending_ and writes them as multi-row INSERT statements with "?" parameters. The
 * constructor checks the table and columns against the dictionary schema, takes the schema's
 * spelling of their names, and fixes the batch size and the full-batch statement. add stores each
 * row's values flat and flushes as soon as a batch is full. flush reuses the cached statement or
 * builds a shorter one for a final partial batch. The caller must call flush at the end, or the
 * last rows are never written.
 */
#include "demo/dictionary/BatchInserter.h"

#include "server/schema/DictionarySchema.h"

#include "runtime/core/Exceptions.h"
#include "runtime/data/connection/Connection.h"

#include <algorithm>

namespace kv::demo {

namespace {

// Well under the bound-parameter limits of SQLite (32766) and PostgreSQL (65535). SQLite's driver
// looks each parameter up by a linear search, so a statement's cost there grows with the square of
// its parameters: a few hundred is the sweet spot.
std::size_t parametersPerStatement(DatabaseType type) { return type == DatabaseType::SQLITE ? 160 : 4000; }
// Caps the batch even where the parameter budget would allow more rows.
constexpr std::size_t kMaxRowsPerStatement = 500;

} // namespace

BatchInserter::BatchInserter(Connection& connection, std::string_view table, std::vector<std::string> columns)
    : connection_(connection), columns_(std::move(columns))
{
    const schema::TableDef* def = schema::FindTable(table);
    if (!def)
        throw Exception("El diccionario no tiene la tabla " + std::string(table) + ".");
    // The SQL carries the table name as the schema spells it, not as the caller passed it; the
    // columns below get the same treatment.
    table_ = std::string(def->name);
    if (columns_.empty())
        throw Exception("No hay columnas para la tabla " + table_ + ".");
    for (std::string& column : columns_) {
        const schema::ColumnDef* c = def->findColumn(column);
        if (!c)
            throw Exception("La tabla " + table_ + " no tiene la columna " + column + ".");
        column = std::string(c->name);
    }
    // With 7 columns, SQLite gives 160/7 = 22 rows a statement; PostgreSQL gives 4000/7 = 571,
    // clamped to 500; 200 columns on SQLite give 0, clamped to 1.
    rowsPerStatement_ = std::clamp<std::size_t>(parametersPerStatement(connection.Type()) / columns_.size(), 1,
                                                kMaxRowsPerStatement);
    // Built once, because every full batch reuses the same text.
    fullStatement_ = statementFor(rowsPerStatement_);
}

std::string BatchInserter::statementFor(std::size_t rows) const
{
    // For columns a, b and 2 rows: "INSERT INTO T (a, b) VALUES (?, ?), (?, ?)".
    std::string names, marks;
    for (const std::string& c : columns_) {
        names += (names.empty() ? "" : ", ") + c;
        marks += marks.empty() ? "?" : ", ?";
    }
    std::string sql = "INSERT INTO " + table_ + " (" + names + ") VALUES ";
    for (std::size_t i = 0; i < rows; ++i)
        sql += (i ? ", (" : "(") + marks + ")";
    return sql;
}

void BatchInserter::add(std::vector<Variant> row)
{
    // Checked before any value is moved in, so a wrong row leaves pending_ untouched.
    if (row.size() != columns_.size())
        throw Exception("La fila para " + table_ + " tiene " + std::to_string(row.size()) + " valores y la tabla espera " +
                        std::to_string(columns_.size()) + ".");
    // Values are kept row after row in column order, matching the order of the statement's marks.
    for (Variant& v : row)
        pending_.push_back(std::move(v));
    if (++pendingRows_ == rowsPerStatement_)
        flush();
}

void BatchInserter::flush()
{
    // Nothing gathered means no statement, so calling flush twice is harmless.
    if (pendingRows_ == 0)
        return;
    // A shorter statement is built only for a partial batch, which can only happen on an explicit
    // flush.
    connection_.Execute(pendingRows_ == rowsPerStatement_ ? fullStatement_ : statementFor(pendingRows_), pending_);
    // If Execute throws, this is skipped: the rows stay pending and are not counted.
    written_ += static_cast<std::int64_t>(pendingRows_);
    pending_.clear();
    pendingRows_ = 0;
}

} // namespace kv::demo
