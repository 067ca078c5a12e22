#include "runtime/data/connection/Backend.h"

#include "runtime/data/connection/ConflictLookup.h"
#include "runtime/data/connection/ProviderError.h"
#include "runtime/data/connection/SqliteCaseRules.h"
#include "runtime/data/connection/ValueConversion.h"

#include <QSqlDriver>
#include <QSqlResult>

#include <libpq-fe.h>
#include <sql.h>
#include <sqlext.h>
#include <sqlite3.h>

#include <atomic>
#include <algorithm>
#include <climits>
#include <filesystem>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv::connection_detail {

namespace {

QString uniqueConnectionName()
{
    static std::atomic<unsigned long long> counter{0};
    return QStringLiteral("kv.connection.%1").arg(++counter);
}

bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// PostgreSQL's text: "ERROR:  message\nDETAIL: ...\n(SQLSTATE)". The first line without its severity.
std::string postgresMessage(std::string text)
{
    if (auto nl = text.find('\n'); nl != std::string::npos)
        text.erase(nl);
    for (std::string_view severity : {"ERROR:", "FATAL:", "PANIC:"})
        if (startsWith(text, severity)) {
            text.erase(0, severity.size());
            break;
        }
    const auto first = text.find_first_not_of(' ');
    text.erase(0, first == std::string::npos ? text.size() : first);
    // Qt appends the SQLSTATE in parentheses; it is kept apart.
    if (text.size() > 8 && text.back() == ')' && text[text.size() - 7] == '(')
        text.erase(text.size() - 8);
    return text;
}

// "[FreeTDS][SQL Server]Invalid object name 'x'." reads as the provider says it. The tags of the
// driver manager and driver go wherever they stand (Qt joins several diagnostics into one text).
std::string withoutDriverTags(std::string text)
{
    for (std::string_view tag : {"[unixODBC]", "[Driver Manager]", "[FreeTDS]", "[SQL Server]"})
        for (auto pos = text.find(tag); pos != std::string::npos; pos = text.find(tag, pos))
            text.erase(pos, tag.size());
    return text;
}

struct OdbcDiagnostic {
    std::string state, native, message;
};

std::optional<OdbcDiagnostic> odbcDiagnostic(const QSqlQuery& query)
{
    const QVariant handle = query.result() ? query.result()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "void*") != 0)
        return std::nullopt;
    SQLHANDLE stmt = *static_cast<SQLHANDLE const*>(handle.constData());
    if (!stmt)
        return std::nullopt;
    SQLCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLCHAR message[1024] = {};
    SQLSMALLINT length = 0;
    const SQLRETURN rc = SQLGetDiagRec(SQL_HANDLE_STMT, stmt, 1, state, &native, message, sizeof message, &length);
    if (!SQL_SUCCEEDED(rc))
        return std::nullopt;
    const auto size = std::min<std::size_t>(static_cast<std::size_t>(std::max<SQLSMALLINT>(length, 0)), sizeof message - 1);
    return OdbcDiagnostic{reinterpret_cast<char*>(state), std::to_string(native),
                          std::string(reinterpret_cast<char*>(message), size)};
}

template <class Handle>
Handle qtHandle(const QVariant& handle, const char* typeName)
{
    if (!handle.isValid() || qstrcmp(handle.typeName(), typeName) != 0)
        return nullptr;
    return *static_cast<Handle const*>(handle.constData());
}

// Whether a failure may have left the connection unusable (the link, the server process, the file),
// as against one that only refused a statement. Such a connection is never reused.
bool mayHaveBroken(const provider_errors::DriverFailure& f, PGconn* pg)
{
    switch (f.type) {
    case DatabaseType::PGSQL: {
        if (pg && PQstatus(pg) != CONNECTION_OK)
            return true;
        const std::string_view state = f.sqlState;
        return state.size() != 5 || startsWith(state, "08") || startsWith(state, "53") || startsWith(state, "58") ||
               startsWith(state, "XX") || (startsWith(state, "57") && state != "57014");
    }
    case DatabaseType::SQLITE:
        switch (QString::fromStdString(f.nativeError).toInt() & 0xFF) {
        case SQLITE_ERROR: case SQLITE_BUSY: case SQLITE_LOCKED: case SQLITE_INTERRUPT: case SQLITE_TOOBIG:
        case SQLITE_CONSTRAINT: case SQLITE_MISMATCH: case SQLITE_RANGE: return false;
        default: return true;
        }
    case DatabaseType::MSSQL:
    case DatabaseType::ODBC: return f.sqlState.size() != 5 || startsWith(f.sqlState, "08") || f.sqlState == "HYT01";
    }
    return true;
}

