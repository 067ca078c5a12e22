/*
 * Tests how ADO-style connection strings become driver input: a braced FreeTDS ODBC string for SQL
 * Server, a setup record of driver, host, port, database, user, password and options for
 * PostgreSQL and ODBC, and the EOleException raised when a string names no database.
 */
#include "runtime/data/connection/DriverSetup.h"

#include "runtime/core/Exceptions.h"

#include <gtest/gtest.h>

namespace kv::connection_detail {
namespace {

// The SQL Server strings the system builds become DSN-less FreeTDS strings; every value is braced,
// so a password holding ";" or "}" cannot add an attribute.
TEST(FreeTdsConnectionString, BuiltFromAdoKeys)
{
    struct Case {
        const char* ado;
        const char* odbc;
    };
    for (auto c : std::vector<Case>{
             {"Provider=SQLOLEDB.1;Persist Security Info=True;Initial Catalog=Dic;User ID=sa;Password=\"x;y}z\";Data Source= srv",
              "Driver={FreeTDS};Server={srv};Database={Dic};UID={sa};PWD={x;y}}z};TDS_Version=7.4;ClientCharset=UTF-8;"},
             {"Provider=MSDataShape.1;Data Provider=SQLOLEDB.1;Data Source=db01,1444;User ID=u",
              "Driver={FreeTDS};Server={db01};Port={1444};UID={u};TDS_Version=7.4;ClientCharset=UTF-8;"},
             {"Provider=SQLOLEDB.1;Initial Catalog=C;Integrated Security=SSPI;Data Source= (Local)",
              "Driver={FreeTDS};Server={127.0.0.1};Database={C};Trusted_Connection=Yes;TDS_Version=7.4;ClientCharset=UTF-8;"},
             {"Data Source=host\\INST;User ID=u;Password=",
              "Driver={FreeTDS};Server={host\\INST};UID={u};TDS_Version=7.4;ClientCharset=UTF-8;"},
         }) {
        EXPECT_EQ(freeTdsConnectionString(ConnectionString::parse(c.ado)), c.odbc) << c.ado;
    }
}

TEST(DriverSetupFor, PostgresKeys)
{
    // The third argument, 15, reappears as connect_timeout=15 in options; the single-quoted
    // password keeps its semicolon and loses its quotes.
    const auto s = makeDriverSetup(DatabaseType::PGSQL,
                                   "Data Source=/run/pg;Port=5433;Initial Catalog=dic;User ID=kv;Password='p;w'", 15);
    EXPECT_EQ(s.driver, "QPSQL");
    EXPECT_EQ(s.host, "/run/pg");
    EXPECT_EQ(s.port, 5433);
    EXPECT_EQ(s.databaseName, "dic");
    EXPECT_EQ(s.user, "kv");
    EXPECT_EQ(s.password, "p;w");
    EXPECT_EQ(s.options, "connect_timeout=15");
}

TEST(DriverSetupFor, OdbcPassesTheRawStringOrExtendedProperties)
{
    // A raw ODBC string goes through whole as databaseName, semicolons included; when it holds
    // Extended Properties, only that quoted value is passed.
    EXPECT_EQ(makeDriverSetup(DatabaseType::ODBC, "Driver={SQLite3};Database=/tmp/a;b.db", 0).databaseName,
              "Driver={SQLite3};Database=/tmp/a;b.db");
    EXPECT_EQ(makeDriverSetup(DatabaseType::ODBC, "Provider=MSDASQL;Extended Properties=\"DSN=x;UID=y\"", 0).databaseName,
              "DSN=x;UID=y");
}

TEST(DriverSetupFor, StringsThatNameNoDatabaseAreRefused)
{
    struct Case {
        DatabaseType type;
        const char* text;
    };
    // A SQLite string with no data source, a PostgreSQL port that is not a number and an ODBC
    // string of only spaces must all throw with the same error code.
    for (auto c : std::vector<Case>{{DatabaseType::SQLITE, "Provider=SQLite"},
                                    {DatabaseType::PGSQL, "Data Source=h;Port=abc"},
                                    {DatabaseType::ODBC, "  "}}) {
        try {
            makeDriverSetup(c.type, c.text, 0);
            // Reached only when makeDriverSetup returned instead of throwing.
            ADD_FAILURE() << c.text;
        } catch (const EOleException& e) {
            EXPECT_EQ(static_cast<std::uint32_t>(e.ErrorCode()), 0x800A0BB9u) << c.text;
        }
    }
}

} // namespace
} // namespace kv::connection_detail
