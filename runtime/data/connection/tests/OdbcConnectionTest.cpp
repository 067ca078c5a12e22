/*
 * Runs Connection and Command over the ODBC path, first through psqlODBC on the shared test
 * cluster, checking parameter binding, field metadata and the duplicate-key error, then against an
 * SQL Server address where nothing answers, checking the error the open raises.
 */
#include "runtime/data/connection/Command.h"
#include "runtime/data/connection/Connection.h"
#include "runtime/data/connection/ProviderError.h"
#include "runtime/data/connection/testing/PgTestCluster.h"
#include "runtime/data/connection/testing/TempFolder.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

// The ODBC path (the one SQL Server takes) against a real driver: psqlODBC on a throw-away cluster.
TEST(OdbcConnection, RunsParameterisedStatementsThroughPsqlOdbc)
{
    auto* cluster = testing::PgTestCluster::shared();
    // Without a shared cluster the test is skipped, not failed.
    if (!cluster)
        GTEST_SKIP() << testing::PgTestCluster::skipReason();
    Connection c(DatabaseType::ODBC, cluster->odbcConnectionString(cluster->createDatabase()));
    c.Open();
    c.Execute("CREATE TABLE Articulos (Id INTEGER PRIMARY KEY, Nombre VARCHAR(20) NOT NULL, Precio DECIMAL(10,2), Alta TIMESTAMP)");
    const Variant alta = Variant::fromDate(EncodeDateTime(2024, 5, 6, 7, 8, 9, 0));
    // Execute with parameters returns the affected row count; the ? placeholders bind in order, a
    // Decimal and a date among them.
    EXPECT_EQ(c.Execute("INSERT INTO Articulos VALUES (?, ?, ?, ?)",
                        std::vector<Variant>{1, "Tuerca", Decimal::tryParse("0.35").value(), alta}),
              1);
    Command command(c, "SELECT Id, Nombre, Precio, Alta FROM Articulos WHERE Nombre = ?");
    command.addParameter("Tuerca");
    RecordsetRef rs = command.Execute();
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(rs->Fields()["Id"].Type(), adInteger);
    EXPECT_EQ(rs->Fields()["Id"].Attributes() & adFldIsNullable, 0);   // NOT NULL, as the driver says
    EXPECT_EQ(rs->Fields()["Nombre"].DefinedSize(), 20);
    EXPECT_EQ(rs->Fields()["Precio"].Type(), adNumeric);
    // Compared as text, so the decimal has to come back exactly as inserted.
    EXPECT_EQ(rs->Value("Precio").toDecimal().toString(), "0.35");
    EXPECT_EQ(rs->Value("Alta"), alta);

    try {
        // Id 1 is taken, so the primary key refuses the row and the error must carry the mapped
        // code and SQLSTATE 23505.
        c.Execute("INSERT INTO Articulos (Id, Nombre) VALUES (1, 'otra')");
        FAIL();
    } catch (const EProviderException& e) {
        EXPECT_EQ(static_cast<std::uint32_t>(e.ErrorCode()), 0x80040E2Fu) << e.Message();
        EXPECT_EQ(e.SqlState(), "23505");
    }
}

// SQL Server goes through FreeTDS: a server that is not there gives the provider's error, and the
// message holds no password.
TEST(OdbcConnection, UnreachableSqlServerGivesProviderErrorWithoutPassword)
{
    // Port 1 on the loopback address, given after the comma in Data Source, is where nothing
    // answers; the password is a marker to search the message for.
    Connection c(DatabaseType::MSSQL, "Provider=SQLOLEDB.1;Persist Security Info=True;Initial Catalog=Dic;"
                                      "User ID=sa;Password=Secreto123;Data Source= 127.0.0.1,1");
    // A 2-second connection timeout keeps the failing open short.
    c.setConnectionTimeout(2);
    try {
        c.Open();
        FAIL();
    } catch (const EOleException& e) {
        EXPECT_EQ(e.Source(), "Microsoft OLE DB Provider for SQL Server");
        EXPECT_EQ(static_cast<std::uint32_t>(e.ErrorCode()), 0x80004005u);
        EXPECT_FALSE(e.Message().empty());
        EXPECT_EQ(e.Message().find("Secreto123"), std::string::npos) << e.Message();
        // Neither the password nor the FreeTDS tag may appear in the message.
        EXPECT_EQ(e.Message().find("[FreeTDS]"), std::string::npos) << e.Message();
    }
}

} // namespace
} // namespace kv
