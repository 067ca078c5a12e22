/*
 * Turns column type descriptions into ColumnType values. The descriptions come in three forms: a
 * declared type text such as "NVARCHAR(50)", a PostgreSQL type oid with its length and precision,
 * or an ODBC SQL type code with its length and precision. The declared-text path first splits off
 * the "(n)" or "(p,s)" arguments with argumentsOf, then matches the bare name against fixed lists.
 * Sized text and binary kinds go through text() or binary(), and decimal kinds go through
 * numeric(), which apply the defaults for missing or MAX sizes. Any unrecognised input ends as a
 * variable wide string of size 0. typeAttributes then derives the long or fixed field flag from a
 * type's DataTypeInfo.
 */
#include "runtime/data/connection/ColumnTypes.h"

#include "runtime/data/Field.h"
#include "runtime/text/Text.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace kv::connection_detail {

namespace {

// Squeezes precision and scale into a byte: -1 gives 0 and 300 gives 255.
std::uint8_t clampByte(int value) { return static_cast<std::uint8_t>(std::clamp(value, 0, 255)); }

// "(n)" or "(p,s)" after a type name; "(MAX)" gives -1.
struct Arguments {
    int first = 0, second = 0;
    bool present = false, max = false;
};

// Reads the first '(' and the first ')' in order. A missing or reversed pair leaves present false.
// Digits that from_chars cannot parse leave the field at 0, so "(abc)" gives present with first 0.
// Example: "DECIMAL(10, 2)" gives the inside "10, 2", split at the comma into first 10 and second
// 2.
Arguments argumentsOf(std::string_view declared)
{
    Arguments a;
    const auto open = declared.find('('), close = declared.find(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open)
        return a;
    std::string inside = text::trim(declared.substr(open + 1, close - open - 1));
    a.present = true;
    if (text::asciiEqualsIgnoreCase(inside, "MAX")) {
        a.max = true;
        return a;
    }
    const auto comma = inside.find(',');
    const std::string first = text::trim(inside.substr(0, comma));
    std::from_chars(first.data(), first.data() + first.size(), a.first);
    if (comma != std::string::npos) {
        const std::string second = text::trim(inside.substr(comma + 1));
        std::from_chars(second.data(), second.data() + second.size(), a.second);
    }
    return a;
}

// A missing, MAX or non-positive size means an unbounded column, except for fixed adWChar, which
// defaults to one character. So "VARCHAR(MAX)" gives {adLongVarWChar, kLongTextSize}, "CHAR" gives
// {adWChar, 1} and "VARCHAR(50)" gives {adVarWChar, 50}.
ColumnType text(DataTypeEnum type, const Arguments& a)
{
    if (!a.present || a.max || a.first <= 0)
        return {type == adWChar ? adWChar : adLongVarWChar, type == adWChar ? 1 : kLongTextSize};
    return {type, a.first};
}

// Same defaults as text(), for binary: bare "BINARY" gives {adBinary, 1} and "VARBINARY(MAX)"
// gives the long binary type.
ColumnType binary(DataTypeEnum type, const Arguments& a)
{
    if (!a.present || a.max || a.first <= 0)
        return {type == adBinary ? adBinary : adLongVarBinary, type == adBinary ? 1 : kLongBinarySize};
    return {type, a.first};
}

// A precision of 0 or below, as from "(abc)" or no argument, falls back to 18 digits with scale 0.
ColumnType numeric(int precision, int scale)
{
    if (precision <= 0)
        return {adNumeric, 0, 18, 0};
    return {adNumeric, 0, clampByte(precision), clampByte(scale)};
}

} // namespace

// Returns nullopt only for blank input. The name is the upper-cased text before any '(', so
// "varchar (20)" matches VARCHAR. Multi-word names must match with single spaces. The list order
// decides ties. The last two checks look for a substring in the whole upper text, arguments
// included, so "MEDIUMINT" becomes adInteger and "VARYING CHAR" becomes a sized wide string.
std::optional<ColumnType> columnTypeFromDeclaration(std::string_view declared)
{
    const std::string upper = text::asciiUpper(text::trim(declared));
    if (upper.empty())
        return std::nullopt;
    const std::string name = text::trim(std::string_view(upper).substr(0, upper.find('(')));
    const Arguments a = argumentsOf(upper);
    auto is = [&](std::initializer_list<std::string_view> names) {
        for (auto n : names)
            if (name == n)
                return true;
        return false;
    };
    if (is({"BIGINT", "INT8"})) return ColumnType{adBigInt};
    if (is({"SMALLINT", "INT2"})) return ColumnType{adSmallInt};
    if (is({"TINYINT"})) return ColumnType{adUnsignedTinyInt};
    if (is({"BIT", "BOOLEAN", "BOOL"})) return ColumnType{adBoolean};
    if (is({"MONEY", "SMALLMONEY"})) return ColumnType{adCurrency, 0, 19, 4};
    if (is({"DECIMAL", "NUMERIC"})) return a.present ? numeric(a.first, a.second) : numeric(18, 0);
    if (is({"REAL", "FLOAT4"})) return ColumnType{adSingle, 0, 7};
    if (is({"FLOAT", "DOUBLE", "DOUBLE PRECISION", "FLOAT8"})) return ColumnType{adDouble, 0, 15};
    if (is({"DATETIME", "DATETIME2", "SMALLDATETIME", "TIMESTAMP"})) return ColumnType{adDBTimeStamp};
    if (is({"DATE"})) return ColumnType{adDBDate};
    if (is({"TIME"})) return ColumnType{adDBTime};
    if (is({"VARCHAR", "NVARCHAR", "CHARACTER VARYING", "VARYING CHARACTER", "NATIONAL VARCHAR"})) return text(adVarWChar, a);
    if (is({"CHAR", "NCHAR", "CHARACTER", "NATIVE CHARACTER"})) return text(adWChar, a);
    if (is({"TEXT", "NTEXT", "CLOB", "CITEXT"})) return ColumnType{adLongVarWChar, kLongTextSize};
    if (is({"BLOB", "IMAGE", "BYTEA"})) return ColumnType{adLongVarBinary, kLongBinarySize};
    if (is({"VARBINARY"})) return binary(adVarBinary, a);
    if (is({"BINARY"})) return binary(adBinary, a);
    if (upper.find("INT") != std::string::npos) return ColumnType{adInteger};   // INTEGER, INT, MEDIUMINT ...
    if (upper.find("CHAR") != std::string::npos) return text(adVarWChar, a);
    return ColumnType{adVarWChar, 0};
}

