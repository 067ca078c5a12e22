/*
 * Checks that constraint violations, lock time-outs and deadlocks raised through a Connection on
 * SQLite and PostgreSQL come back as EProviderException with SQL Server provider texts, source and
 * error codes, while other failures keep the database's own text. failureOf runs one statement
 * through a Command and hands back the exception it caught, so each case table can be walked in a
 * loop. createSchema builds the shared Paises/Clientes schema, with one row in each, so every case
 * in kConstraintCases has a row to collide with or point away from. Two helpers are also tested
 * directly: namedConstraint, which finds a constraint's name in CREATE TABLE text, and
 * statementTarget, which finds a statement's kind and written table.
 */
#include "runtime/data/connection/Command.h"
#include "runtime/data/connection/ConflictLookup.h"
#include "runtime/data/connection/Connection.h"
#include "runtime/data/connection/CreateTableText.h"
#include "runtime/data/connection/ProviderError.h"
#include "runtime/data/connection/testing/PgTestCluster.h"
#include "runtime/data/connection/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <future>
#include <optional>
#include <thread>

namespace kv {
namespace {

// The source every translated failure reports, whichever database raised it; the violation,
// time-out and deadlock checks all compare against it.
constexpr const char* kSqlServerSource = "Microsoft OLE DB Provider for SQL Server";

// The failure a statement raises; nothing when it runs.
std::optional<EProviderException> failureOf(Connection& connection, const std::string& sql, int timeout = 30)
{
    // Only EProviderException is caught, so any other exception escapes the helper and fails the
    // test instead of counting as the expected failure.
    try {
        Command command(connection, sql);
        // The default of 30 seconds keeps ordinary cases from timing out; the lock test passes 1
        // so its wait ends quickly.
        command.setCommandTimeout(timeout);
        command.Execute();
    } catch (const EProviderException& e) {
        // The exception is copied into the optional, so the caller can inspect it after the
        // Command is gone.
        return e;
    }
    return std::nullopt;
}

// Paises gets 'AR' and Clientes gets client 1 'Ana' with email 'ana@x' in country 'AR'; the
// duplicate cases repeat these values and the foreign key cases refer to countries that are
// missing.
void createSchema(Connection& c)
{
    c.Execute("CREATE TABLE Paises (Codigo VARCHAR(3) PRIMARY KEY, Nombre VARCHAR(40))");
    c.Execute("CREATE TABLE Clientes (Id INTEGER PRIMARY KEY, Nombre VARCHAR(40) NOT NULL, Email VARCHAR(60) UNIQUE, "
              "Pais VARCHAR(3) REFERENCES Paises (Codigo))");
    // A unique index rather than a constraint, so the third case checks the 'duplicate key row ...
    // with unique index' wording instead of the UNIQUE KEY one.
    c.Execute("CREATE UNIQUE INDEX IX_Clientes_Nombre ON Clientes (Nombre)");
    c.Execute("INSERT INTO Paises VALUES ('AR', 'Argentina')");
    c.Execute("INSERT INTO Clientes VALUES (1, 'Ana', 'ana@x', 'AR')");
}

// One violating statement with the message expected from each database; the SQLite text keeps the
// schema's spelling and shows the database as db.
struct ConstraintCase {
    const char* sql;
    const char* sqliteText;
    const char* postgresText;   // "%DB%" stands for the database's name
};

// Each violation reads as SQL Server's provider words it; PostgreSQL folds unquoted names to lower
// case and names its constraints itself.
const std::vector<ConstraintCase> kConstraintCases{
    {"INSERT INTO Clientes (Id, Nombre) VALUES (1, 'Otra')",
     "Violation of PRIMARY KEY constraint 'PK_Clientes'. Cannot insert duplicate key in object 'dbo.Clientes'.",
     "Violation of PRIMARY KEY constraint 'clientes_pkey'. Cannot insert duplicate key in object 'dbo.clientes'."},
    {"INSERT INTO Clientes (Id, Nombre, Email) VALUES (2, 'Beto', 'ana@x')",
     "Violation of UNIQUE KEY constraint 'UQ_Clientes'. Cannot insert duplicate key in object 'dbo.Clientes'.",
     "Violation of UNIQUE KEY constraint 'clientes_email_key'. Cannot insert duplicate key in object 'dbo.clientes'."},
    {"INSERT INTO Clientes (Id, Nombre) VALUES (2, 'Ana')",
     "Cannot insert duplicate key row in object 'dbo.Clientes' with unique index 'IX_Clientes_Nombre'.",
     "Violation of UNIQUE KEY constraint 'ix_clientes_nombre'. Cannot insert duplicate key in object 'dbo.clientes'."},
    {"INSERT INTO Clientes (Id, Nombre, Pais) VALUES (3, 'Caro', 'XX')",
     "The INSERT statement conflicted with the FOREIGN KEY constraint \"FK_Clientes_Paises\". The conflict occurred "
     "in database \"db\", table \"dbo.Paises\", column 'Codigo'.",
     "The INSERT statement conflicted with the FOREIGN KEY constraint \"clientes_pais_fkey\". The conflict occurred "
     "in database \"%DB%\", table \"dbo.paises\", column ''."},
    {"UPDATE Clientes SET Pais = 'ZZ' WHERE Id = 1",
     "The UPDATE statement conflicted with the FOREIGN KEY constraint \"FK_Clientes_Paises\". The conflict occurred "
     "in database \"db\", table \"dbo.Paises\", column 'Codigo'.",
     "The UPDATE statement conflicted with the FOREIGN KEY constraint \"clientes_pais_fkey\". The conflict occurred "
     "in database \"%DB%\", table \"dbo.paises\", column ''."},
    {"DELETE FROM Paises WHERE Codigo = 'AR'",
     "The DELETE statement conflicted with the REFERENCE constraint \"FK_Clientes_Paises\". The conflict occurred "
     "in database \"db\", table \"dbo.Clientes\", column 'Pais'.",
     "The DELETE statement conflicted with the REFERENCE constraint \"clientes_pais_fkey\". The conflict occurred "
     "in database \"%DB%\", table \"dbo.clientes\", column ''."},
    {"INSERT INTO Clientes (Id, Nombre) VALUES (4, NULL)",
     "Cannot insert the value NULL into column 'Nombre', table 'db.dbo.Clientes'; column does not allow nulls. "
     "INSERT fails.",
     "Cannot insert the value NULL into column 'nombre', table '%DB%.dbo.clientes'; column does not allow nulls. "
     "INSERT fails."},
};

// Checks all four parts of a translated violation: the SQL Server wording, the SQL Server source,
// the code 0x80040E2F that every violation here shares, and a non-empty driver message holding the
// database's original text. The statement is streamed after each check, so a failure names its
// case.
void expectSqlServerText(const EProviderException& e, const std::string& text, const char* sql)
{
    EXPECT_EQ(e.Message(), text) << sql;
    EXPECT_EQ(e.Source(), kSqlServerSource) << sql;
    EXPECT_EQ(static_cast<std::uint32_t>(e.ErrorCode()), 0x80040E2Fu) << sql;
    EXPECT_FALSE(e.DriverMessage().empty()) << sql;   // the database's own words are kept
}

TEST(ProviderErrorTexts, SqliteConstraintViolationsReadAsSqlServerProviderTexts)
{
    testing::TempFolder folder;
    // A file in a fresh temporary folder, so each test starts from an empty database.
    Connection c(DatabaseType::SQLITE, "Data Source=" + (folder / "db.sqlite").string());
    c.Open();
    createSchema(c);
    // Cases run in table order on one connection; each must fail, so none adds a row that later
    // cases would meet.
    for (const auto& k : kConstraintCases) {
        auto e = failureOf(c, k.sql);
        ASSERT_TRUE(e) << k.sql;
        expectSqlServerText(*e, k.sqliteText, k.sql);
    }
    // Other failures keep the database's text and source.
    auto other = failureOf(c, "SELECT * FROM NoSuchTable");
    ASSERT_TRUE(other);
    // A missing table is no constraint violation: the source stays the SQLite provider's and no
    // separate driver message is kept, unlike the violations above.
    EXPECT_EQ(other->Source(), "Kovex Provider for SQLite");
    EXPECT_TRUE(other->DriverMessage().empty());
}

// SQLite reports a duplicate by its columns; the name the schema gave the constraint or index is
// what the text quotes, and "UQ_<table>" only stands in for an unnamed one (see kConstraintCases).
TEST(ProviderErrorTexts, SqliteDuplicateNamesTheNamedConstraintOrIndex)
{
    testing::TempFolder folder;
    Connection c(DatabaseType::SQLITE, "Data Source=" + (folder / "db.sqlite").string());
    c.Open();
    // PK_Monedas and UQ_Monedas_Codigo are named inline, the two-column constraint is named in
    // brackets with spaces, and Simbolo is covered by a separate unique index, so each case below
    // meets a different kind of name.
    c.Execute("CREATE TABLE Monedas (Id INTEGER CONSTRAINT PK_Monedas PRIMARY KEY, "
              "Codigo VARCHAR(3) NOT NULL CONSTRAINT UQ_Monedas_Codigo UNIQUE, Pais VARCHAR(3), Orden INTEGER, "
              "Simbolo VARCHAR(3) DEFAULT ('$'), CONSTRAINT [UQ Monedas Pais] UNIQUE (Pais, Orden))");
    c.Execute("CREATE UNIQUE INDEX IX_Monedas_Simbolo ON Monedas (Simbolo)");
    // Each insert below repeats exactly one value of this row: Id 1, Codigo 'ARS', the pair ('AR',
    // 1) or Simbolo '$'.
    c.Execute("INSERT INTO Monedas VALUES (1, 'ARS', 'AR', 1, '$')");
    struct Case {
        const char* sql;
        const char* text;
    };
    for (auto k : std::vector<Case>{
             {"INSERT INTO Monedas VALUES (1, 'USD', 'US', 1, 'U$S')",
              "Violation of PRIMARY KEY constraint 'PK_Monedas'. Cannot insert duplicate key in object 'dbo.Monedas'."},
             {"INSERT INTO Monedas VALUES (2, 'ARS', 'US', 1, 'U$S')",
              "Violation of UNIQUE KEY constraint 'UQ_Monedas_Codigo'. Cannot insert duplicate key in object 'dbo.Monedas'."},
             {"INSERT INTO Monedas VALUES (2, 'USD', 'AR', 1, 'U$S')",
              "Violation of UNIQUE KEY constraint 'UQ Monedas Pais'. Cannot insert duplicate key in object 'dbo.Monedas'."},
             {"INSERT INTO Monedas VALUES (2, 'USD', 'US', 1, '$')",
              "Cannot insert duplicate key row in object 'dbo.Monedas' with unique index 'IX_Monedas_Simbolo'."},
         }) {
        auto e = failureOf(c, k.sql);
        ASSERT_TRUE(e) << k.sql;
        expectSqlServerText(*e, k.text, k.sql);
    }
}

TEST(CreateTableText, FindsTheNameOfTheConstraintOverExactlyTheColumns)
{
    // The text packs what a scanner must get past: a line comment and a block comment holding
    // constraint words, a comma and parentheses inside quoted literals, a doubled quote inside a
    // quoted name, a backquoted name, and COLLATE and DESC after column names.
    const std::string create = "CREATE TABLE \"T\" ( -- a (comment, with UNIQUE)\n"
                               "  A INTEGER CONSTRAINT pk_t PRIMARY KEY, B TEXT DEFAULT ('x,y') CHECK (B <> '(') "
                               "CONSTRAINT \"uq \"\"b\"\"\" UNIQUE, C TEXT UNIQUE, D INT, E INT, /* CONSTRAINT no UNIQUE (D) */ "
                               "CONSTRAINT `UQ_DE` UNIQUE (D COLLATE NOCASE, e DESC))";
    struct Case {
        const char* kind;
        std::vector<std::string> columns;
        std::string name;
    };
    // Column names match ignoring case ('a' finds A) but in order and in full; a reordered,
    // partial, unnamed or primary-key-only list gives an empty name, and the doubled quotes in "uq
    // ""b""" come back single.
    for (const auto& k : std::vector<Case>{{"PRIMARY KEY", {"a"}, "pk_t"},
                                           {"UNIQUE", {"B"}, "uq \"b\""},
                                           {"UNIQUE", {"D", "E"}, "UQ_DE"},
                                           {"UNIQUE", {"E", "D"}, ""},   // another order is another constraint
                                           {"UNIQUE", {"D"}, ""},
                                           {"UNIQUE", {"C"}, ""},        // unnamed
                                           {"UNIQUE", {"A"}, ""}}) {     // A's constraint is the primary key
        // front() labels the failure with the first column, and every case here has at least one.
        EXPECT_EQ(connection_detail::namedConstraint(create, k.kind, k.columns), k.name) << k.kind << " " << k.columns.front();
    }
}

// With two possible parent tables SQLite does not tell which one refused: the table stays unnamed
// rather than guessed.
TEST(ProviderErrorTexts, SqliteForeignKeyWithSeveralParentsNamesNoTable)
{
    testing::TempFolder folder;
    Connection c(DatabaseType::SQLITE, "Data Source=" + (folder / "db.sqlite").string());
    c.Open();
    c.Execute("CREATE TABLE A (Id INTEGER PRIMARY KEY)");
    c.Execute("CREATE TABLE B (Id INTEGER PRIMARY KEY)");
    // H refers to two parents, so SQLite's report of the failing row cannot be tied to one of
    // them.
    c.Execute("CREATE TABLE H (Id INTEGER PRIMARY KEY, IdA INTEGER REFERENCES A (Id), IdB INTEGER REFERENCES B (Id))");
    // IdA 5 has no row in A and IdB is NULL; the expected text uses the name FK_H and leaves both
    // table and column empty.
    auto e = failureOf(c, "INSERT INTO H VALUES (1, 5, NULL)");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->Message(), "The INSERT statement conflicted with the FOREIGN KEY constraint \"FK_H\". The conflict "
                            "occurred in database \"db\", table \"\", column ''.");
}

// A write that waits for another connection's lock past its time-out is SQL Server's time-out.
TEST(ProviderErrorTexts, SqliteLockWaitPastTheTimeoutIsTimeoutExpired)
{
    testing::TempFolder folder;
    const std::string cs = "Data Source=" + (folder / "db.sqlite").string();
    Connection holder(DatabaseType::SQLITE, cs);
    holder.Open();
    holder.Execute("CREATE TABLE T (Id INTEGER PRIMARY KEY)");
    // The open transaction with its insert holds the database's write lock until the rollback at
    // the end.
    holder.BeginTrans();
    holder.Execute("INSERT INTO T VALUES (1)");
    Connection waiter(DatabaseType::SQLITE, cs);
    waiter.Open();
    // A one-second time-out bounds the wait; the failure must carry the same code 0x80040E31 as a
    // statement time-out.
    auto e = failureOf(waiter, "INSERT INTO T VALUES (2)", 1);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->Message(), "Timeout expired");
    EXPECT_EQ(e->Source(), kSqlServerSource);
    EXPECT_EQ(static_cast<std::uint32_t>(e->ErrorCode()), 0x80040E31u);
    holder.RollbackTrans();
}

