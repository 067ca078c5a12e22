#pragma once
// The Qt side of a Connection: one QSqlDatabase under a unique connection name, the statement
// runner with time-outs and parameter binding, and the translation of driver failures into
// EProviderException. Private to this folder.

#include "runtime/data/connection/DatabaseType.h"
#include "runtime/data/connection/DriverSetup.h"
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
    // row. Raises EProviderException on failure.
    QSqlQuery run(std::string_view sql, std::span<const Variant> parameters, int timeoutSeconds);
    // Ends the time limit of the statement whose rows were read.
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

private:
    [[noreturn]] void fail(const QSqlError& error, const QSqlQuery* query, bool connecting);
    void applyTimeout(QSqlQuery& query, int timeoutSeconds);
    void prepareSqlite();
    std::string scrub(std::string message) const;

    DatabaseType type_;
    DriverSetup setup_;
    QString name_;
    std::unique_ptr<QSqlDatabase> db_;
    sqlite3* sqlite_ = nullptr;
    std::unique_ptr<SqliteDeadline> deadline_;
    int pgTimeoutMs_ = -1;   // statement_timeout now in force (-1: not set yet)
};

} // namespace kv::connection_detail