// For oid 1700, `length` serves as the precision and `precision` as the scale, and a length of 0
// or below gives 28 digits. A bounded 1043 keeps its length. An unbounded one is treated as 25.
ColumnType columnTypeFromPostgres(int oid, int length, int precision, bool baseColumn)
{
    switch (oid) {
    case 16: return {adBoolean};
    case 21: return {adSmallInt};
    case 23: case 26: return {adInteger};
    case 20: return {adBigInt};
    case 700: return {adSingle, 0, 7};
    case 701: return {adDouble, 0, 15};
    case 790: return {adCurrency, 0, 19, 4};
    case 1700: return length > 0 ? numeric(length, std::max(precision, 0)) : ColumnType{adNumeric, 0, 28, 0};
    case 1082: return {adDBDate};
    case 1083: case 1266: return {adDBTime};
    case 1114: case 1184: return {adDBTimeStamp};
    case 17: return {adLongVarBinary, kLongBinarySize};
    case 1042: return length > 0 ? ColumnType{adWChar, length} : ColumnType{adWChar, 1};
    case 1043: if (length > 0) return {adVarWChar, length}; [[fallthrough]];
    case 25:
        // A text column of a table is a long text; text an expression makes is an ordinary string.
        return baseColumn ? ColumnType{adLongVarWChar, kLongTextSize} : ColumnType{adVarWChar, 0};
    default: return {adVarWChar, 0};
    }
}

// sized() keeps the short type only for lengths 1 to 7999. For example, -9 with length 50 gives
// {adVarWChar, 50}, while length 0 or 8000 gives {adLongVarWChar, kLongTextSize}. For the decimal
// codes, `length` is the precision.
ColumnType columnTypeFromOdbc(int sqlType, int length, int precision)
{
    const auto sized = [&](DataTypeEnum type, DataTypeEnum longType, std::int32_t longSize) {
        return length > 0 && length < 8000 ? ColumnType{type, length} : ColumnType{longType, longSize};
    };
    switch (sqlType) {
    case -7: return {adBoolean};                                    // SQL_BIT
    case -6: return {adUnsignedTinyInt};                            // SQL_TINYINT
    case 5: return {adSmallInt};                                    // SQL_SMALLINT
    case 4: return {adInteger};                                     // SQL_INTEGER
    case -5: return {adBigInt};                                     // SQL_BIGINT
    case 7: return {adSingle, 0, 7};                                // SQL_REAL
    case 6: case 8: return {adDouble, 0, 15};                       // SQL_FLOAT, SQL_DOUBLE
    case 2: case 3: return numeric(length, std::max(precision, 0)); // SQL_NUMERIC, SQL_DECIMAL
    case 9: case 91: return {adDBDate};
    case 10: case 92: return {adDBTime};
    case 11: case 93: return {adDBTimeStamp};
    case 1: return sized(adChar, adLongVarChar, kLongTextSize);     // SQL_CHAR
    case 12: return sized(adVarChar, adLongVarChar, kLongTextSize); // SQL_VARCHAR
    case -1: return {adLongVarChar, kLongTextSize};                 // SQL_LONGVARCHAR
    case -8: return sized(adWChar, adLongVarWChar, kLongTextSize);  // SQL_WCHAR
    case -9: return sized(adVarWChar, adLongVarWChar, kLongTextSize);
    case -10: return {adLongVarWChar, kLongTextSize};
    case -2: return sized(adBinary, adLongVarBinary, kLongBinarySize);
    case -3: return sized(adVarBinary, adLongVarBinary, kLongBinarySize);
    case -4: return {adLongVarBinary, kLongBinarySize};
    default: return {adVarWChar, 0};
    }
}

// An unknown type yields no flags. A long type is only adFldLong, even when it also has a fixed
// size. The three fixed character and binary types count as fixed despite having no fixedSize.
std::int32_t typeAttributes(DataTypeEnum type)
{
    const DataTypeInfo* info = dataTypeInfo(type);
    if (!info)
        return 0;
    if (info->isLong)
        return adFldLong;
    return info->fixedSize > 0 || type == adWChar || type == adChar || type == adBinary ? adFldFixed : 0;
}

// Exactly the oids that columnTypeFromPostgres maps to the date, time and timestamp types.
bool isPostgresDateType(int oid) { return oid == 1082 || oid == 1083 || oid == 1114 || oid == 1184 || oid == 1266; }

} // namespace kv::connection_detail