// Each test gets a new database on the shared PostgreSQL cluster, and the whole test is skipped
// when no cluster is available.
class PostgresProviderErrors : public ::testing::Test {
protected:
    void SetUp() override
    {
        cluster = testing::PgTestCluster::shared();
        if (!cluster)
            GTEST_SKIP() << testing::PgTestCluster::skipReason();
        // The name is kept so tests can put it into expected texts and open more connections to
        // the same database.
        database = cluster->createDatabase();
        connection.Open(cluster->connectionString(database));
    }

    testing::PgTestCluster* cluster = nullptr;
    std::string database;
    // Built with only its type; SetUp opens it with the cluster's connection string.
    Connection connection{DatabaseType::PGSQL};
};

TEST_F(PostgresProviderErrors, ConstraintViolationsReadAsSqlServerProviderTexts)
{
    createSchema(connection);
    for (const auto& k : kConstraintCases) {
        auto e = failureOf(connection, k.sql);
        ASSERT_TRUE(e) << k.sql;
        std::string text = k.postgresText;
        // PostgreSQL texts name the real database, so the placeholder is replaced by the name
        // SetUp created; 4 is the length of "%DB%", and each template has at most one.
        if (auto pos = text.find("%DB%"); pos != std::string::npos)
            text.replace(pos, 4, database);
        expectSqlServerText(*e, text, k.sql);
    }
}

