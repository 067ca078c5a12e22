/*
 * Exercises a SQLite Connection end to end: typed recordsets that outlive the connection,
 * parameters, row limits, errors and their codes, time-outs, transactions, case rules, statement
 * rewriting and threads. The fixture opens a file database in a temporary folder and creates
 * Clientes with a NOCASE Nombre; query wraps a Command with parameters and a row limit, and insert
 * adds a row through parameters.
 */
#include "runtime/core/testing/TestThread.h"
#include "runtime/data/connection/Command.h"
#include "runtime/data/connection/Connection.h"
#include "runtime/data/connection/ProviderError.h"
#include "runtime/data/connection/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <thread>

namespace kv {
namespace {

class SqliteConnection : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Open takes the connection string here because the member was built with only the
        // database type.
        connection.Open("Data Source=" + (folder / "db.sqlite").string());
        connection.Execute("CREATE TABLE Clientes (Id INTEGER PRIMARY KEY, Nombre VARCHAR(40) NOT NULL COLLATE NOCASE, "
                           "Saldo DECIMAL(18,4), Alta DATETIME, Foto BLOB, Activo BIT)");
    }

    // maxRecords 0 means no limit, as MaxRecordsLimitsTheRows shows.
    RecordsetRef query(std::string sql, std::vector<Variant> parameters = {}, std::int32_t maxRecords = 0)
    {
        Command command(connection, std::move(sql));
        command.Parameters() = std::move(parameters);
        command.setMaxRecords(maxRecords);
        return command.Execute();
    }

    void insert(int id, std::string_view name)
    {
        connection.Execute("INSERT INTO Clientes (Id, Nombre) VALUES (?, ?)", std::vector<Variant>{id, name});
    }

    testing::TempFolder folder;
    Connection connection{DatabaseType::SQLITE};
};

TEST_F(SqliteConnection, CommandGivesTypedDisconnectedRecordset)
{
    // One value per column, including a three-byte blob with an embedded zero byte, so the round
    // trip is checked byte for byte.
    const std::vector<Variant> row{7, "José", Decimal::tryParse("12.5").value(), Variant::fromDate(EncodeDateTime(2024, 3, 31, 2, 30, 0, 0)),
                                   Variant::bytes(std::string("\0\1\xff", 3)), true};
    connection.Execute("INSERT INTO Clientes VALUES (?, ?, ?, ?, ?, ?)", row);
    insert(8, "Ana");
    RecordsetRef rs = query("SELECT Id, Nombre, Saldo, Alta, Foto, Activo FROM Clientes ORDER BY Id");
    // Closing before reading shows the recordset keeps its rows without the connection.
    connection.Close();   // the recordset is disconnected

    ASSERT_EQ(rs->RecordCount(), 2);
    struct Expect {
        DataTypeEnum type;
        std::int32_t size;
        bool nullable;
    };
    // In select order: VARCHAR(40) becomes a wide text of size 40, DECIMAL(18,4) a numeric of size
    // 19, DATETIME a timestamp of size 16, BLOB a long binary of size 2147483647 and BIT a boolean
    // of size 2.
    const std::vector<Expect> expected{{adInteger, 4, true}, {adVarWChar, 40, true}, {adNumeric, 19, true},
                                       {adDBTimeStamp, 16, true}, {adLongVarBinary, 2147483647, true}, {adBoolean, 2, true}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(rs->Fields()[i].Type(), expected[static_cast<std::size_t>(i)].type) << i;
        EXPECT_EQ(rs->Fields()[i].DefinedSize(), expected[static_cast<std::size_t>(i)].size) << i;
        EXPECT_EQ(rs->Value(i), row[static_cast<std::size_t>(i)]) << i;
    }
    EXPECT_EQ(rs->Fields()["Saldo"].Precision(), 18);
    EXPECT_EQ(rs->Fields()["Saldo"].NumericScale(), 4);
    // The declared scale of 4 pads 12.5 to four decimals.
    EXPECT_EQ(rs->Value("Saldo").toDecimal().toString(), "12.5000");
    EXPECT_EQ(rs->Value("Alta").type(), VT_DATE);
    rs->MoveNext();
    // Row 8 was inserted with only Id and Nombre, so the other four columns read as null.
    for (const char* name : {"Saldo", "Alta", "Foto", "Activo"})
        EXPECT_TRUE(rs->Value(name).isNull()) << name;
}

