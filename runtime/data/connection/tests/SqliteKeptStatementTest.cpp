// An SQLite connection keeps the statements it ran prepared and runs the same text again without
// parsing it. What a caller can see must not change: each run binds its own values and sees the
// database as it is now, a kept statement holds no lock between runs, a statement that failed or
// changed the session is not kept, and the connection keeps a bounded number of statements.

#include "runtime/data/connection/Backend.h"
#include "runtime/data/connection/Command.h"
#include "runtime/data/connection/Connection.h"
#include "runtime/data/connection/ProviderError.h"
#include "runtime/data/connection/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <string>
#include <vector>

namespace kv {
namespace {

class SqliteKeptStatement : public ::testing::Test {
protected:
    void SetUp() override
    {
        reader.Open(text);
        reader.Execute("CREATE TABLE Notas (Id INTEGER PRIMARY KEY, Texto VARCHAR(20) NOT NULL)");
        for (int id = 1; id <= 5; ++id)
            reader.Execute("INSERT INTO Notas VALUES (?, ?)", std::vector<Variant>{id, Variant("nota " + std::to_string(id))});
    }

    RecordsetRef query(Connection& c, std::string sql, std::vector<Variant> parameters = {}, std::int32_t maxRecords = 0)
    {
        Command command(c, std::move(sql));
        command.Parameters() = std::move(parameters);
        command.setMaxRecords(maxRecords);
        return command.Execute();
    }

    std::int32_t count(Connection& c) { return query(c, "SELECT count(*) FROM Notas")->Value(0).toInt32(); }

    // Prepared statements the driver connection holds, kept or not yet finalised.
    static int preparedOn(Connection& c)
    {
        int n = 0;
        for (sqlite3_stmt* s = sqlite3_next_stmt(c.backend().sqliteHandle(), nullptr); s;
             s = sqlite3_next_stmt(c.backend().sqliteHandle(), s))
            ++n;
        return n;
    }