// A text in an E'...' literal, which reads the same whatever standard_conforming_strings says.
std::string postgresLiteral(std::string_view text)
{
    std::string out = "E'";
    for (char c : text) {
        if (c == '\\' || c == '\'')
            out += c;
        out += c;
    }
    return out + "'";
}

int progressHandler(void* data)
{
    auto* deadline = static_cast<SqliteDeadline*>(data);
    if (deadline->active && std::chrono::steady_clock::now() >= deadline->at) {
        deadline->expired = true;
        return 1;   // interrupts the statement with SQLITE_INTERRUPT
    }
    return 0;
}

// SQLite makes a missing database file with its default mode (0644 under the usual umask), and its
// journals copy the database file's mode. A database holds data, so the file is made owner-only
// here, before the driver opens it; an existing file is left as it is.
void createOwnerOnlyWhenMissing(const std::string& file)
{
    if (file.empty() || file == ":memory:" || file.starts_with("file:"))
        return;
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(fd);   // any failure (the file exists, no folder) is the driver's to report
}

} // namespace

Backend::Backend(DatabaseType type, DriverSetup setup)
    : type_(type), setup_(std::move(setup)), name_(uniqueConnectionName())
{
}

Backend::~Backend()
{
    if (!db_)
        return;
    inUse_.reset();
    statements_.clear();   // finalised before the connection closes
    if (sqlite_) {
        sqlite3_progress_handler(sqlite_, 0, nullptr, nullptr);
        sqlite3_set_authorizer(sqlite_, nullptr, nullptr);
    }
    db_->close();
    db_.reset();
    QSqlDatabase::removeDatabase(name_);
}

void Backend::open()
{
    db_ = std::make_unique<QSqlDatabase>(QSqlDatabase::addDatabase(QString::fromStdString(setup_.driver), name_));
    if (!db_->isValid())
        provider_errors::raise({type_, "The database driver " + setup_.driver + " is not installed.", "", "", true});
    db_->setDatabaseName(QString::fromStdString(setup_.databaseName));
    if (!setup_.host.empty())
        db_->setHostName(QString::fromStdString(setup_.host));
    if (setup_.port > 0)
        db_->setPort(setup_.port);
    if (!setup_.user.empty())
        db_->setUserName(QString::fromStdString(setup_.user));
    if (!setup_.password.empty())
        db_->setPassword(QString::fromStdString(setup_.password));
    db_->setConnectOptions(QString::fromStdString(setup_.options));
    // A read-only open (the driver's QSQLITE_OPEN_READONLY) never makes the file: a missing one fails.
    if (type_ == DatabaseType::SQLITE && !setup_.readOnly)
        createOwnerOnlyWhenMissing(setup_.databaseName);
    if (!db_->open())
        fail(db_->lastError(), nullptr, true);
    if (type_ == DatabaseType::SQLITE) {
        prepareSqlite();
    } else if (type_ == DatabaseType::PGSQL) {
        runInternal("SET DateStyle TO ISO");   // the value reader reads ISO date texts
        recordPostgresSession();
    }
}

// Qt's driver and this layer set session parameters while opening (encoding, date style, time
// zone...). A pooled connection gets back exactly those after RESET ALL, whatever a caller SET since.
void Backend::recordPostgresSession()
{
    QSqlQuery query(*db_);
    if (!query.exec(QStringLiteral("SELECT name, setting FROM pg_settings WHERE source = 'session'")))
        fail(query.lastError(), &query, false);
    std::string calls;
    while (query.next()) {
        const std::string name = query.value(0).toString().toStdString();
        const std::string setting = query.value(1).toString().toStdString();
        calls += (calls.empty() ? "set_config(" : ", set_config(") + postgresLiteral(name) + ", " + postgresLiteral(setting) +
                 ", false)";
    }
    // DISCARD TEMP drops the temporary tables a fresh session would not have.
    pgSessionScript_ = "RESET ALL; DISCARD TEMP";
    if (!calls.empty())
        pgSessionScript_ += "; SELECT " + calls;
}

