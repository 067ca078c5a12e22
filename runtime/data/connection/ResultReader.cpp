/*
 * Turns an executed QSqlQuery into an opened Recordset. It first describes every column from Qt's
 * record info and then picks one of two paths. If every column has a type from its declaration or
 * the driver, rows are converted and appended as they are read. If any column must be typed from
 * its values (an SQLite expression or an unconstrained PostgreSQL numeric), the whole result is
 * buffered, the types are inferred, and only then are the fields defined and the rows loaded. In
 * both paths, StatementEnd calls backend.finishStatement once reading ends, even when it throws.
 */
#include "runtime/data/connection/ResultReader.h"

#include "runtime/data/RecordsetBuilder.h"
#include "runtime/data/connection/Backend.h"
#include "runtime/data/connection/ColumnTypes.h"
#include "runtime/data/connection/ResultNames.h"
#include "runtime/data/connection/ValueConversion.h"

#include <QSqlField>
#include <QSqlRecord>
#include <QSqlResult>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <limits>
#include <vector>

namespace kv::connection_detail {

namespace {

using Rows = std::vector<std::vector<QVariant>>;

// Gets the driver's native handle from QSqlResult::handle(). The static_cast is reached only when
// the handle's type name matches `typeName`. Otherwise it answers nullptr, and callers fall back
// to Qt's own reading.
template <class Handle>
Handle resultHandle(const QSqlQuery& query, const char* typeName)
{
    const QVariant h = query.result() ? query.result()->handle() : QVariant();
    if (!h.isValid() || qstrcmp(h.typeName(), typeName) != 0)
        return nullptr;
    return *static_cast<Handle const*>(h.constData());
}

// The type of an SQLite expression column, from the values it holds.
ColumnType inferFromValues(const Rows& rows, int column)
{
    bool text = false, blob = false, real = false, wide = false, any = false;
    for (const auto& row : rows) {
        const QVariant& v = row[static_cast<std::size_t>(column)];
        if (v.isNull())
            continue;
        any = true;
        switch (v.metaType().id()) {
        case QMetaType::QString: text = true; break;
        case QMetaType::QByteArray: blob = true; break;
        case QMetaType::Double: real = true; break;
        default: {
            const qlonglong n = v.toLongLong();
            wide = wide || n < std::numeric_limits<std::int32_t>::min() || n > std::numeric_limits<std::int32_t>::max();
        }
        }
    }
    // Priority is text, then blob, then real, then integer. A column that is all NULL or holds any
    // string is wide text. Values 1 and 3000000000 give adBigInt, because the second is outside
    // the int32 range.
    if (!any || text)
        return {adVarWChar, 0};
    if (blob)
        return {adLongVarBinary, kLongBinarySize};
    if (real)
        return {adDouble, 0, 15};
    return {wide ? adBigInt : adInteger};
}

// An unconstrained numeric takes the largest scale its values have.
ColumnType numericFromValues(const Rows& rows, int column)
{
    int scale = 0;
    for (const auto& row : rows) {
        const QVariant& v = row[static_cast<std::size_t>(column)];
        if (v.isNull())
            continue;
        // Values that do not parse as Decimal are ignored. For example, "1.5" and "2.125" give
        // scale 3.
        if (auto d = Decimal::tryParse(v.toString().toStdString()))
            scale = std::max(scale, d->scale());
    }
    return {adNumeric, 0, 28, static_cast<std::uint8_t>(scale)};
}

struct Column {
    ColumnType type;
    bool fromValues = false;   // SQLite expression: typed once the rows are read
    bool rawText = false;      // PostgreSQL date types: read from libpq as ISO text
    bool nullable = true;
    // A field with a table name counts as a base column; appendFields marks it updatable.
    bool base = false;
    std::string name;
};

std::vector<Column> describeColumns(Backend& backend, const QSqlQuery& query, std::string_view statement)
{
    const QSqlRecord record = query.record();
    const StatementSpellings spellings(statement);
    // Only SQLite needs the statement handle, for sqlite3_column_decltype. Expressions have no
    // declared type, so they fall to fromValues.
    sqlite3_stmt* stmt = backend.type() == DatabaseType::SQLITE ? resultHandle<sqlite3_stmt*>(query, "sqlite3_stmt*") : nullptr;
    std::vector<Column> columns;
    for (int i = 0; i < record.count(); ++i) {
        const QSqlField f = record.field(i);
        Column c;
        c.name = f.name().toStdString();
        c.base = !f.tableName().isEmpty();
        c.nullable = f.requiredStatus() != QSqlField::Required;
        switch (backend.type()) {
        case DatabaseType::SQLITE: {
            const char* declared = stmt ? sqlite3_column_decltype(stmt, i) : nullptr;
            if (auto t = columnTypeFromDeclaration(declared ? declared : ""))
                c.type = *t;
            else
                c.fromValues = true;
            break;
        }
        case DatabaseType::PGSQL:
            c.type = columnTypeFromPostgres(f.typeID(), f.length(), f.precision(), c.base);
            c.rawText = isPostgresDateType(f.typeID());
            // Precision 28 with no length marks an unconstrained numeric. It stays adNumeric, so
            // bufferRows takes its scale from the values.
            c.fromValues = c.type.type == adNumeric && c.type.precision == 28 && f.length() <= 0;
            // Only PostgreSQL folds unquoted names, so only its names are respawned from the
            // statement's spelling.
            c.name = spellings.spell(c.name);
            break;
        case DatabaseType::MSSQL:
        case DatabaseType::ODBC:
            c.type = columnTypeFromOdbc(f.typeID(), f.length(), f.precision());
            break;
        }
        columns.push_back(std::move(c));
    }
    return columns;
}

// A PostgreSQL date column as the text the database holds: Qt reads these in the machine's time
// zone, which moves times that fall in a daylight-saving gap.
QVariant rawTextValue(QSqlQuery& query, int index, PGresult*& pg)
{
    // `pg` is cached by the caller across rows and columns, so the handle is looked up once per
    // read. query.at() is the current row index that libpq expects.
    if (!pg)
        pg = resultHandle<PGresult*>(query, "pg_result*");
    if (!pg)
        return query.value(index);
    if (PQgetisnull(pg, query.at(), index))
        return QVariant(QMetaType::fromType<QString>());
    return QVariant(QString::fromUtf8(PQgetvalue(pg, query.at(), index)));
}

// The value of one column of the current row.
inline QVariant columnValue(QSqlQuery& query, const Column& column, int index, PGresult*& pg)
{
    return column.rawText ? rawTextValue(query, index, pg) : query.value(index);
}

bool moreRows(QSqlQuery& query, std::size_t read, std::int32_t maxRecords)
{
    // The limit is checked before next(), so no row past it is fetched. With maxRecords 2, the
    // third call returns false without reading. Zero means no limit.
    return (maxRecords == 0 || read < static_cast<std::size_t>(maxRecords)) && query.next();
}

Rows fetchRows(Backend& backend, QSqlQuery& query, const std::vector<Column>& columns, std::int32_t maxRecords)
{
    Rows rows;
    PGresult* pg = nullptr;
    while (moreRows(query, rows.size(), maxRecords)) {
        std::vector<QVariant> row;
        row.reserve(columns.size());
        for (std::size_t i = 0; i < columns.size(); ++i)
            row.push_back(columnValue(query, columns[i], static_cast<int>(i), pg));
        rows.push_back(std::move(row));
    }
    // next() returns false both at the end and on an error; lastError tells them apart, and an
    // error goes to backend.failQuery.
    if (query.lastError().isValid())
        backend.failQuery(query);
    return rows;
}

void appendFields(Recordset& rs, const std::vector<Column>& columns)
{
    for (const Column& c : columns) {
        FieldDef def;
        def.name = c.name;
        def.type = c.type.type;
        def.definedSize = c.type.definedSize;
        def.precision = c.type.precision;
        def.numericScale = c.type.scale;
        // Nullable columns carry both null flags. Only base columns are updatable; the rest are of
        // unknown updatability.
        def.attributes = typeAttributes(c.type.type) | (c.nullable ? adFldIsNullable | adFldMayBeNull : 0) |
                         (c.base ? adFldUpdatable : adFldUnknownUpdatable);
        rs.Fields().Append(std::move(def));
    }
}

std::vector<const FieldDef*> definitions(const Recordset& rs)
{
    std::vector<const FieldDef*> defs;
    for (int i = 0; i < rs.Fields().Count(); ++i)
        defs.push_back(&rs.Fields().Item(i).Definition());
    return defs;
}

// Ends the statement's time limit however reading ends.
struct StatementEnd {
    Backend& backend;
    ~StatementEnd() { backend.finishStatement(); }
};

// Columns typed by their declaration: each row goes into the recordset as it is read, with no
// copy of the whole result in between.
void streamRows(Backend& backend, QSqlQuery& query, const std::vector<Column>& columns, Recordset& rs,
                std::int32_t maxRecords)
{
    using data_detail::RecordsetBuilder;
    const std::vector<const FieldDef*> defs = definitions(rs);
    PGresult* pg = nullptr;
    std::size_t read = 0;
    while (moreRows(query, read, maxRecords)) {
        // A null row from the builder ends reading early.
        Variant* row = RecordsetBuilder::newRow(rs);
        if (!row)
            break;
        try {
            for (std::size_t i = 0; i < columns.size(); ++i)
                row[i] = fromColumnValue(columnValue(query, columns[i], static_cast<int>(i), pg), *defs[i], backend.type());
        } catch (...) {
            // A row whose conversion throws is dropped before the exception continues, so no
            // half-filled row stays in the recordset.
            RecordsetBuilder::dropRow(rs);
            throw;
        }
        RecordsetBuilder::keepRow(rs);
        ++read;
    }
    if (query.lastError().isValid())
        backend.failQuery(query);
}

// Columns typed from their values (SQLite expressions): the whole result is read first.
void bufferRows(Backend& backend, QSqlQuery& query, std::vector<Column>& columns, Recordset& rs, std::int32_t maxRecords)
{
    // Types are inferred from the buffered rows before any field is appended, because the field
    // definitions drive the conversion below.
    const Rows rows = fetchRows(backend, query, columns, maxRecords);
    for (std::size_t i = 0; i < columns.size(); ++i) {
        Column& c = columns[i];
        if (c.fromValues)
            c.type = c.type.type == adNumeric ? numericFromValues(rows, static_cast<int>(i)) : inferFromValues(rows, static_cast<int>(i));
    }
    appendFields(rs, columns);
    rs.setMaxRecords(maxRecords);
    rs.Open();
    const std::vector<const FieldDef*> defs = definitions(rs);
    // One values vector is reused for every row.
    std::vector<Variant> values(columns.size());
    for (const auto& row : rows) {
        for (std::size_t i = 0; i < row.size(); ++i)
            values[i] = fromColumnValue(row[i], *defs[i], backend.type());
        data_detail::RecordsetBuilder::loadRow(rs, values);
    }
}

} // namespace

RecordsetRef readResult(Backend& backend, QSqlQuery& query, std::string_view statement, std::int32_t maxRecords)
{
    RecordsetRef rs = Recordset::Create();
    // A statement with no result set still ends its time limit and gives an unopened recordset.
    if (!query.isSelect()) {
        backend.finishStatement();
        return rs;   // closed: the statement returned no rows
    }
    std::vector<Column> columns = describeColumns(backend, query, statement);
    {
        // This scope closes before query.finish(), so the time limit ends first. It also ends when
        // reading throws.
        const StatementEnd end{backend};
        // One column typed by its values forces buffering of the whole result.
        const bool typedByValues = std::any_of(columns.begin(), columns.end(), [](const Column& c) { return c.fromValues; });
        if (typedByValues) {
            bufferRows(backend, query, columns, *rs, maxRecords);
        } else {
            appendFields(*rs, columns);
            rs->setMaxRecords(maxRecords);
            rs->Open();
            streamRows(backend, query, columns, *rs, maxRecords);
        }
    }
    query.finish();
    // Leaves the recordset on its first record.
    rs->MoveFirst();
    return rs;
}

} // namespace kv::connection_detail
