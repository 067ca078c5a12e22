/*
 * Checks AdaptStatement, which rewrites SQL Server statement text for PostgreSQL or SQLite, as
 * plain text-in, text-out cases. Each case gives the expected result for both targets, and every
 * input must come back unchanged when the target is SqlServer. A second test lists constructs the
 * pass cannot express and expects ESqlDialectError for both targets. A third shows that text
 * registered with DialectAlternatives replaces the pass for exactly that input.
 */
#include "platform/sql/DialectAlternatives.h"
#include "platform/sql/SqlDialect.h"

#include <gtest/gtest.h>

namespace kv::sql {
namespace {

// Holds one input and its expected output for each of the two non-SQL Server targets. An empty
// expectation is valid, as for Set DateFormat on SQLite.
struct Case {
    const char* in;
    const char* postgres;
    const char* sqlite;
};

// Text in, text out, for both databases. What the pass does not adapt comes back byte for byte.
TEST(SqlDialect, AdaptsTheStatementsSubset)
{
    // In the PostgreSQL outputs each ORDER BY term gains NULLS FIRST, or NULLS LAST after desc, to
    // keep SQL Server's order, where nulls come first in ascending sorts. SQLite already sorts
    // nulls first when ascending, so its outputs add nothing. TOP n and TOP (n) move to a LIMIT n
    // at the end of the statement or of their own sub-select. A trailing Option(Force ORDER) is
    // dropped, which leaves its blank behind.
    const std::vector<Case> cases = {
        // Untouched text keeps every byte: blanks, line breaks, case, double-quoted names, "?".
        {"select  \"Nombre\" ,x\r\n\tFROM t WHERE a = ? and b = 'it''s ?'",
         "select  \"Nombre\" ,x\r\n\tFROM t WHERE a = ? and b = 'it''s ?'",
         "select  \"Nombre\" ,x\r\n\tFROM t WHERE a = ? and b = 'it''s ?'"},
        {"Select Top 1 * From Atributo Where DescripcionAtributo = 'Acceso'",
         "Select * From Atributo Where DescripcionAtributo = 'Acceso' LIMIT 1",
         "Select * From Atributo Where DescripcionAtributo = 'Acceso' LIMIT 1"},
        {"select distinct top (5) a from t order by a desc, b ",
         "select distinct a from t order by a desc NULLS LAST, b NULLS FIRST LIMIT 5 ",
         "select distinct a from t order by a desc, b LIMIT 5 "},
        // TOP in a sub-select ends that sub-select; TOP 100 PERCENT simply goes.
        {"SELECT x FROM (SELECT TOP 3 x FROM t ORDER BY x)q WHERE EXISTS (SELECT TOP 100 PERCENT Id FROM c)TRICK",
         "SELECT x FROM (SELECT x FROM t ORDER BY x NULLS FIRST LIMIT 3)q WHERE EXISTS (SELECT Id FROM c)TRICK",
         "SELECT x FROM (SELECT x FROM t ORDER BY x LIMIT 3)q WHERE EXISTS (SELECT Id FROM c)TRICK"},
        {"select ISNULL(LC.Titulo, Campo.Titulo) Titulo, isnull (a,0) from t",
         "select COALESCE(LC.Titulo, Campo.Titulo) Titulo, COALESCE (a,0) from t",
         "select COALESCE(LC.Titulo, Campo.Titulo) Titulo, COALESCE (a,0) from t"},
        {"SELECT a FROM t Option(Force ORDER) ", "SELECT a FROM t  ", "SELECT a FROM t  "},
        {"Select TOP 2 a From t Option(Force ORDER)", "Select a From t LIMIT 2 ", "Select a From t LIMIT 2 "},
        {"Where DC.NombreDominioCuenta+'\\'+U.NombreUsuario='x'",
         "Where DC.NombreDominioCuenta||'\\'||U.NombreUsuario='x'",
         "Where DC.NombreDominioCuenta||'\\'||U.NombreUsuario='x'"},
        // A chain of "+" that joins texts is joined throughout; numbers still add.
        {"select a + ' ' + b + c, n + 1, Upper(x) + 'y' from t",
         "select a || ' ' || b || c, n + 1, Upper(x) || 'y' from t",
         "select a || ' ' || b || c, n + 1, Upper(x) || 'y' from t"},
        {"select N'Ñandú', n from t", "select 'Ñandú', n from t", "select 'Ñandú', n from t"},
        {"select GETDATE() as Hoy", "select LOCALTIMESTAMP as Hoy", "select datetime('now', 'localtime') as Hoy"},
        {"select [Nombre], [Order], [Mi Campo] from [Tabla]", "select Nombre, \"order\", \"Mi Campo\" from Tabla",
         "select [Nombre], [Order], [Mi Campo] from [Tabla]"},
        // Digits may follow a bare name's first character, never be it.
        {"select [1Campo], [Campo1], [_1] from t", "select \"1Campo\", Campo1, _1 from t",
         "select [1Campo], [Campo1], [_1] from t"},
        {"select do.Dominio from dominio do where DO.x = 1", "select \"do\".Dominio from dominio \"do\" where \"do\".x = 1",
         "select do.Dominio from dominio do where DO.x = 1"},
        {"Select a From M Where (x = 'N') Union ( Select b From M Where (y <> 'N') ) Order by a ",
         "Select a From M Where (x = 'N') Union ( Select b From M Where (y <> 'N') ) Order by a NULLS FIRST ",
         "Select a From M Where (x = 'N') Union   Select b From M Where (y <> 'N')   Order by a "},
        {"(select a from x) union all (select top 1 b from y order by b)",
         "(select a from x) union all (select b from y order by b NULLS FIRST LIMIT 1)",
         " select a from x  union all SELECT * FROM (select b from y order by b LIMIT 1)"},
        {"select a from t where b=?Order by a", "select a from t where b=? Order by a NULLS FIRST",
         "select a from t where b=? Order by a"},
        {"Set DateFormat dmy", "SET DateStyle = 'ISO, DMY'", ""},
        {"Set LOCK_TIMEOUT 30000", "SET lock_timeout = 30000", "PRAGMA busy_timeout = 30000"},
        {"SET NOCOUNT ON", "SET NOCOUNT ON", "SET NOCOUNT ON"},
    };
    for (const Case& c : cases) {
        // In the PostgreSQL output, [Nombre], [Campo1] and [_1] lose their brackets, while
        // [Order], [Mi Campo] and [1Campo] are double-quoted, [Order] in lower case. The alias do
        // is quoted as "do" at every use, whatever its case.
        EXPECT_EQ(AdaptStatement(c.in, SqlDialect::PostgreSql), c.postgres) << c.in;
        // SQLite keeps bracketed names as written and drops the parentheses around union operands.
        // A parenthesised operand that carries its own LIMIT is wrapped in SELECT * FROM (...), as
        // the union all case shows.
        EXPECT_EQ(AdaptStatement(c.in, SqlDialect::Sqlite), c.sqlite) << c.in;
        EXPECT_EQ(AdaptStatement(c.in, SqlDialect::SqlServer), c.in);
    }
}

// None of these have a translation the pass supports: old outer joins with =* or *=, a TOP with a
// percent other than 100, a TOP count that is not a number, TOP in an unparenthesised union
// operand, an unknown date order and a lock timeout that is not a number. Both non-SQL Server
// targets throw, while SqlServer still returns the text untouched.
TEST(SqlDialect, RefusesWhatItCannotAdapt)
{
    for (const char* sql : {"select a from x, y where x.k =* y.k", "select a from x, y where x.k*=y.k",
                            "select top 10 percent a from t", "select top n a from t",
                            "select top 1 a from x union select b from y", "Set DateFormat dym",
                            "Set LOCK_TIMEOUT soon"}) {
        EXPECT_THROW(AdaptStatement(sql, SqlDialect::PostgreSql), ESqlDialectError) << sql;
        EXPECT_THROW(AdaptStatement(sql, SqlDialect::Sqlite), ESqlDialectError) << sql;
        EXPECT_EQ(AdaptStatement(sql, SqlDialect::SqlServer), sql);
    }
}

// A registered alternative wins over the pass, for exactly the text it was registered for.
TEST(SqlDialect, RegisteredAlternativeIsTakenForThatTextOnly)
{
    // The trailing "and 1 = 1" keeps this text different from the outer-join statement that
    // RefusesWhatItCannotAdapt expects to be refused.
    const std::string original = "select a from x, y where x.k =* y.k and 1 = 1";
    // The two alternatives are given in target order, PostgreSQL first and then SQLite, as the
    // expectations below show.
    DialectAlternatives::Register(original, {"select a from x right join y on x.k = y.k -- pg", "select 1 -- lite"});
    EXPECT_EQ(AdaptStatement(original, SqlDialect::PostgreSql), "select a from x right join y on x.k = y.k -- pg");
    EXPECT_EQ(AdaptStatement(original, SqlDialect::Sqlite), "select 1 -- lite");
    EXPECT_EQ(AdaptStatement(original, SqlDialect::SqlServer), original);
    // One extra trailing blank is enough to miss the registration. The lookup is by exact text, so
    // the pass runs instead and refuses the =* join.
    EXPECT_THROW(AdaptStatement(original + " ", SqlDialect::Sqlite), ESqlDialectError);
}

} // namespace
} // namespace kv::sql