// Two transactions that wait for each other: the one PostgreSQL picks as the victim gets SQL
// Server's deadlock text, whichever it is.
TEST_F(PostgresProviderErrors, DeadlockVictimGetsSqlServerDeadlockText)
{
    connection.Execute("CREATE TABLE T (Id INTEGER PRIMARY KEY, V INTEGER)");
    connection.Execute("INSERT INTO T VALUES (1, 0), (2, 0)");
    // The promises order the locking: the thread locks row 1 and signals firstLocked, this side
    // locks row 2 and then signals secondLocked, and only after that does each ask for the other's
    // row, so each waits on the other.
    std::promise<void> firstLocked, secondLocked;
    auto other = std::async(std::launch::async, [&] {
        // The thread opens its own connection to the same database, separate from the fixture's.
        Connection c(DatabaseType::PGSQL, cluster->connectionString(database));
        c.Open();
        c.BeginTrans();
        c.Execute("UPDATE T SET V = 1 WHERE Id = 1");
        firstLocked.set_value();
        secondLocked.get_future().wait();
        auto e = failureOf(c, "UPDATE T SET V = 1 WHERE Id = 2");
        // Ends this side's transaction whether or not it was the victim.
        c.RollbackTrans();
        return e;
    });
    connection.BeginTrans();
    connection.Execute("UPDATE T SET V = 2 WHERE Id = 2");
    firstLocked.get_future().wait();
    secondLocked.set_value();
    auto mine = failureOf(connection, "UPDATE T SET V = 2 WHERE Id = 1");
    connection.RollbackTrans();
    // Waits for the thread and takes its failure, if any.
    auto theirs = other.get();
    ASSERT_NE(mine.has_value(), theirs.has_value()) << "exactly one victim";
    const EProviderException& e = mine ? *mine : *theirs;
    // 40P01 is PostgreSQL's deadlock state, kept beside the translated text.
    EXPECT_EQ(e.SqlState(), "40P01");
    EXPECT_EQ(e.Source(), kSqlServerSource);
    EXPECT_EQ(static_cast<std::uint32_t>(e.ErrorCode()), 0x80004005u);
    EXPECT_TRUE(e.Message().starts_with("Transaction (Process ID ")) << e.Message();
    EXPECT_TRUE(e.Message().ends_with(") was deadlocked on lock resources with another process and has been chosen "
                                      "as the deadlock victim. Rerun the transaction."))
        << e.Message();
    // The process id in the text must be a real one, never zero.
    EXPECT_EQ(e.Message().find("(Process ID 0)"), std::string::npos) << "the server process is named";
}