void Backend::prepareSqlite()
{
    const QVariant handle = db_->driver()->handle();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
        sqlite_ = *static_cast<sqlite3* const*>(handle.constData());
    if (!sqlite_ || registerUnicodeCaseRules(sqlite_) != SQLITE_OK)
        provider_errors::raise({type_, "The SQLite case rules could not be registered.", "", "", true});
    deadline_ = std::make_unique<SqliteDeadline>();
    sqlite3_progress_handler(sqlite_, 1000, progressHandler, deadline_.get());
    runInternal("PRAGMA foreign_keys = ON");   // referential integrity as the other databases keep it
    if (watchSqliteSession(sqlite_, &sqliteChanges_) != SQLITE_OK)
        provider_errors::raise({type_, "The SQLite session watch could not be installed.", "", "", true});
    // The file as opened: a pooled connection is reused only while the path still names that file
    // (the open connection keeps its inode alive, so the pair cannot come back for another file).
    struct stat st {};
    const std::string& file = setup_.databaseName;
    if (file != ":memory:" && !file.starts_with("file:") && ::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        sqliteDevice_ = st.st_dev;
        sqliteInode_ = st.st_ino;
    }
}

bool Backend::sameSqliteFile() const noexcept
{
    struct stat st {};
    return sqliteInode_ != 0 && ::stat(setup_.databaseName.c_str(), &st) == 0 && st.st_dev == sqliteDevice_ &&
           st.st_ino == sqliteInode_;
}

bool Backend::reusable() const noexcept
{
    if (!db_ || broken_ || !db_->isOpen())
        return false;
    switch (type_) {
    case DatabaseType::SQLITE: return sqliteInode_ != 0 && !sqliteChanges_.keepsObjects;
    case DatabaseType::PGSQL: return !pgSessionScript_.empty();
    case DatabaseType::MSSQL: return true;
    case DatabaseType::ODBC: return false;   // any driver: its session cannot be put back in general
    }
    return false;
}

bool Backend::stillUsable() const noexcept
{
    return type_ == DatabaseType::SQLITE && openedOnThisThread() && reusable() && sqlite3_get_autocommit(sqlite_) != 0 &&
           sameSqliteFile();
}

bool Backend::endTransaction() noexcept
{
    finishStatement();
    try {
        switch (type_) {
        case DatabaseType::SQLITE:
            if (!sqlite3_get_autocommit(sqlite_))
                sqlite3_exec(sqlite_, "ROLLBACK", nullptr, nullptr, nullptr);
            return sqlite3_get_autocommit(sqlite_) != 0;
        case DatabaseType::PGSQL: {
            auto* pg = qtHandle<PGconn*>(db_->driver()->handle(), "pg_conn*");
            if (!pg)
                return false;
            const auto status = PQtransactionStatus(pg);
            if (status == PQTRANS_INTRANS || status == PQTRANS_INERROR)
                PQclear(PQexec(pg, "ROLLBACK"));
            return PQtransactionStatus(pg) == PQTRANS_IDLE;
        }
        case DatabaseType::MSSQL:
            runInternal("IF @@TRANCOUNT > 0 ROLLBACK TRANSACTION");
            return true;
        case DatabaseType::ODBC: return false;
        }
    } catch (...) {
    }
    return false;
}

bool Backend::resetSession() noexcept
{
    finishStatement();
    try {
        switch (type_) {
        case DatabaseType::SQLITE:
            return sameSqliteFile() && resetSqliteSession(sqlite_, sqliteChanges_) == SQLITE_OK;
        case DatabaseType::PGSQL:
            // The round trip also proves the server still holds the session.
            runInternal(pgSessionScript_);
            pgTimeoutMs_ = -1;
            return true;
        case DatabaseType::MSSQL:
            runInternal("SET TRANSACTION ISOLATION LEVEL READ COMMITTED");
            return true;
        case DatabaseType::ODBC: return false;
        }
    } catch (...) {
    }
    return false;
}

void Backend::applyTimeout(QSqlQuery& query, int timeoutSeconds)
{
    switch (type_) {
    case DatabaseType::SQLITE: startSqliteDeadline(timeoutSeconds); break;
    case DatabaseType::PGSQL:
        if (pgTimeoutMs_ != timeoutSeconds * 1000) {
            runInternal("SET statement_timeout = " + std::to_string(timeoutSeconds * 1000));
            pgTimeoutMs_ = timeoutSeconds * 1000;
        }
        break;
    case DatabaseType::MSSQL:
    case DatabaseType::ODBC: {
        const QVariant handle = query.result() ? query.result()->handle() : QVariant();
        if (handle.isValid() && qstrcmp(handle.typeName(), "void*") == 0)
            if (SQLHANDLE stmt = *static_cast<SQLHANDLE const*>(handle.constData()))
                SQLSetStmtAttr(stmt, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(timeoutSeconds)), 0);
        break;
    }
    }
}