TEST_F(SqliteConnection, EmptyResultKeepsColumnTypes)
{
    // WHERE 1 = 0 gives no row, yet the types still come from the declared columns.
    RecordsetRef rs = query("SELECT Id, Nombre, Saldo FROM Clientes WHERE 1 = 0");
    EXPECT_EQ(rs->State(), adStateOpen);
    EXPECT_TRUE(rs->Bof() && rs->Eof());
    EXPECT_EQ(rs->Fields()[1].Type(), adVarWChar);
    EXPECT_EQ(rs->Fields()[2].Type(), adNumeric);
}

TEST_F(SqliteConnection, MaxRecordsLimitsTheRows)
{
    for (int i = 1; i <= 5; ++i)
        insert(i, "n" + std::to_string(i));
    // A limit of 3 cuts the five rows to three; 0 returns all five.
    EXPECT_EQ(query("SELECT Id FROM Clientes", {}, 3)->RecordCount(), 3);
    EXPECT_EQ(query("SELECT Id FROM Clientes", {}, 0)->RecordCount(), 5);
}

// Expression columns take their type from their values (the database keeps none).
TEST_F(SqliteConnection, ExpressionColumnsAreTypedByTheirValues)
{
    insert(1, "a");
    // count gives an integer, 1.5 a double, concatenation text, and 5000000000, past 32 bits, a
    // big integer.
    RecordsetRef rs = query("SELECT count(*) AS N, 1.5 AS R, 'x' || Nombre AS T, 5000000000 AS Big FROM Clientes");
    EXPECT_EQ(rs->Fields()["N"].Type(), adInteger);
    EXPECT_EQ(rs->Fields()["R"].Type(), adDouble);
    EXPECT_EQ(rs->Fields()["T"].Type(), adVarWChar);
    EXPECT_EQ(rs->Fields()["Big"].Type(), adBigInt);
    EXPECT_EQ(rs->Value("T").toString(), "xa");
}

TEST_F(SqliteConnection, StatementWithoutRowsGivesClosedRecordset)
{
    insert(1, "a");
    Command command(connection, "UPDATE Clientes SET Nombre = ? WHERE Id = ?");
    command.Parameters() = {Variant("b"), Variant(1)};
    std::int64_t affected = 0;
    // An UPDATE gives a closed recordset, and the affected count comes back through the pointer.
    EXPECT_EQ(command.Execute(&affected)->State(), adStateClosed);
    EXPECT_EQ(affected, 1);
}

// A parameter is a value, whatever it holds.
TEST_F(SqliteConnection, ParameterTextNeverBecomesSql)
{
    // Pasted into SQL this text would end the literal and drop the table; passed as a parameter it
    // is stored and found unchanged.
    const std::string hostile = "x'); DROP TABLE Clientes; --";
    insert(1, hostile);
    RecordsetRef rs = query("SELECT Nombre FROM Clientes WHERE Nombre = ?", {Variant(hostile)});
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(rs->Value(0).toString(), hostile);
}