TEST(StatementTarget, FindsTheKindAndTheWrittenTable)
{
    struct Case {
        const char* sql;
        const char* kind;
        const char* table;
    };
    // Leading comments, OR clauses, an optional INTO or FROM, brackets, double quotes and a dbo.
    // prefix are passed over; the table comes back as written without quotes or schema, non-ASCII
    // names included, and a SELECT or an empty text gives an empty kind and table.
    for (auto c : std::vector<Case>{{"insert into Clientes (Id) values (1)", "INSERT", "Clientes"},
                                    {" /* x */ INSERT OR REPLACE INTO [dbo].[Mis Clientes] VALUES (1)", "INSERT", "Mis Clientes"},
                                    {"-- nota\nUPDATE \"Clientes\" SET Id = 2", "UPDATE", "Clientes"},
                                    {"UPDATE OR IGNORE dbo.Clientes SET Id = 2", "UPDATE", "Clientes"},
                                    {"DELETE Clientes WHERE Id = 1", "DELETE", "Clientes"},
                                    {"delete from Año where 1 = 1", "DELETE", "Año"},
                                    {"SELECT * FROM Clientes", "", ""},
                                    {"INSERT Clientes VALUES (1)", "INSERT", "Clientes"},
                                    {"", "", ""}}) {
        const auto target = connection_detail::statementTarget(c.sql);
        EXPECT_EQ(target.kind, c.kind) << c.sql;
        EXPECT_EQ(target.table, c.table) << c.sql;
    }
}

} // namespace
} // namespace kv
