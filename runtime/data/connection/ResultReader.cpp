#include "runtime/data/connection/ResultReader.h"

#include "runtime/data/connection/Backend.h"
#include "runtime/data/connection/ColumnTypes.h"
#include "runtime/data/connection/ResultNames.h"
#include "runtime/data/connection/ValueConversion.h"

#include <QSqlField>
#include <QSqlRecord>
#include <QSqlResult>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <limits>
#include <vector>

namespace kv::connection_detail {

namespace {

using Rows = std::vector<std::vector<QVariant>>;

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
    bool base = false;
    std::string name;
};

std::vector<Column> describeColumns(Backend& backend, const QSqlQuery& query, std::string_view statement)
{
    const QSqlRecord record = query.record();
    const StatementSpellings spellings(statement);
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
            c.fromValues = c.type.type == adNumeric && c.type.precision == 28 && f.length() <= 0;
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

Rows fetchRows(Backend& backend, QSqlQuery& query, const std::vector<Column>& columns, std::int32_t maxRecords)
{
    Rows rows;
    PGresult* pg = nullptr;
    while ((maxRecords == 0 || rows.size() < static_cast<std::size_t>(maxRecords)) && query.next()) {
        std::vector<QVariant> row;
        row.reserve(columns.size());
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const int column = static_cast<int>(i);
            if (columns[i].rawText) {
                // Qt reads these in the machine's time zone, which moves times that fall in a
                // daylight-saving gap; the text is what the database holds.
                if (!pg)
                    pg = resultHandle<PGresult*>(query, "pg_result*");
                if (pg && !PQgetisnull(pg, query.at(), column)) {
                    row.emplace_back(QString::fromUtf8(PQgetvalue(pg, query.at(), column)));
                    continue;
                }
                if (pg) {
                    row.emplace_back(QMetaType::fromType<QString>());
                    continue;
                }
            }
            row.push_back(query.value(column));
        }
        rows.push_back(std::move(row));
    }
    if (query.lastError().isValid())
        backend.failQuery(query);
    return rows;
}

} // namespace

RecordsetRef readResult(Backend& backend, QSqlQuery& query, std::string_view statement, std::int32_t maxRecords)
{
    RecordsetRef rs = Recordset::Create();
    if (!query.isSelect()) {
        backend.finishStatement();
        return rs;   // closed: the statement returned no rows
    }
    std::vector<Column> columns = describeColumns(backend, query, statement);
    const Rows rows = fetchRows(backend, query, columns, maxRecords);
    backend.finishStatement();
    query.finish();

    for (std::size_t i = 0; i < columns.size(); ++i) {
        Column& c = columns[i];
        if (c.fromValues)
            c.type = c.type.type == adNumeric ? numericFromValues(rows, static_cast<int>(i)) : inferFromValues(rows, static_cast<int>(i));
        FieldDef def;
        def.name = c.name;
        def.type = c.type.type;
        def.definedSize = c.type.definedSize;
        def.precision = c.type.precision;
        def.numericScale = c.type.scale;
        def.attributes = typeAttributes(c.type.type) | (c.nullable ? adFldIsNullable | adFldMayBeNull : 0) |
                         (c.base ? adFldUpdatable : adFldUnknownUpdatable);
        rs->Fields().Append(std::move(def));
    }
    rs->setMaxRecords(maxRecords);
    rs->Open();
    const auto& fields = rs->Fields();
    for (const auto& row : rows) {
        std::vector<Variant> values;
        values.reserve(row.size());
        for (std::size_t i = 0; i < row.size(); ++i)
            values.push_back(fromColumnValue(row[i], fields.Item(static_cast<int>(i)).Definition(), backend.type()));
        rs->LoadRow(std::move(values));
    }
    rs->MoveFirst();
    return rs;
}

} // namespace kv::connection_detail
