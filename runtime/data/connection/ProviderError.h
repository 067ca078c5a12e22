#pragma once
// The errors a database raises through a Connection or a Command. They are kv::EOleException, as an
// OLE DB provider's errors reach ADO's caller: an HRESULT like the provider's, the provider's name
// as Source ("Microsoft OLE DB Provider for SQL Server" for MSSQL) and the driver's message. The
// message never holds the connection string or a password.
//
// EProviderException also keeps the database's own error number and SQLSTATE. It answers the class
// name "EOleException" on purpose: handlers map failures by exact class name, and to them this is
// the OLE exception it stands for.
//
// The platform's exception driver recognises constraint violations, deadlocks and time-outs by the
// texts and Source of SQL Server's provider. So that it does on every backend, PostgreSQL's and
// SQLite's failures of those kinds are raised with the text SQL Server's provider gives for them and
// that provider's Source (see provider_errors::sqlServerText); the database's own text stays in
// DriverMessage().

#include "runtime/core/Exceptions.h"
#include "runtime/data/connection/DatabaseType.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace kv {

// HRESULTs of OLE DB providers that ADO passes on.
inline constexpr std::int32_t E_FAIL_GENERIC = static_cast<std::int32_t>(0x80004005u);         // unspecified error
inline constexpr std::int32_t DB_E_CANTCONVERTVALUE = static_cast<std::int32_t>(0x80040E07u);  // bad value for a type
inline constexpr std::int32_t DB_SEC_E_PERMISSIONDENIED = static_cast<std::int32_t>(0x80040E09u);
inline constexpr std::int32_t DB_E_ERRORSINCOMMAND = static_cast<std::int32_t>(0x80040E14u);   // syntax, unknown column
inline constexpr std::int32_t DB_E_INTEGRITYVIOLATION = static_cast<std::int32_t>(0x80040E2Fu);
inline constexpr std::int32_t DB_E_ABORTLIMITREACHED = static_cast<std::int32_t>(0x80040E31u); // time-out expired
inline constexpr std::int32_t DB_E_NOTABLE = static_cast<std::int32_t>(0x80040E37u);           // unknown table
inline constexpr std::int32_t DB_SEC_E_AUTH_FAILED = static_cast<std::int32_t>(0x80040E4Du);   // log-in failed
inline constexpr std::int32_t DB_E_DATAOVERFLOW = static_cast<std::int32_t>(0x80040E57u);      // value too long / large

class EProviderException : public EOleException {
public:
    EProviderException(std::string message, std::int32_t errorCode, std::string source, std::string nativeError,
                       std::string sqlState, std::string driverMessage = {})
        : EOleException(std::move(message), errorCode, std::move(source)), nativeError_(std::move(nativeError)),
          sqlState_(std::move(sqlState)), driverMessage_(std::move(driverMessage))
    {
    }
    // The database's own error code as the driver gave it: the SQLite result code, PostgreSQL's
    // SQLSTATE, the native error number of an ODBC driver (SQL Server's message number). Text,
    // because that is what the drivers give; empty when none.
    const std::string& NativeError() const noexcept { return nativeError_; }
    // The five-character SQLSTATE when the backend has one (PostgreSQL, ODBC); empty otherwise.
    const std::string& SqlState() const noexcept { return sqlState_; }
    // The database's own message when Message() is the SQL Server provider's text for the failure;
    // empty otherwise.
    const std::string& DriverMessage() const noexcept { return driverMessage_; }

private:
    std::string nativeError_;
    std::string sqlState_;
    std::string driverMessage_;
};

// The Source of errors raised for a database type.
std::string_view providerSource(DatabaseType type) noexcept;

namespace provider_errors {

// The objects a constraint failure concerns, as far as the backend could tell (empty when unknown).
struct ConflictNames {
    std::string statement;     // "INSERT", "UPDATE" or "DELETE"
    std::string database;
    std::string table;         // the table the statement wrote
    std::string otherTable;    // foreign key: the table on the constraint's other side
    std::string constraint;    // constraint or index name
    std::string column;
    bool parentSide = false;   // foreign key: the statement changed or removed a referenced row
    bool uniqueIndex = false;  // a unique index rather than a UNIQUE constraint
    long processId = 0;        // the server process of the connection (deadlock texts)
};

// What a driver reported about a failure.
struct DriverFailure {
    DatabaseType type;
    std::string message;        // the database's message
    std::string nativeError;    // see EProviderException::NativeError
    std::string sqlState;
    bool connecting = false;    // the failure happened while opening the connection
    bool timedOut = false;      // our own deadline ran out
    ConflictNames names = {};
};

// The failures whose SQL Server provider texts the platform's error mapping recognises.
enum class FailureKind { Other, PrimaryKey, UniqueKey, UniqueIndex, ForeignKey, NotNull, Deadlock, Timeout };

// The kind of a PostgreSQL or SQLite failure (by SQLSTATE or SQLite extended result code); Other for
// the remaining failures and for the other database types, whose texts stay their own.
FailureKind failureKind(const DriverFailure& failure);
// The text SQL Server's provider gives for a failure of that kind, with the names filled in
// ("Violation of PRIMARY KEY constraint 'PK_T'. Cannot insert duplicate key in object 'dbo.T'.");
// empty for Other.
std::string sqlServerText(FailureKind kind, const ConflictNames& names);

// The HRESULT a provider of that type gives for the failure.
std::int32_t hresultFor(const DriverFailure& failure);
[[noreturn]] void raise(const DriverFailure& failure);
// A failure of this layer itself (closed connection, bad argument), with the ADO error code given.
[[noreturn]] void raiseUsage(std::int32_t code, std::string_view message, std::string_view source = "ADODB.Connection");

} // namespace provider_errors

} // namespace kv
