/*
 * Tests Connection and Command against the shared PostgreSQL test cluster: typed round trips of
 * values and names, mapping of server errors to provider codes and SQLSTATEs, command time-outs,
 * citext, rollback and a failed log-in. The fixture gives each test its own database holding a
 * Clientes table and skips the test when no cluster is available.
 */
#include "runtime/data/connection/Command.h"
#include "runtime/data/connection/Connection.h"
#include "runtime/data/connection/ProviderError.h"
#include "runtime/data/connection/testing/PgTestCluster.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace kv {
namespace {

class PostgresConnection : public ::testing::Test {
protected:
    // Each test gets a new database from createDatabase, so no rows or tables carry over between
    // tests; GTEST_SKIP here also skips the test body.
    void SetUp() override
    {
        cluster = testing::PgTestCluster::shared();
        if (!cluster)
            GTEST_SKIP() << testing::PgTestCluster::skipReason();
        connection.Open(cluster->connectionString(cluster->createDatabase()));
        connection.Execute("CREATE TABLE Clientes (Id INTEGER PRIMARY KEY, Nombre VARCHAR(40) NOT NULL, "
                           "Saldo DECIMAL(18,4), Alta TIMESTAMP, Foto BYTEA, Activo BOOLEAN, Notas TEXT)");
    }

    // Replaces the command's parameter list wholesale; with the default empty list the SQL runs
    // with no parameters.
    RecordsetRef query(std::string sql, std::vector<Variant> parameters = {})
    {
        Command command(connection, std::move(sql));
        command.Parameters() = std::move(parameters);
        return command.Execute();
    }

    testing::PgTestCluster* cluster = nullptr;
    // Made closed with only the database type; SetUp opens it with the cluster's string.
    Connection connection{DatabaseType::PGSQL};
};

TEST_F(PostgresConnection, CommandGivesTypedRecordsetWithNamesAsWritten)
{
    // 02:30 on this day does not exist in many local time zones; the value must not move.
    setenv("TZ", "Europe/Madrid", 1);
    // One value per column in table order: the timestamp carries 250 ms, and the bytes include a
    // zero and a 0xff byte that must survive the round trip.
    const std::vector<Variant> row{7, "José", Decimal::tryParse("12.5").value(),
                                   Variant::fromDate(EncodeDateTime(2024, 3, 31, 2, 30, 0, 250)),
                                   Variant::bytes(std::string("\0\1\xff", 3)), true, "nota"};
    connection.Execute("INSERT INTO Clientes VALUES (?, ?, ?, ?, ?, ?, ?)", row);
    // NumCli renames a column and Grito is an expression, so names come from the query as written
    // and Grito, text made by an expression, is an ordinary string rather than a long text.
    RecordsetRef rs = query("SELECT Id AS NumCli, Nombre, Saldo, Alta, Foto, Activo, Notas, Nombre || '!' AS Grito "
                            "FROM Clientes WHERE Id = ?", {Variant(7)});
    // TZ is unset only after the connection closes, so writing and reading both happen under that
    // zone; reading the recordset after Close shows it keeps its rows.
    connection.Close();
    unsetenv("TZ");

    ASSERT_EQ(rs->RecordCount(), 1);
    const std::vector<std::string> names{"NumCli", "Nombre", "Saldo", "Alta", "Foto", "Activo", "Notas", "Grito"};
    const std::vector<DataTypeEnum> types{adInteger, adVarWChar, adNumeric, adDBTimeStamp, adLongVarBinary, adBoolean,
                                          adLongVarWChar, adVarWChar};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(rs->Fields()[i].Name(), names[static_cast<std::size_t>(i)]);
        EXPECT_EQ(rs->Fields()[i].Type(), types[static_cast<std::size_t>(i)]) << names[static_cast<std::size_t>(i)];
        // Grito has no entry in row, so only the first seven values are compared.
        if (i < 7) {
            EXPECT_EQ(rs->Value(i), row[static_cast<std::size_t>(i)]) << names[static_cast<std::size_t>(i)];
        }
    }
    EXPECT_EQ(rs->Fields()["Nombre"].DefinedSize(), 40);
    // DECIMAL(18,4) comes back with four decimals: 12.5 inserted reads as 12.5000.
    EXPECT_EQ(rs->Value("Saldo").toDecimal().toString(), "12.5000");
    EXPECT_EQ(rs->Value("Grito").toString(), "José!");
}

