// Closed connections wait in a pool for the next open of the same string. What a caller can see:
// the same driver connection comes back, it comes back as a fresh open leaves it, and a connection
// that would behave differently from a fresh one (broken, expired, another string, another file,
// another thread) never comes back.

#include "runtime/core/Seams.h"
#include "runtime/core/testing/AtScopeEnd.h"
#include "runtime/core/testing/ManualClock.h"
#include "runtime/core/testing/TestThread.h"
#include "runtime/data/connection/Backend.h"
#include "runtime/data/connection/Command.h"
#include "runtime/data/connection/Connection.h"
#include "runtime/data/connection/ConnectionPool.h"
#include "runtime/data/connection/ProviderError.h"
#include "runtime/data/connection/testing/PgTestCluster.h"
#include "runtime/data/connection/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <thread>

namespace kv {
namespace {

using connection_detail::ConnectionPool;
using connection_detail::PoolLimits;

// The driver connection behind an open Connection (unique for the life of the process).
std::string driverConnection(Connection& c) { return c.backend().connectionName().toStdString(); }

Variant scalar(Connection& c, std::string sql) { return Command(c, std::move(sql)).Execute()->Value(0); }

// Limits for one test; the defaults come back at the end.
class ScopedLimits {
public:
    explicit ScopedLimits(PoolLimits limits) { ConnectionPool::setLimits(limits); }
    ~ScopedLimits() { ConnectionPool::setLimits(saved_); }

private:
    PoolLimits saved_ = ConnectionPool::limits();
};

class SqlitePool : public ::testing::Test {
protected:
    void SetUp() override
    {
        Connection c(DatabaseType::SQLITE, text);
        c.Open();
        c.Execute("CREATE TABLE Notas (Id INTEGER PRIMARY KEY, Texto VARCHAR(20) NOT NULL)");
        c.Execute("INSERT INTO Notas VALUES (1, 'ñu')");
    }

