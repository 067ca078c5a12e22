/*
 * Checks the two ways column metadata is derived as an ADO type with defined size, precision and
 * scale: from a declared SQL type name, and from a PostgreSQL type code with its length and scale
 * and whether the column comes from a table.
 */
#include "runtime/data/connection/ColumnTypes.h"

#include <gtest/gtest.h>

namespace kv::connection_detail {
namespace {

// Declarations as a schema writes them give the ADO types SQL Server's provider reports.
TEST(ColumnTypeFromDeclaration, MapsSqlTypeNames)
{
    struct Case {
        const char* declared;
        DataTypeEnum type;
        std::int32_t size;
        int precision, scale;
    };
    // The cases mix letter case and bare and parameterised forms: DECIMAL(18, 4) gives precision
    // 18 and scale 4, while bare numeric falls back to 18 and 0; a size in parentheses becomes the
    // defined size, and MAX or TEXT gives the long-text size.
    for (auto c : std::vector<Case>{
             {"INTEGER", adInteger, 0, 0, 0},
             {"int", adInteger, 0, 0, 0},
             {"BIGINT", adBigInt, 0, 0, 0},
             {"smallint", adSmallInt, 0, 0, 0},
             {"TINYINT", adUnsignedTinyInt, 0, 0, 0},
             {"BIT", adBoolean, 0, 0, 0},
             {"MONEY", adCurrency, 0, 19, 4},
             {"DECIMAL(18, 4)", adNumeric, 0, 18, 4},
             {"numeric", adNumeric, 0, 18, 0},
             {"FLOAT", adDouble, 0, 15, 0},
             {"REAL", adSingle, 0, 7, 0},
             {"DATETIME", adDBTimeStamp, 0, 0, 0},
             {"DATE", adDBDate, 0, 0, 0},
             {"VARCHAR(40)", adVarWChar, 40, 0, 0},
             {"nvarchar(MAX)", adLongVarWChar, kLongTextSize, 0, 0},
             {"CHAR(3)", adWChar, 3, 0, 0},
             {"TEXT", adLongVarWChar, kLongTextSize, 0, 0},
             {"BLOB", adLongVarBinary, kLongBinarySize, 0, 0},
             {"VARBINARY(16)", adVarBinary, 16, 0, 0},
             {"CITEXT", adLongVarWChar, kLongTextSize, 0, 0},
         }) {
        const auto t = columnTypeFromDeclaration(c.declared);
        // ASSERT_TRUE inside the loop returns from the whole test, so an unrecognised declaration
        // ends it before the remaining cases are checked.
        ASSERT_TRUE(t) << c.declared;
        EXPECT_EQ(t->type, c.type) << c.declared;
        EXPECT_EQ(t->definedSize, c.size) << c.declared;
        EXPECT_EQ(t->precision, c.precision) << c.declared;
        EXPECT_EQ(t->scale, c.scale) << c.declared;
    }
    // A declaration with no text gives no result rather than some default type.
    EXPECT_FALSE(columnTypeFromDeclaration(""));
}

// A text column of a table is a long text; text an expression makes is an ordinary string.
TEST(ColumnTypeFromPostgres, TextDependsOnWhereItComesFrom)
{
    // The last argument says whether the column belongs to a table: with the same type code, true
    // gives a long text and false an ordinary string; -1 passes no length or scale.
    EXPECT_EQ(columnTypeFromPostgres(25, -1, -1, true).type, adLongVarWChar);
    EXPECT_EQ(columnTypeFromPostgres(25, -1, -1, false).type, adVarWChar);
    EXPECT_EQ(columnTypeFromPostgres(1043, 40, -1, true).definedSize, 40);
    // The two middle arguments carry through as precision 18 and scale 4, just as 40 became the
    // defined size above.
    const auto n = columnTypeFromPostgres(1700, 18, 4, true);
    EXPECT_EQ(n.type, adNumeric);
    EXPECT_EQ(n.precision, 18);
    EXPECT_EQ(n.scale, 4);
}

} // namespace
} // namespace kv::connection_detail