TEST_F(PostgresConnection, DatabaseErrorsCarryProviderCodesAndSqlState)
{
    connection.Execute("INSERT INTO Clientes (Id, Nombre) VALUES (1, 'a')");
    struct Case {
        const char* sql;
        std::uint32_t hresult;
        const char* sqlState;
    };
    // A syntax error, a missing table, a duplicate key and a division by zero must each map to
    // their own code and SQLSTATE.
    for (auto c : std::vector<Case>{{"SELEC 1", 0x80040E14u, "42601"},
                                    {"SELECT * FROM NoSuchTable", 0x80040E37u, "42P01"},
                                    {"INSERT INTO Clientes (Id, Nombre) VALUES (1, 'dup')", 0x80040E2Fu, "23505"},
                                    {"SELECT 1 / 0", 0x80040E07u, "22012"}}) {
        try {
            query(c.sql);
            // Reached only when the statement did not throw.
            ADD_FAILURE() << c.sql;
        } catch (const EProviderException& e) {
            EXPECT_EQ(static_cast<std::uint32_t>(e.ErrorCode()), c.hresult) << c.sql << ": " << e.Message();
            EXPECT_EQ(e.SqlState(), c.sqlState);
            // Constraint violations carry SQL Server's provider texts (see ProviderErrorTest).
            EXPECT_EQ(e.Source(), c.hresult == 0x80040E2Fu ? "Microsoft OLE DB Provider for SQL Server"
                                                            : "Kovex Provider for PostgreSQL");
            // The server's ERROR: prefix must not remain in the message.
            EXPECT_EQ(e.Message().find("ERROR:"), std::string::npos) << e.Message();
        }
    }
}

TEST_F(PostgresConnection, CommandTimeoutCancelsALongStatement)
{
    // The statement would sleep 10 seconds, so a 1-second timeout must cancel it.
    Command command(connection, "SELECT pg_sleep(10)");
    command.setCommandTimeout(1);
    try {
        command.Execute();
        FAIL() << "no time-out";
    } catch (const EOleException& e) {
        EXPECT_EQ(static_cast<std::uint32_t>(e.ErrorCode()), 0x80040E31u) << e.Message();
    }
    // After the cancel the same connection must still run statements.
    EXPECT_EQ(query("SELECT 1 AS Uno")->Value("Uno").toInt32(), 1);
}

TEST_F(PostgresConnection, CitextComparesIgnoringCase)
{
    installCitext(connection);
    installCitext(connection);   // once is enough; twice does no harm
    connection.Execute("CREATE TABLE Paises (Nombre CITEXT PRIMARY KEY)");
    connection.Execute("INSERT INTO Paises VALUES (?)", std::vector<Variant>{"ESPAÑA"});
    // The lower-case parameter finds the upper-case row, and a mixed-case spelling of the same
    // word breaks the primary key, since citext compares ignoring case.
    EXPECT_EQ(query("SELECT Nombre FROM Paises WHERE Nombre = ?", {Variant("españa")})->RecordCount(), 1);
    EXPECT_THROW(connection.Execute("INSERT INTO Paises VALUES ('España')"), EOleException);
}

TEST_F(PostgresConnection, RollbackUndoes)
{
    connection.BeginTrans();
    connection.Execute("INSERT INTO Clientes (Id, Nombre) VALUES (1, 'gone')");
    connection.RollbackTrans();
    EXPECT_EQ(query("SELECT Id FROM Clientes")->RecordCount(), 0);
}

TEST_F(PostgresConnection, FailedLogInNamesNoPassword)
{
    // Names a database that does not exist and appends a marker password to search the message
    // for.
    Connection other(DatabaseType::PGSQL, cluster->connectionString("nosuchdb") + "Password=Secreto123;");
    try {
        other.Open();
        FAIL();
    } catch (const EOleException& e) {
        EXPECT_EQ(e.Message().find("Secreto123"), std::string::npos) << e.Message();
        EXPECT_EQ(e.Source(), "Kovex Provider for PostgreSQL");
    }
    // A failed open leaves the connection closed.
    EXPECT_EQ(other.State(), adStateClosed);
}

} // namespace
} // namespace kv