    testing::TempFolder folder;
    std::string text = "Data Source=" + (folder / "kept.sqlite").string();
    Connection reader{DatabaseType::SQLITE};
};

// The same text run again binds the values of this run, whatever the last run bound (Null and
// text included), and reads what is in the table now.
TEST_F(SqliteKeptStatement, RunAgainBindsTheNewValuesAndReadsTheTableAsItIsNow)
{
    const std::string sql = "SELECT Id, Texto FROM Notas WHERE Id >= ? AND Texto <> ? ORDER BY Id";
    struct Case {
        Variant from;
        Variant skip;
        std::vector<std::int32_t> ids;
    };
    for (const Case& c : std::vector<Case>{{Variant(2), Variant("nota 3"), {2, 4, 5}},
                                           {Variant(4), Variant("x"), {4, 5}},
                                           {Variant::null(), Variant("x"), {}},
                                           {Variant(1), Variant::null(), {}},
                                           {Variant(5), Variant("nota 5"), {}}}) {
        RecordsetRef rs = query(reader, sql, {c.from, c.skip});
        std::vector<std::int32_t> ids;
        for (; !rs->Eof(); rs->MoveNext())
            ids.push_back(rs->Value("Id").toInt32());
        EXPECT_EQ(ids, c.ids) << c.from.toString() << " / " << c.skip.toString();
    }
    reader.Execute("DELETE FROM Notas WHERE Id = ?", std::vector<Variant>{4});
    EXPECT_EQ(reader.Execute("DELETE FROM Notas WHERE Id = ?", std::vector<Variant>{5}), 1) << "rows affected";
    EXPECT_EQ(query(reader, sql, {Variant(2), Variant("x")})->RecordCount(), 2);

    // A table changed by another connection or by this one: the kept statement answers the
    // columns the table has now.
    RecordsetRef all = query(reader, "SELECT * FROM Notas");
    query(reader, "SELECT * FROM Notas");
    Connection other(DatabaseType::SQLITE, text + ";Connect Timeout=5");
    other.Open();
    other.Execute("ALTER TABLE Notas ADD COLUMN Autor VARCHAR(10)");
    EXPECT_EQ(query(reader, "SELECT * FROM Notas")->Fields().Count(), all->Fields().Count() + 1);
    reader.Execute("ALTER TABLE Notas ADD COLUMN Fecha DATETIME");
    EXPECT_EQ(query(reader, "SELECT * FROM Notas")->Fields().Count(), all->Fields().Count() + 2);

    // Within a transaction and after it, as a fresh statement would.
    reader.BeginTrans();
    reader.Execute("INSERT INTO Notas (Id, Texto) VALUES (?, ?)", std::vector<Variant>{9, "nueva"});
    EXPECT_EQ(count(reader), 4);
    reader.RollbackTrans();
    EXPECT_EQ(count(reader), 3);
}

// A read stopped part-way (MaxRecords) leaves no read transaction behind: a writer on another
// connection is not kept waiting, and the reader's next statement sees what was written.
TEST_F(SqliteKeptStatement, ReadStoppedPartWayHoldsNoLock)
{
    for (const char* journal : {"DELETE", "WAL"}) {
        query(reader, std::string("PRAGMA journal_mode = ") + journal);
        const std::string sql = "SELECT Id FROM Notas ORDER BY Id";
        for (int run = 0; run < 2; ++run)   // prepared, then kept
            ASSERT_EQ(query(reader, sql, {}, 1)->RecordCount(), 1) << journal;
        const std::int32_t before = count(reader);
        query(reader, sql, {}, 1);

        Connection writer(DatabaseType::SQLITE, text + ";Connect Timeout=5");
        writer.Open();
        writer.setCommandTimeout(1);
        EXPECT_NO_THROW(writer.Execute("INSERT INTO Notas (Texto) VALUES ('escrita')")) << journal;
        writer.Close();
        EXPECT_EQ(count(reader), before + 1) << journal << ": the reader saw an old snapshot";
    }
}

// A kept statement run for its effect whose rows nobody reads (a PRAGMA, a SELECT through Execute)
// is released as soon as it ran: a writer on another connection is not kept waiting (with a rollback
// journal, a reader's open statement holds the lock every writer needs to commit).
TEST_F(SqliteKeptStatement, RowsLeftUnreadByAnExecuteHoldNoLock)
{
    query(reader, "PRAGMA journal_mode = DELETE");
    const std::int32_t before = count(reader);
    for (int run = 0; run < 2; ++run)   // prepared, then kept
        reader.Execute("SELECT Id FROM Notas ORDER BY Id");

    Connection writer(DatabaseType::SQLITE, text + ";Connect Timeout=5");
    writer.Open();
    writer.setCommandTimeout(1);
    EXPECT_NO_THROW(writer.Execute("INSERT INTO Notas (Texto) VALUES ('escrita')"));
    writer.Close();
    EXPECT_EQ(count(reader), before + 1);
}

// A statement that failed is dropped, and the same text is prepared anew next time; one that ran
// wrongly with its values never leaves stale ones behind.
TEST_F(SqliteKeptStatement, FailedStatementIsNotKept)
{
    const std::string insert = "INSERT INTO Notas VALUES (?, ?)";
    reader.Execute(insert, std::vector<Variant>{6, "seis"});
    const std::size_t kept = reader.backend().keptStatements();
    EXPECT_THROW(reader.Execute(insert, std::vector<Variant>{6, "otra vez"}), EProviderException);
    EXPECT_EQ(reader.backend().keptStatements(), kept - 1);
    reader.Execute(insert, std::vector<Variant>{7, "siete"});
    EXPECT_EQ(query(reader, "SELECT Texto FROM Notas WHERE Id = ?", {7})->Value(0).toString(), "siete");

    // Too few values for the kept text: the driver's own error, as for a fresh statement.
    EXPECT_THROW(reader.Execute(insert, std::vector<Variant>{8}), EProviderException);
    EXPECT_EQ(count(reader), 7);
}

// A statement that sets the session (a PRAGMA the pool puts back) is prepared at every run, so
// each run is recorded and the pool puts the setting back every time.
TEST_F(SqliteKeptStatement, SessionSettingsAreRecordedAtEveryRun)
{
    for (int run = 0; run < 3; ++run) {
        reader.Execute("PRAGMA foreign_keys = OFF");
        reader.Close();
        reader.Open();
        EXPECT_EQ(query(reader, "PRAGMA foreign_keys")->Value(0).toInt32(), 1) << "run " << run;
    }
}

// The connection keeps at most 32 statements; the others are finalised, the oldest first, and
// every one is gone when the connection closes for good.
TEST_F(SqliteKeptStatement, KeptStatementsAreBounded)
{
    for (int i = 0; i < 100; ++i)
        query(reader, "SELECT " + std::to_string(i) + " AS N FROM Notas");
    EXPECT_EQ(reader.backend().keptStatements(), 32u);
    EXPECT_LE(preparedOn(reader), 33);   // Qt's own, made while opening, may still be there
    EXPECT_EQ(query(reader, "SELECT 99 AS N FROM Notas")->Value(0).toInt32(), 99);   // kept
    EXPECT_EQ(query(reader, "SELECT 0 AS N FROM Notas")->Value(0).toInt32(), 0);     // prepared anew
}

} // namespace
} // namespace kv
