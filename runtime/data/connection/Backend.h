#pragma once
// The Qt side of a Connection: one QSqlDatabase under a unique connection name, the statement
// runner with time-outs and parameter binding, and the translation of driver failures into
// EProviderException. Between two Connections it may wait in the ConnectionPool, so it knows how to
// end a leftover transaction and how to look freshly opened again. Private to this folder.

#include "runtime/data/connection/DatabaseType.h"
#include "runtime/data/connection/DriverSetup.h"
#include "runtime/data/connection/SqliteSessionWatch.h"
#include "runtime/data/connection/StatementCache.h"
#include "runtime/variant/Variant.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <chrono>
#include <optional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <thread>

#include <sys/types.h>

struct sqlite3;

namespace kv::connection_detail {

// The deadline SQLite's progress handler checks while a statement runs.
struct SqliteDeadline {
    bool active = false;
    bool expired = false;
    std::chrono::steady_clock::time_point at;
};

class Backend {
public:
    Backend(DatabaseType type, DriverSetup setup);
    ~Backend();   // closes and removes the QSqlDatabase; never throws
    Backend(const Backend&) = delete;
    Backend& operator=(const Backend&) = delete;

    void open();   // raises EProviderException on failure
    DatabaseType type() const noexcept { return type_; }

    // Runs one statement; `timeoutSeconds` 0 = no limit. The query is positioned before its first
    // row. Raises EProviderException on failure. On SQLite the statement is prepared once and kept
    // for the next run of the same text (see StatementCache.h); one that fails is not kept.
    std::shared_ptr<QSqlQuery> run(std::string_view sql, std::span<const Variant> parameters, int timeoutSeconds);
    // Ends the statement whose rows were read (or that failed): its time limit, and a kept statement
    // is reset, so that it holds no read lock until it runs again. Call it however reading ends.
    void finishStatement() noexcept;
    // Raises the query's failure (a time-out or an error that appeared while reading rows).
    [[noreturn]] void failQuery(const QSqlQuery& query) { fail(query.lastError(), &query, false); }
    // The sqlite3 handle of an SQLite connection (else nullptr).
    sqlite3* sqliteHandle() const noexcept { return sqlite_; }

    // A statement of this layer's own (settings, extensions), never rewritten.
    void runInternal(const std::string& sql);

    void beginTransaction();
    void commit();
    void rollback();

    // Pooling. The Qt connection name, unique to this driver connection for the life of the process.
    const QString& connectionName() const noexcept { return name_; }
    // Qt SQL connections belong to the thread that opened them.
    bool openedOnThisThread() const noexcept { return owner_ == std::this_thread::get_id(); }
    // Whether the connection may wait for reuse: open, no failure that may have broken it, and a
    // session this layer can put back as an open leaves it (not a raw ODBC one, not an SQLite
    // database in memory or one that holds temporary objects or attached files).
    bool reusable() const noexcept;
    // Ends a transaction still open in the database, also one begun by a statement text the
    // Connection never saw. False when that failed.
    bool endTransaction() noexcept;
    // Makes a pooled connection look freshly opened (session settings, isolation, SQLite's case
    // rules) and proves it still reaches its database. False when it does not.
    bool resetSession() noexcept;
    // Whether a connection kept open may serve the next statement without a reopen: SQLite, opened on
    // this thread, reusable, no transaction open, still on the file its path names. False for server
    // databases, whose session only a round trip proves alive.
    bool stillUsable() const noexcept;
    // SQLite statements kept prepared (for tests and benchmarks).
    std::size_t keptStatements() const noexcept { return statements_.size(); }

private:
    [[noreturn]] void fail(const QSqlError& error, const QSqlQuery* query, bool connecting);
    void applyTimeout(QSqlQuery& query, int timeoutSeconds);
    void startSqliteDeadline(int timeoutSeconds);
    std::shared_ptr<QSqlQuery> runSqlite(std::string_view sql, std::span<const Variant> parameters, int timeoutSeconds);
    void releaseStatement() noexcept;
    void prepareSqlite();
    void recordPostgresSession();
    bool sameSqliteFile() const noexcept;
    std::string scrub(std::string message) const;

    DatabaseType type_;
    DriverSetup setup_;
    QString name_;
    std::unique_ptr<QSqlDatabase> db_;
    sqlite3* sqlite_ = nullptr;
    std::unique_ptr<SqliteDeadline> deadline_;
    int pgTimeoutMs_ = -1;   // statement_timeout now in force (-1: not set yet)
    std::thread::id owner_ = std::this_thread::get_id();
    bool broken_ = false;                // a failure that may have broken the connection
    std::string pgSessionScript_;        // puts back the session settings the open made
    dev_t sqliteDevice_ = 0;             // the database file as opened (0/0: none, never pooled)
    ino_t sqliteInode_ = 0;
    SqliteSessionChanges sqliteChanges_;
    StatementCache statements_;          // SQLite only
    struct InUse {
        std::string sql;
        std::shared_ptr<QSqlQuery> query;
    };
    std::optional<InUse> inUse_;         // the SQLite statement run last, until finishStatement
};

} // namespace kv::connection_detail