std::shared_ptr<QSqlQuery> Backend::run(std::string_view sql, std::span<const Variant> parameters, int timeoutSeconds)
{
    releaseStatement();
    if (type_ == DatabaseType::SQLITE)
        return runSqlite(sql, parameters, timeoutSeconds);
    auto statement = std::make_shared<QSqlQuery>(*db_);
    QSqlQuery& query = *statement;
    // PostgreSQL results are read whole, so that raw values can be reached by row number.
    query.setForwardOnly(type_ != DatabaseType::PGSQL);
    query.setNumericalPrecisionPolicy(QSql::HighPrecision);
    const QString text = QString::fromUtf8(sql.data(), static_cast<qsizetype>(sql.size()));
    // ODBC statements are always prepared: the time-out is an attribute of the prepared statement.
    const bool prepared = !parameters.empty() || type_ == DatabaseType::MSSQL || type_ == DatabaseType::ODBC;
    if (type_ == DatabaseType::PGSQL || type_ == DatabaseType::SQLITE)
        applyTimeout(query, timeoutSeconds);
    if (prepared) {
        if (!query.prepare(text))
            fail(query.lastError(), &query, false);
        if (type_ == DatabaseType::MSSQL || type_ == DatabaseType::ODBC)
            applyTimeout(query, timeoutSeconds);
        for (const Variant& p : parameters)
            query.addBindValue(toBindValue(p, type_));
        if (!query.exec())
            fail(query.lastError(), &query, false);
    } else if (!query.exec(text)) {
        fail(query.lastError(), &query, false);
    }
    return statement;
}

void Backend::finishStatement() noexcept
{
    if (deadline_)
        deadline_->active = false;
    releaseStatement();
}

void Backend::startSqliteDeadline(int timeoutSeconds)
{
    deadline_->expired = false;
    deadline_->active = timeoutSeconds > 0;
    deadline_->at = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    sqlite3_busy_timeout(sqlite_, timeoutSeconds > 0 ? timeoutSeconds * 1000 : INT_MAX);
}

// SQLite parses and plans a statement when it is prepared, which costs more than running a short
// one: a text run before on this connection runs again as it was prepared. A new one is prepared,
// run, and kept when it ran without error, unless it changed the session (a PRAGMA the pool puts
// back, temporary objects, an attached file): the authorizer that records those changes sees a
// statement only while it is prepared, so running it again would go unrecorded.
std::shared_ptr<QSqlQuery> Backend::runSqlite(std::string_view sql, std::span<const Variant> parameters, int timeoutSeconds)
{
    startSqliteDeadline(timeoutSeconds);
    if (std::shared_ptr<QSqlQuery> kept = statements_.find(sql)) {
        auto* stmt = kept->result() ? qtHandle<sqlite3_stmt*>(kept->result()->handle(), "sqlite3_stmt*") : nullptr;
        if (stmt && sqlite3_bind_parameter_count(stmt) == static_cast<int>(parameters.size())) {
            for (std::size_t i = 0; i < parameters.size(); ++i)
                kept->bindValue(static_cast<int>(i), toBindValue(parameters[i], type_));
            inUse_ = InUse{std::string(sql), kept};
            sqliteChanges_.refusePrepare = true;
            const bool ran = kept->exec();
            sqliteChanges_.refusePrepare = false;
            const bool refused = std::exchange(sqliteChanges_.prepareRefused, false);
            if (ran)
                return kept;
            if (!refused)
                fail(kept->lastError(), kept.get(), false);
            // The schema changed since it was kept: nothing ran, and a fresh statement takes its place.
            releaseStatement();
        }
        statements_.drop(sql);   // prepared anew below (a wrong count of values fails as it always does)
    }
    auto statement = std::make_shared<QSqlQuery>(*db_);
    QSqlQuery& query = *statement;
    query.setForwardOnly(true);
    query.setNumericalPrecisionPolicy(QSql::HighPrecision);
    const QString text = QString::fromUtf8(sql.data(), static_cast<qsizetype>(sql.size()));
    // What the authorizer records while this statement is prepared, apart from what earlier ones did.
    const SqliteSessionChanges earlier = std::exchange(sqliteChanges_, SqliteSessionChanges{});
    const bool prepared = parameters.empty() ? query.exec(text) : query.prepare(text);
    const bool changesSession = sqliteChanges_.settings != 0 || sqliteChanges_.likeReplaced || sqliteChanges_.keepsObjects;
    sqliteChanges_.settings |= earlier.settings;
    sqliteChanges_.likeReplaced = sqliteChanges_.likeReplaced || earlier.likeReplaced;
    sqliteChanges_.keepsObjects = sqliteChanges_.keepsObjects || earlier.keepsObjects;
    if (!prepared)
        fail(query.lastError(), &query, false);
    if (!parameters.empty()) {
        for (const Variant& p : parameters)
            query.addBindValue(toBindValue(p, type_));
        if (!query.exec())
            fail(query.lastError(), &query, false);
    }
    inUse_ = InUse{std::string(sql), statement};
    if (!changesSession)
        statements_.keep(std::string(sql), statement);
    return statement;
}

