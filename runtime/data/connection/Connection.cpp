/*
 * Keeps a session's settings and owns its Backend, which Open takes from the pool keyed by type
 * and connection string or makes and opens fresh. Close hands the Backend back to the pool under
 * the same key, rolling back an open transaction first. inTransaction_ tracks the single
 * transaction allowed, and it is cleared before each commit or rollback, so a failure still leaves
 * it saying none is open. Execute and installCitext reach the backend through backend(), which
 * raises when the connection is closed.
 */
#include "runtime/data/connection/Connection.h"

#include "runtime/data/RecordsetErrors.h"
#include "runtime/data/connection/Backend.h"
#include "runtime/data/ConnectionString.h"
#include "runtime/data/connection/ConnectionPool.h"
#include "runtime/data/connection/DriverSetup.h"

namespace kv {

namespace {

constexpr std::int32_t XACT_E_NOTRANSACTION = static_cast<std::int32_t>(0x8004D00Eu);
constexpr std::int32_t XACT_E_XTIONEXISTS = static_cast<std::int32_t>(0x8004D013u);

void raise(std::int32_t code, std::string_view text) { recordset_errors::raise(code, text, "ADODB.Connection"); }

} // namespace

Connection::Connection(DatabaseType type, std::string connectionString)
    : type_(type), connectionString_(std::move(connectionString))
{
}

Connection::~Connection()
{
    // Close can raise from its rollback, and an exception leaving a destructor would end the
    // program.
    try {
        Close();
    } catch (...) {
        // A failed rollback while closing leaves nothing to report to; the server ends the session.
    }
}

void Connection::setType(DatabaseType type)
{
    // Close gives the backend back to the pool keyed by type_ and connectionString_, so neither
    // may change while a backend is held.
    if (backend_)
        recordset_errors::raise(adErrObjectOpen, kTextObjectOpen, "ADODB.Connection");
    type_ = type;
}

void Connection::setConnectionString(std::string connectionString)
{
    if (backend_)
        recordset_errors::raise(adErrObjectOpen, kTextObjectOpen, "ADODB.Connection");
    connectionString_ = std::move(connectionString);
}

void Connection::setConnectionTimeout(std::int32_t seconds)
{
    if (seconds < 0)
        recordset_errors::invalidArgument("ADODB.Connection");
    if (backend_)
        recordset_errors::raise(adErrObjectOpen, kTextObjectOpen, "ADODB.Connection");
    connectionTimeout_ = seconds;
}

void Connection::setCommandTimeout(std::int32_t seconds)
{
    if (seconds < 0)
        recordset_errors::invalidArgument("ADODB.Connection");
    commandTimeout_ = seconds;
}

void Connection::Open(std::string connectionString)
{
    // Setting the string first makes a call on an open connection raise before anything changes.
    setConnectionString(std::move(connectionString));
    Open();
}

void Connection::Open()
{
    if (backend_)
        recordset_errors::raise(adErrObjectOpen, kTextObjectOpen, "ADODB.Connection");
    // A pooled backend is used as it is; the timeout below applies only to a fresh open.
    if (auto pooled = connection_detail::ConnectionPool::take(type_, connectionString_)) {
        backend_ = std::move(pooled);
        inTransaction_ = false;
        return;
    }
    // For example, with ConnectionTimeout at 15 and "Connect Timeout=5" in the string, 5 is used.
    // ODBC strings are not parsed here, so ODBC always uses ConnectionTimeout.
    int timeout = connectionTimeout_;
    if (type_ != DatabaseType::ODBC)
        if (auto fromString = connection_detail::connectTimeoutOf(ConnectionString::parse(connectionString_)))
            timeout = *fromString;
    auto backend = std::make_unique<connection_detail::Backend>(
        type_, connection_detail::makeDriverSetup(type_, connectionString_, timeout));
    // Opened before it is stored, so a failed open leaves backend_ empty and the connection
    // closed.
    backend->open();
    backend_ = std::move(backend);
    inTransaction_ = false;
}

void Connection::Close()
{
    if (!backend_)
        return;
    // Moved out first, so the connection reads as closed whatever the rollback does.
    auto backend = std::move(backend_);
    if (inTransaction_) {
        inTransaction_ = false;
        backend->rollback();   // the backend still closes when this raises
    }
    connection_detail::ConnectionPool::giveBack(type_, connectionString_, std::move(backend));
}

ObjectStateEnum Connection::State() const noexcept { return backend_ ? adStateOpen : adStateClosed; }

bool Connection::stillUsable() const noexcept { return backend_ && !inTransaction_ && backend_->stillUsable(); }

connection_detail::Backend& Connection::backend()
{
    if (!backend_)
        recordset_errors::raise(adErrObjectClosed, kTextObjectClosed, "ADODB.Connection");
    return *backend_;
}

std::int32_t Connection::BeginTrans()
{
    auto& b = backend();
    // backend() runs first, so a closed connection raises its own error before this check.
    if (inTransaction_)
        raise(XACT_E_XTIONEXISTS, "Only one transaction can be active on this session.");
    b.beginTransaction();
    // Set only after beginTransaction succeeds, so a failed begin leaves no transaction recorded.
    inTransaction_ = true;
    return 1;
}

void Connection::CommitTrans()
{
    auto& b = backend();
    if (!inTransaction_)
        raise(XACT_E_NOTRANSACTION, "No transaction is active.");
    inTransaction_ = false;
    try {
        b.commit();
    } catch (...) {
        // A refused commit (SQLite's deferred foreign keys) leaves the database's transaction open
        // while the connection already says none is: end it, so no later statement joins it.
        try {
            b.rollback();
        } catch (...) {
        }
        // Rethrows the commit's error; any error from the rollback is dropped.
        throw;
    }
}

void Connection::RollbackTrans()
{
    auto& b = backend();
    if (!inTransaction_)
        raise(XACT_E_NOTRANSACTION, "No transaction is active.");
    // Cleared before the rollback, so a rollback that raises still leaves no transaction recorded.
    inTransaction_ = false;
    b.rollback();
}

std::int64_t Connection::Execute(std::string_view sql, std::span<const Variant> parameters)
{
    auto& b = backend();
    const std::string text = rewriter_ ? rewriter_(sql, type_) : std::string(sql);
    // Read while the statement is active: finishing it makes the driver answer -1.
    const std::int64_t affected = b.run(text, parameters, commandTimeout_)->numRowsAffected();
    // Finished after the count is read, so a kept statement holds no lock until the next one.
    b.finishStatement();
    return affected;
}

void installCitext(Connection& connection)
{
    // The type is checked before backend(), so a connection of another type raises 3001 even when
    // it is closed.
    if (connection.Type() != DatabaseType::PGSQL)
        recordset_errors::invalidArgument("ADODB.Connection");
    connection.backend().runInternal("CREATE EXTENSION IF NOT EXISTS citext");
}

} // namespace kv