    testing::TempFolder folder;
    std::string text = "Data Source=" + (folder / "pool.sqlite").string();
};

TEST_F(SqlitePool, ReopenTakesBackTheSameDriverConnectionOnlyForTheSameString)
{
    Connection c(DatabaseType::SQLITE, text);
    c.Open();
    const std::string first = driverConnection(c);
    c.Close();
    c.Open();
    EXPECT_EQ(driverConnection(c), first);
    c.Close();

    // Same file, another string: another driver connection.
    Connection other(DatabaseType::SQLITE, text + ";Connect Timeout=5");
    other.Open();
    EXPECT_NE(driverConnection(other), first);
    EXPECT_EQ(scalar(other, "SELECT count(*) FROM Notas").toInt32(), 1);
}

// Whatever the last user left, the next open sees a fresh session: no transaction (its writes gone
// and its lock released), the default isolation, foreign keys enforced, the Unicode case rules.
TEST_F(SqlitePool, ReusedConnectionComesBackAsFreshlyOpened)
{
    Connection c(DatabaseType::SQLITE, text);
    c.Open();
    const std::string first = driverConnection(c);
    for (const char* setting : {"PRAGMA read_uncommitted = 1", "PRAGMA foreign_keys = OFF", "PRAGMA case_sensitive_like = ON"})
        c.Execute(setting);
    c.Execute("BEGIN");   // a transaction the Connection does not know of
    c.Execute("INSERT INTO Notas VALUES (2, 'left open')");
    c.Close();

    Connection writer(DatabaseType::SQLITE, text + ";");
    writer.Open();
    writer.setCommandTimeout(1);
    writer.Execute("INSERT INTO Notas VALUES (3, 'not locked out')");
    writer.Close();

    c.Open();
    ASSERT_EQ(driverConnection(c), first);
    EXPECT_FALSE(c.InTransaction());
    EXPECT_EQ(scalar(c, "SELECT count(*) FROM Notas WHERE Id = 2").toInt32(), 0);
    EXPECT_EQ(scalar(c, "PRAGMA read_uncommitted").toInt32(), 0);
    EXPECT_EQ(scalar(c, "PRAGMA foreign_keys").toInt32(), 1);
    EXPECT_EQ(scalar(c, "SELECT count(*) FROM Notas WHERE Texto LIKE 'Ñ%'").toInt32(), 1);
    EXPECT_EQ(scalar(c, "SELECT upper(Texto) FROM Notas WHERE Id = 1").toString(), "ÑU");
}

// Connections that could not look freshly opened are closed instead of kept.
TEST_F(SqlitePool, ConnectionsThatDifferFromAFreshOneAreNotReused)
{
    struct Case {
        const char* what;
        std::function<void(Connection&)> leave;
    };
    const std::vector<Case> cases{
        {"a temporary table", [](Connection& c) { c.Execute("CREATE TEMP TABLE Borrador (X INTEGER)"); }},
        {"an attached file",
         [this](Connection& c) { c.Execute("ATTACH DATABASE '" + (folder / "otra.sqlite").string() + "' AS otra"); }},
        {"a file replaced under the same name",
         [this](Connection& c) {
             Connection(DatabaseType::SQLITE, "Data Source=" + (folder / "new.sqlite").string()).Open();
             std::filesystem::rename(folder / "new.sqlite", folder / "pool.sqlite");
             (void)c;
         }},
    };
    for (const Case& k : cases) {
        Connection c(DatabaseType::SQLITE, text);
        c.Open();
        const std::string first = driverConnection(c);
        k.leave(c);
        c.Close();
        c.Open();
        EXPECT_NE(driverConnection(c), first) << k.what;
        EXPECT_EQ(scalar(c, "SELECT count(*) FROM sqlite_temp_master").toInt32(), 0) << k.what;
    }
}

TEST_F(SqlitePool, IdleConnectionsCloseAfterSixtySeconds)
{
    // Starts at the real time, so that connections pooled before it was installed keep their age.
    ManualClock clock{std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch())};
    ScopedSeam<Clock> seam(clock);
    for (auto [idle, reused] : std::vector<std::pair<int, bool>>{{59, true}, {60, false}}) {
        Connection c(DatabaseType::SQLITE, text);
        c.Open();
        const std::string first = driverConnection(c);
        c.Close();
        clock.elapsed += std::chrono::seconds(idle);
        c.Open();
        EXPECT_EQ(driverConnection(c) == first, reused) << idle << " s idle";
    }
    // An expired connection closes on the next use of the pool, whatever string that is for.
    const int before = ConnectionPool::idleOnThisThread();
    clock.elapsed += std::chrono::seconds(60);
    Connection(DatabaseType::SQLITE, text + ";Connect Timeout=7").Open();
    EXPECT_EQ(ConnectionPool::idleOnThisThread(), 1) << "was " << before;
}

TEST_F(SqlitePool, IdleConnectionsAreCappedPerStringAndInAll)
{
    ScopedLimits limits({2, 3, std::chrono::seconds(60)});
    const int outside = ConnectionPool::idleInAll() - ConnectionPool::idleOnThisThread();
    const auto openAll = [](const std::string& s, int n) {
        std::vector<std::unique_ptr<Connection>> open;
        for (int i = 0; i < n; ++i) {
            open.push_back(std::make_unique<Connection>(DatabaseType::SQLITE, s));
            open.back()->Open();
        }
        return open;
    };
    std::vector<std::string> names;
    auto open = openAll(text + ";Connect Timeout=20", 3);
    for (auto& c : open) {
        names.push_back(driverConnection(*c));
        c->Close();   // the third one pushes the first out: two per string
    }
    for (auto& c : openAll(text + ";Connect Timeout=21", 2))
        c->Close();   // each pushes out the oldest idle one: three in all
    EXPECT_LE(ConnectionPool::idleInAll() - outside, 3);

    Connection c(DatabaseType::SQLITE, text + ";Connect Timeout=20");
    c.Open();
    EXPECT_EQ(driverConnection(c), names[2]);
    Connection d(DatabaseType::SQLITE, text + ";Connect Timeout=20");
    d.Open();
    EXPECT_NE(driverConnection(d), names[1]);
    EXPECT_NE(driverConnection(d), names[0]);
}

// Qt SQL connections belong to their thread: a thread never gets another thread's connection, and
// a thread's idle connections close when it ends.
TEST_F(SqlitePool, ConnectionsStayWithTheirThread)
{
    const int idleBefore = ConnectionPool::idleInAll();
    std::string theirs;
    std::promise<void> pooled, checked;
    std::thread other([&] {
        try {
            Connection c(DatabaseType::SQLITE, text);
            c.Open();
            theirs = driverConnection(c);
            c.Close();
        } catch (...) {
            pooled.set_exception(std::current_exception());   // the main side then fails, not waits
            return;
        }
        pooled.set_value();
        checked.get_future().wait();
    });
    {
        // Whatever ends this block (a throw included), the other thread is released and joined:
        // a joinable std::thread that is destroyed ends the whole test program.
        kv::AtScopeEnd release{[&] {
            checked.set_value();
            other.join();
        }};
        pooled.get_future().get();
        EXPECT_EQ(ConnectionPool::idleInAll(), idleBefore + 1);
        Connection c(DatabaseType::SQLITE, text);
        c.Open();
        EXPECT_NE(driverConnection(c), theirs);
    }
    EXPECT_EQ(ConnectionPool::idleInAll(), idleBefore) << "the thread's own closed when it ended";

    Connection mine(DatabaseType::SQLITE, text);
    kv::TestThread([&] { mine.Open(); }).join();
    ASSERT_EQ(mine.State(), adStateOpen) << "the open on the other thread failed";
    const std::string opened = driverConnection(mine);
    mine.Close();   // opened on another thread: closed, not kept here
    mine.Open();
    EXPECT_NE(driverConnection(mine), opened);
}

// A failure that only refused a statement leaves a connection worth keeping.
TEST_F(SqlitePool, RefusedStatementKeepsTheConnection)
{
    Connection c(DatabaseType::SQLITE, text);
    c.Open();
    const std::string first = driverConnection(c);
    EXPECT_THROW(c.Execute("INSERT INTO Notas VALUES (1, 'dup')"), EProviderException);
    EXPECT_THROW(c.Execute("SELEC 1"), EProviderException);
    c.Close();
    c.Open();
    EXPECT_EQ(driverConnection(c), first);
}

class PostgresPool : public ::testing::Test {
protected:
    void SetUp() override
    {
        cluster = testing::PgTestCluster::shared();
        if (!cluster)
            GTEST_SKIP() << testing::PgTestCluster::skipReason();
        text = cluster->connectionString(cluster->createDatabase());
        Connection c(DatabaseType::PGSQL, text);
        c.Open();
        c.Execute("CREATE TABLE Notas (Id INTEGER PRIMARY KEY, Alta DATE)");
    }

