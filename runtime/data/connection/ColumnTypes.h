#pragma once
// The ADO type of a result column. SQLite keeps the type a column was declared with as text
// ("VARCHAR(40)", "DECIMAL(18,4)", "DATETIME"), and PostgreSQL and ODBC drivers give numeric type
// codes; both become the ADO type, size, precision and scale that SQL Server's provider reports for
// the same declaration, so the same statement gives the same recordset on every database. Private to
// this folder; standard C++ only.

#include "runtime/data/AdoEnums.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace kv::connection_detail {

struct ColumnType {
    DataTypeEnum type = adVarWChar;
    std::int32_t definedSize = 0;   // 0: no limit (variable types) or the natural size (fixed types)
    std::uint8_t precision = 0;
    std::uint8_t scale = 0;
};

// The defined size ADO gives long text and binary columns.
inline constexpr std::int32_t kLongTextSize = 1073741823;
inline constexpr std::int32_t kLongBinarySize = 2147483647;

// A declared SQL type name as SQLite keeps it; nothing for an empty declaration (an expression).
std::optional<ColumnType> columnTypeFromDeclaration(std::string_view declared);
// PostgreSQL type OIDs; `length` / `precision` as Qt reports them (-1 when unknown).
ColumnType columnTypeFromPostgres(int oid, int length, int precision, bool baseColumn);
// ODBC SQL type codes (SQL_INTEGER, SQL_WVARCHAR ...), with the column size and decimal digits.
ColumnType columnTypeFromOdbc(int sqlType, int length, int precision);

// adFldFixed for fixed-size types, adFldLong for long ones.
std::int32_t typeAttributes(DataTypeEnum type);

// PostgreSQL type OIDs whose values are read as raw text (date and time types).
bool isPostgresDateType(int oid);

} // namespace kv::connection_detail
