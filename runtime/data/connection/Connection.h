#pragma once
// Connection: an open session with one database, shaped after ADO's Connection object. It takes an
// ADO-style connection string and the installation's database type:
//   MSSQL   "Provider=SQLOLEDB.1;Data Source=host[,port|\instance];Initial Catalog=db;User ID=u;Password=p"
//           reached through unixODBC and FreeTDS ("Integrated Security=SSPI" asks for a trusted log-in)
//   PGSQL   "Data Source=host or Unix-socket folder;Port=5432;Initial Catalog=db;User ID=u;Password=p"
//   SQLITE  "Data Source=/path/to/file.db" (the file is created when missing; with "Mode=Read" it is
//           opened read-only and never created)
//   ODBC    "Provider=MSDASQL;Extended Properties=<raw ODBC string>" or the raw ODBC string itself
// "Connect Timeout" in the string overrides ConnectionTimeout.
//
// Statement texts pass through the statement rewriter, when one is set, right before they run (a
// dialect pass belongs there); without one they run as given. Values from outside reach SQL only as
// bound parameters ("?" placeholders). Errors raise EProviderException (ProviderError.h).
//
// Every SQLite connection compares text ignoring case by one Unicode simple case fold: upper(),
// lower(), LIKE and the NOCASE collation are replaced. On PostgreSQL, columns of type citext do the
// same (see installCitext).
//
// Closing gives the driver connection back to a pool keyed by the database type and the whole
// connection string; the next Open of the same string on the same thread takes it again, with no
// transaction open and the session as a fresh open leaves it (see ConnectionPool.h). A changed
// string gets another driver connection; one that failed in a way that may have broken it is never
// reused. An SQLite driver connection also keeps the statements it ran prepared (up to 32, the least
// recently used finalised first) and runs the same text again without parsing it: results,
// parameters and errors are those of a fresh statement, and a kept one is reset after each use, so
// it holds no lock between uses. One that failed is prepared anew the next time.
//
// A connection belongs to one thread at a time: open, use and close it on the same thread. Several
// connections may be opened at once on different threads.

#include "runtime/data/AdoEnums.h"
#include "runtime/data/connection/DatabaseType.h"
#include "runtime/variant/Variant.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace kv {

namespace connection_detail {
class Backend;
}

// Rewrites a statement text for the database it is about to run on.
using StatementRewriter = std::function<std::string(std::string_view sql, DatabaseType type)>;

class Connection {
public:
    explicit Connection(DatabaseType type = DatabaseType::SQLITE, std::string connectionString = {});
    ~Connection();   // closes; a transaction still open is rolled back
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    DatabaseType Type() const noexcept { return type_; }
    void setType(DatabaseType type);                          // 3705 while open
    // The connection string as set (it may hold a password: never log it).
    const std::string& ConnectionString() const noexcept { return connectionString_; }
    void setConnectionString(std::string connectionString);  // 3705 while open

    // Seconds to wait for the connection to open (default 15; 0 waits as long as the driver does).
    std::int32_t ConnectionTimeout() const noexcept { return connectionTimeout_; }
    void setConnectionTimeout(std::int32_t seconds);         // 3001 when negative, 3705 while open
    // Default seconds a statement may run before it is cancelled with 0x80040E31 (default 30; 0 = no
    // limit). Commands have their own.
    std::int32_t CommandTimeout() const noexcept { return commandTimeout_; }
    void setCommandTimeout(std::int32_t seconds);            // 3001 when negative

    void Open();
    void Open(std::string connectionString);
    void Close();   // closing a closed connection does nothing
    ObjectStateEnum State() const noexcept;
    // Whether this open connection can run the next statement as well as a reopen would give one: no
    // transaction open, opened on this thread, no failure that may have broken it, and (SQLite) its
    // path still names the file it opened. A caller that keeps a connection open across its calls,
    // instead of closing and reopening it around each, asks this first; the session settings its
    // own statements made stay. False for a server database, whose session only a round trip proves.
    bool stillUsable() const noexcept;

    // One transaction at a time, as SQL Server's provider allows: BeginTrans inside a transaction
    // raises 0x8004D013; CommitTrans / RollbackTrans without one raise 0x8004D00E. Answers the level (1).
    std::int32_t BeginTrans();
    void CommitTrans();
    void RollbackTrans();
    bool InTransaction() const noexcept { return inTransaction_; }

    // Runs a statement that returns no rows, with its "?" placeholders bound to `parameters` in
    // order. Answers the rows affected (-1 when the database does not say).
    std::int64_t Execute(std::string_view sql, std::span<const Variant> parameters = {});

    void setStatementRewriter(StatementRewriter rewriter) { rewriter_ = std::move(rewriter); }
    const StatementRewriter& statementRewriter() const noexcept { return rewriter_; }

    // For Command: the open backend (3704 when closed).
    connection_detail::Backend& backend();

private:
    DatabaseType type_;
    std::string connectionString_;
    std::int32_t connectionTimeout_ = 15;
    std::int32_t commandTimeout_ = 30;
    bool inTransaction_ = false;
    StatementRewriter rewriter_;
    std::unique_ptr<connection_detail::Backend> backend_;
};

// Creates the citext extension in the connection's PostgreSQL database when it is not there yet
// (a text type that compares ignoring case). 3001 for a connection of another type.
void installCitext(Connection& connection);

} // namespace kv