    static int backendPid(Connection& c) { return scalar(c, "SELECT pg_backend_pid()").toInt32(); }

    // Ends the server process from another session and waits until it is gone.
    void terminate(int pid)
    {
        Connection admin(DatabaseType::PGSQL, text + "Application Name=admin;");
        admin.Open();
        admin.Execute("SELECT pg_terminate_backend(" + std::to_string(pid) + ")");
        for (int i = 0; i < 3000; ++i) {   // up to 30 s on a loaded machine; ends when it is gone
            if (scalar(admin, "SELECT count(*) FROM pg_stat_activity WHERE pid = " + std::to_string(pid)).toInt32() == 0)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        FAIL() << "the server process did not end";
    }

    testing::PgTestCluster* cluster = nullptr;
    std::string text;
};

// Parameters the open sets (by Qt's driver or this layer) that a caller may change.
constexpr const char* kFreshSettings = "SELECT current_setting('DateStyle') || '/' || current_setting('TimeZone') || '/' || "
                                       "current_setting('client_encoding')";

TEST_F(PostgresPool, ReusedSessionHasNoTransactionAndTheSettingsOfAFreshOpen)
{
    Connection c(DatabaseType::PGSQL, text);
    c.Open();
    const int pid = backendPid(c);
    const std::string fresh = scalar(c, kFreshSettings).toString();
    c.Execute("SET SESSION CHARACTERISTICS AS TRANSACTION ISOLATION LEVEL SERIALIZABLE");
    c.Execute("SET DateStyle = 'German, DMY'");
    c.Execute("SET lock_timeout = 1234");
    c.Execute("SET client_encoding = 'LATIN1'");
    c.Execute("CREATE TEMP TABLE Borrador (X INTEGER)");
    c.Execute("BEGIN");
    c.Execute("INSERT INTO Notas VALUES (1, DATE '2024-02-29')");
    c.Close();

    c.Open();
    ASSERT_EQ(backendPid(c), pid);
    EXPECT_EQ(scalar(c, "SELECT count(*) FROM Notas").toInt32(), 0);
    EXPECT_EQ(scalar(c, "SHOW transaction_isolation").toString(), "read committed");
    EXPECT_EQ(scalar(c, "SHOW lock_timeout").toString(), "0");
    EXPECT_EQ(scalar(c, kFreshSettings).toString(), fresh);
    EXPECT_EQ(scalar(c, "SELECT count(*) FROM pg_tables WHERE tablename = 'borrador'").toInt32(), 0);
    c.Execute("INSERT INTO Notas VALUES (1, DATE '2024-02-29')");
    EXPECT_EQ(scalar(c, "SELECT Alta FROM Notas"), Variant::fromDate(EncodeDateTime(2024, 2, 29, 0, 0, 0, 0)));
}

TEST_F(PostgresPool, ServerProcessEndedWhileIdleGivesAWorkingConnection)
{
    Connection c(DatabaseType::PGSQL, text);
    c.Open();
    const int pid = backendPid(c);
    c.Close();
    terminate(pid);
    c.Open();
    EXPECT_NE(backendPid(c), pid);
    EXPECT_EQ(scalar(c, "SELECT count(*) FROM Notas").toInt32(), 0);
}

TEST_F(PostgresPool, ConnectionBrokenInUseIsNotKept)
{
    Connection c(DatabaseType::PGSQL, text);
    c.Open();
    const int pid = backendPid(c);
    terminate(pid);
    EXPECT_THROW(c.Execute("SELECT 1"), EProviderException);
    const int idle = ConnectionPool::idleOnThisThread();
    c.Close();
    EXPECT_EQ(ConnectionPool::idleOnThisThread(), idle);
    c.Open();
    EXPECT_NE(backendPid(c), pid);
}

// A statement may move an SQL Server session to another database (the status check ends with
// "Use master"); taken again, the connection goes back to the one its string names. The name is
// bracket-quoted so that no name can end the statement; a string that names none is not reused.
// No SQL Server runs here: the statement itself is what is checked.
TEST(SqlServerPool, ReusedConnectionGoesBackToTheDatabaseItsStringNames)
{
    struct Case { DatabaseType type; const char* connectionString; std::optional<std::string> statement; };
    for (const Case& c : std::vector<Case>{
             {DatabaseType::MSSQL, "Provider=SQLOLEDB.1;Data Source=srv;Initial Catalog=Empresa1;User ID=sa;Password=x",
              "USE [Empresa1]"},
             {DatabaseType::MSSQL, "Data Source=srv;DATABASE=Ventas 2024", "USE [Ventas 2024]"},
             {DatabaseType::MSSQL, "Initial Catalog=a]b]];Database=otra", "USE [a]]b]]]]]"},
             {DatabaseType::MSSQL, "Initial Catalog=\"x]; DROP DATABASE y --\"", "USE [x]]; DROP DATABASE y --]"},
             {DatabaseType::MSSQL, "Initial Catalog=Ñandú", "USE [Ñandú]"},
             {DatabaseType::MSSQL, "Data Source=srv;User ID=sa", std::nullopt},
             {DatabaseType::MSSQL, "Data Source=srv;Initial Catalog=", std::nullopt},
             {DatabaseType::SQLITE, "Data Source=/tmp/e.db;Initial Catalog=x", ""},
             {DatabaseType::PGSQL, "Data Source=/run;Initial Catalog=e1", ""},
         }) {
        EXPECT_EQ(connection_detail::catalogRestoreStatement(c.type, c.connectionString), c.statement)
            << c.connectionString;
    }
}

} // namespace
} // namespace kv