// Text compares ignoring case by the Unicode fold: the NOCASE collation, LIKE, upper() and lower().
TEST_F(SqliteConnection, CaseRulesFoldUnicode)
{
    insert(1, "JOSÉ ÑÚÑEZ");
    insert(2, "Ana");
    // Equality under NOCASE folds the accented capitals, so the lower-case parameter finds row 1.
    EXPECT_EQ(query("SELECT Id FROM Clientes WHERE Nombre = ?", {Variant("josé ñúñez")})->RecordCount(), 1);
    EXPECT_EQ(query("SELECT Id FROM Clientes WHERE Nombre LIKE ?", {Variant("%ñúñ%")})->RecordCount(), 1);
    RecordsetRef rs = query("SELECT upper('josé') AS U, lower('ÑÚÑEZ') AS L");
    EXPECT_EQ(rs->Value("U").toString(), "JOSÉ");
    EXPECT_EQ(rs->Value("L").toString(), "ñúñez");
    rs = query("SELECT Nombre FROM Clientes ORDER BY Nombre");   // the NOCASE order
    EXPECT_EQ(rs->Value(0).toString(), "Ana");
    // A unique index under NOCASE refuses a name that differs only in case.
    connection.Execute("CREATE UNIQUE INDEX ixNombre ON Clientes (Nombre)");
    // The refusal is caught as EOleException, the class name provider failures report.
    EXPECT_THROW(insert(3, "josé ñúñez"), EOleException);
}

TEST_F(SqliteConnection, DatabaseErrorsCarryProviderCodes)
{
    insert(1, "a");
    struct Case {
        const char* sql;
        std::uint32_t hresult;
    };
    // A syntax error and an unknown column share one code, an unknown table has its own, and a
    // duplicate key and a missing NOT NULL value share the constraint code.
    for (auto c : std::vector<Case>{{"SELEC 1", 0x80040E14u},
                                    {"SELECT NoSuchColumn FROM Clientes", 0x80040E14u},
                                    {"SELECT * FROM NoSuchTable", 0x80040E37u},
                                    {"INSERT INTO Clientes (Id, Nombre) VALUES (1, 'dup')", 0x80040E2Fu},
                                    {"INSERT INTO Clientes (Id) VALUES (2)", 0x80040E2Fu}}) {
        try {
            query(c.sql);
            ADD_FAILURE() << c.sql;
        } catch (const EProviderException& e) {
            EXPECT_EQ(static_cast<std::uint32_t>(e.ErrorCode()), c.hresult) << c.sql << ": " << e.Message();
            // Constraint violations carry SQL Server's provider texts (see ProviderErrorTest).
            EXPECT_EQ(e.Source(), c.hresult == 0x80040E2Fu ? "Microsoft OLE DB Provider for SQL Server"
                                                            : "Kovex Provider for SQLite");
            EXPECT_STREQ(e.ClassName(), "EOleException");
            EXPECT_FALSE(e.Message().empty());
            // Each failure also carries a non-empty native error from the database.
            EXPECT_FALSE(e.NativeError().empty());
        }
    }
}