// The statement run last goes back to its start with no values bound: a statement left part-way
// through its rows would keep its read transaction (blocking writers without WAL, holding back
// checkpoints and showing this connection an old snapshot with it).
void Backend::releaseStatement() noexcept
{
    if (!inUse_)
        return;
    QSqlQuery& query = *inUse_->query;
    query.finish();
    if (auto* stmt = query.result() ? qtHandle<sqlite3_stmt*>(query.result()->handle(), "sqlite3_stmt*") : nullptr) {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
    inUse_.reset();
}

void Backend::runInternal(const std::string& sql)
{
    finishStatement();
    QSqlQuery query(*db_);
    if (!query.exec(QString::fromStdString(sql)))
        fail(query.lastError(), &query, false);
}

void Backend::beginTransaction()
{
    finishStatement();
    if (!db_->transaction())
        fail(db_->lastError(), nullptr, false);
}

void Backend::commit()
{
    finishStatement();
    if (!db_->commit())
        fail(db_->lastError(), nullptr, false);
}

void Backend::rollback()
{
    finishStatement();
    if (!db_->rollback())
        fail(db_->lastError(), nullptr, false);
}

std::string Backend::scrub(std::string message) const
{
    // Drivers do not echo passwords, but a message must never carry one, whatever a driver does.
    if (setup_.password.size() >= 4)
        for (auto pos = message.find(setup_.password); pos != std::string::npos; pos = message.find(setup_.password, pos))
            message.replace(pos, setup_.password.size(), "****");
    return message;
}

void Backend::fail(const QSqlError& error, const QSqlQuery* query, bool connecting)
{
    if (inUse_)
        statements_.drop(inUse_->sql);   // a statement that failed is never run again as it was kept
    provider_errors::DriverFailure f{type_, "", error.nativeErrorCode().toStdString(), "", connecting};
    std::string message = error.databaseText().trimmed().toStdString();
    const std::string statement = query ? query->lastQuery().toStdString() : std::string();
    switch (type_) {
    case DatabaseType::PGSQL:
        message = postgresMessage(std::move(message));
        f.sqlState = f.nativeError;
        if (!connecting) {
            auto* result = query && query->result() ? qtHandle<PGresult*>(query->result()->handle(), "pg_result*") : nullptr;
            auto* pg = qtHandle<PGconn*>(db_->driver()->handle(), "pg_conn*");
            f.names = postgresConflictNames(result, statement, setup_.databaseName, pg ? PQbackendPID(pg) : 0);
        }
        break;
    case DatabaseType::SQLITE:
        f.timedOut = deadline_ && deadline_->expired;
        if (sqlite_ && !connecting) {
            // Qt may report the primary result code only; the connection keeps the extended one.
            const int extended = sqlite3_extended_errcode(sqlite_);
            if ((extended & 0xFF) == (QString::fromStdString(f.nativeError).toInt() & 0xFF))
                f.nativeError = std::to_string(extended);
            finishStatement();
            f.names = sqliteConflictNames(sqlite_, QString::fromStdString(f.nativeError).toInt(), message, statement,
                                          std::filesystem::path(setup_.databaseName).stem().string());
        }
        break;
    case DatabaseType::MSSQL:
    case DatabaseType::ODBC:
        if (query) {
            if (auto diag = odbcDiagnostic(*query)) {
                f.sqlState = diag->state;
                f.nativeError = diag->native;
                if (!diag->message.empty())
                    message = diag->message;
            }
        }
        if (type_ == DatabaseType::MSSQL)
            message = withoutDriverTags(std::move(message));
        break;
    }
    if (message.empty())
        message = error.driverText().toStdString();
    if (!connecting && db_) {
        auto* pg = type_ == DatabaseType::PGSQL ? qtHandle<PGconn*>(db_->driver()->handle(), "pg_conn*") : nullptr;
        broken_ = broken_ || mayHaveBroken(f, pg);
    }
    finishStatement();
    f.message = scrub(std::move(message));
    provider_errors::raise(f);
}

} // namespace kv::connection_detail
