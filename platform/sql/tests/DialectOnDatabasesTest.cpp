/*
 * Runs statements written for SQL Server against a real SQLite file and a throw-away PostgreSQL
 * database, one test instance per backend, and checks that both return the same rows. SetUp builds
 * the connection for the current parameter, passes it to installDialect and only then opens it.
 * Query wraps a Command with positional parameters so each check is one call. The PostgreSQL
 * instance skips itself when no shared test cluster is available.
 */
#include "platform/sql/InstallDialect.h"
#include "runtime/data/connection/Command.h"
#include "runtime/data/connection/testing/PgTestCluster.h"
#include "runtime/data/connection/testing/TempFolder.h"

#include <gtest/gtest.h>

namespace kv::sql {
namespace {

// The adapted statements run on the real databases: SQLite from a file, PostgreSQL from a
// throw-away cluster.
class DialectOnDatabases : public ::testing::TestWithParam<DatabaseType> {
protected:
    void SetUp() override
    {
        // On every SetUp PostgreSQL asks the shared cluster for a database through createDatabase
        // and connects to it by its connection string.
        if (GetParam() == DatabaseType::PGSQL) {
            auto* cluster = kv::testing::PgTestCluster::shared();
            // GTEST_SKIP inside SetUp returns from it and keeps the test body from running, so
            // connection_ is left null only for skipped instances.
            if (!cluster) GTEST_SKIP() << kv::testing::PgTestCluster::skipReason();
            connection_ = std::make_unique<Connection>(DatabaseType::PGSQL, cluster->connectionString(cluster->createDatabase()));
        } else {
            // The database file sits in the TempFolder member, and gtest builds a new fixture for
            // each test, so each instance gets its own d.db.
            connection_ = std::make_unique<Connection>(DatabaseType::SQLITE, "Data Source=" + (folder_ / "d.db").string());
        }
        // installDialect is given the connection before Open is called, and the statements in the
        // test are written in SQL Server syntax.
        installDialect(*connection_);
        connection_->Open();
    }

    // The parameters are taken by value and moved into the command, where they bind in order to
    // the bare "?" marks. The empty default suits statements that have no marks.
    RecordsetRef Query(const std::string& sql, std::vector<Variant> parameters = {})
    {
        Command command(*connection_, sql);
        command.Parameters() = std::move(parameters);
        return command.Execute();
    }

    // Declared before connection_, so members are destroyed in reverse order: the connection goes
    // first and the folder outlives it.
    kv::testing::TempFolder folder_;
    std::unique_ptr<Connection> connection_;
};

TEST_P(DialectOnDatabases, SqlServerStatementsRunAndAgree)
{
    Connection& c = *connection_;
    c.Execute("CREATE TABLE Dominio (IdDominio INTEGER, Dominio VARCHAR(20), Orden INTEGER)");
    // Row 2 has a NULL Orden and row 3 a NULL Dominio; these rows drive the null ordering and the
    // ISNULL checks below.
    c.Execute("INSERT INTO Dominio VALUES (1, 'uno', 3), (2, 'dos', NULL), (3, NULL, 1), (4, 'cuatro', 2)");

    // TOP, ORDER BY with nulls (first, as SQL Server sorts them), a reserved alias.
    RecordsetRef top = Query("Select Top 3 do.IdDominio From Dominio do Order by do.Orden");
    ASSERT_EQ(top->RecordCount(), 3);
    std::vector<int> ids;
    for (; !top->Eof(); top->MoveNext()) ids.push_back(top->Value(0).toInt32());
    // The Orden values are 3, NULL, 1 and 2. With nulls first the order is id 2 (NULL), 3 (1), 4
    // (2), 1 (3), and TOP 3 keeps the first three.
    EXPECT_EQ(ids, (std::vector<int>{2, 3, 4}));

    // ISNULL, "+" joining texts, N'' literals, bracketed names, a "?" beside a '?' literal.
    RecordsetRef text = Query("Select [IdDominio], ISNULL(Dominio, N'ninguno') + '/' + '?' as Texto From Dominio "
                              "Where IdDominio >= ? Order by IdDominio",
                              {3});
    ASSERT_EQ(text->RecordCount(), 2);
    // Ids of 3 and above are rows 3 and 4. Row 3 has a NULL Dominio, so ISNULL gives the fallback.
    // The quoted '?' stays literal text and only the bare ? is bound to 3.
    EXPECT_EQ(text->Value("Texto").toString(), "ninguno/?");
    text->MoveNext();
    EXPECT_EQ(text->Value("Texto").toString(), "cuatro/?");

    // Parenthesised union operands and the join-order hint.
    RecordsetRef united = Query("(Select IdDominio From Dominio Where IdDominio < 2) Union (Select IdDominio From "
                                "Dominio Where IdDominio > 3) Order by IdDominio Option(Force ORDER)");
    ASSERT_EQ(united->RecordCount(), 2);
    // Ids below 2 give 1 and ids above 3 give 4, so after sorting the union the first row is 1.
    EXPECT_EQ(united->Value(0).toInt32(), 1);

    // The session settings of a server connection.
    c.Execute("Set DateFormat dmy");
    c.Execute("Set LOCK_TIMEOUT 30000");
    // Only PostgreSQL can read the translated settings back through SHOW. For SQLite the two SET
    // statements only have to run without error.
    if (GetParam() == DatabaseType::PGSQL) {
        // PostgreSQL reads a bare lock_timeout number as milliseconds, so 30000 is shown as 30s.
        EXPECT_EQ(Query("SHOW lock_timeout")->Value(0).toString(), "30s");
        EXPECT_EQ(Query("SHOW DateStyle")->Value(0).toString(), "ISO, DMY");
    }
}

// The name generator turns each parameter into its databaseTypeName, so the test names end in the
// backend's name rather than an index.
INSTANTIATE_TEST_SUITE_P(Backends, DialectOnDatabases, ::testing::Values(DatabaseType::SQLITE, DatabaseType::PGSQL),
                         [](const auto& info) { return std::string(databaseTypeName(info.param)); });

} // namespace
} // namespace kv::sql