TEST_F(SqliteConnection, CommandTimeoutCancelsALongStatement)
{
    // The recursive query never ends on its own, so only the time-out stops it.
    Command command(connection, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT max(i) FROM n");
    command.setCommandTimeout(1);
    try {
        command.Execute();
        FAIL() << "no time-out";
    } catch (const EOleException& e) {
        EXPECT_EQ(static_cast<std::uint32_t>(e.ErrorCode()), 0x80040E31u) << e.Message();
    }
    // Shows the connection still works after the cancelled statement.
    insert(1, "still usable");   // the time-out ends with the statement
    EXPECT_EQ(query("SELECT Id FROM Clientes")->RecordCount(), 1);
}

TEST_F(SqliteConnection, RollbackUndoesAndCommitKeeps)
{
    connection.BeginTrans();
    insert(1, "gone");
    connection.RollbackTrans();
    connection.BeginTrans();
    insert(2, "kept");
    // A second BeginTrans while one is open is refused, and so is CommitTrans with none open.
    EXPECT_THROW(connection.BeginTrans(), EOleException);
    connection.CommitTrans();
    EXPECT_THROW(connection.CommitTrans(), EOleException);
    RecordsetRef rs = query("SELECT Id FROM Clientes");
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(rs->Value(0).toInt32(), 2);
}

// A commit the database refuses raises and ends the transaction: nothing of it is kept, and the
// next transaction starts clean.
TEST_F(SqliteConnection, RefusedCommitEndsTheTransaction)
{
    // The deferred foreign key lets the insert of an order for missing client 99 succeed and moves
    // the check to the commit.
    connection.Execute("CREATE TABLE Pedidos (Id INTEGER PRIMARY KEY, Cliente INTEGER NOT NULL "
                       "REFERENCES Clientes (Id) DEFERRABLE INITIALLY DEFERRED)");
    connection.BeginTrans();
    connection.Execute("INSERT INTO Pedidos (Id, Cliente) VALUES (1, 99)");
    EXPECT_THROW(connection.CommitTrans(), EOleException);
    // The refused commit leaves no transaction open, so the BeginTrans below is not refused as
    // nested.
    EXPECT_FALSE(connection.InTransaction());
    EXPECT_EQ(query("SELECT Id FROM Pedidos")->RecordCount(), 0);

    connection.BeginTrans();
    // Client 99 now exists, so the same order is valid at commit.
    insert(99, "cliente");
    connection.Execute("INSERT INTO Pedidos (Id, Cliente) VALUES (1, 99)");
    connection.CommitTrans();
    EXPECT_EQ(query("SELECT Id FROM Pedidos")->RecordCount(), 1);
}

TEST_F(SqliteConnection, RewriterSeesEveryStatementButNamesKeepTheWrittenSpelling)
{
    insert(1, "a");
    std::vector<std::string> seen;
    // The rewriter receives each statement's text and database type and returns the text that
    // runs; here it turns TOP 1 into LIMIT 1.
    connection.setStatementRewriter([&](std::string_view sql, DatabaseType type) {
        EXPECT_EQ(type, DatabaseType::SQLITE);
        seen.emplace_back(sql);
        std::string out(sql);
        if (auto top = out.find("TOP 1 "); top != std::string::npos)
            out.erase(top, 6), out += " LIMIT 1";
        return out;
    });
    insert(2, "b");
    RecordsetRef rs = query("SELECT TOP 1 Id FROM Clientes ORDER BY Id");
    // One row shows the rewritten LIMIT ran.
    EXPECT_EQ(rs->RecordCount(), 1);
    // Only statements issued after setStatementRewriter are seen, the insert of row 2 and the
    // query, and the query is seen as written, before rewriting.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1], "SELECT TOP 1 Id FROM Clientes ORDER BY Id");
}

TEST_F(SqliteConnection, ClosedConnectionRefusesWork)
{
    connection.Close();
    EXPECT_EQ(connection.State(), adStateClosed);
    Command command(connection, "SELECT 1");
    try {
        command.Execute();
        FAIL();
    } catch (const EOleException& e) {
        // Work on a closed connection fails with a code of its own, distinct from the database
        // error codes.
        EXPECT_EQ(static_cast<std::uint32_t>(e.ErrorCode()), 0x800A0E7Du);
    }
    EXPECT_THROW(connection.Execute("SELECT 1"), EOleException);
    // A second Close on a closed connection raises nothing.
    connection.Close();   // twice is fine
}

// Each connection has its own driver connection: several threads work at once.
TEST_F(SqliteConnection, ConnectionsOnSeveralThreads)
{
    connection.Close();
    std::vector<std::thread> threads;
    // Atomic because all four threads add their counts to it.
    std::atomic<int> rows{0};
    for (int t = 0; t < 4; ++t)
        threads.push_back(kv::TestThread([&, t] {
            // Each thread uses its own file t0 to t3 in the folder, so no two connections share a
            // database.
            Connection own(DatabaseType::SQLITE, "Data Source=" + (folder / ("t" + std::to_string(t) + ".db")).string());
            own.Open();
            own.Execute("CREATE TABLE x (n INTEGER)");
            for (int i = 0; i < 20; ++i)
                own.Execute("INSERT INTO x VALUES (?)", std::vector<Variant>{i});
            Command c(own, "SELECT n FROM x");
            rows += c.Execute()->RecordCount();
        }));
    for (auto& t : threads)
        t.join();
    // Four threads times 20 rows each.
    EXPECT_EQ(rows.load(), 80);
}

} // namespace
} // namespace kv
