/*
 * Turns driver failures into ADO-style exceptions. hresultFor picks an HRESULT by trying the
 * time-out flag, then the SQLSTATE, then the SQLite or SQL Server native code, then an
 * authentication message while connecting. failureKind classifies constraint, deadlock and
 * time-out failures for PostgreSQL and SQLite, and sqlServerText renders those kinds in SQL
 * Server's wording. raise combines the two: a classified failure is reported with SQL Server text
 * and source, and anything else with the driver's message and its own type's source.
 */
#include "runtime/data/connection/ProviderError.h"

#include <array>
#include <charconv>
#include <utility>

namespace kv {

std::string_view providerSource(DatabaseType type) noexcept
{
    switch (type) {
    case DatabaseType::MSSQL: return "Microsoft OLE DB Provider for SQL Server";
    case DatabaseType::PGSQL: return "Kovex Provider for PostgreSQL";
    case DatabaseType::SQLITE: return "Kovex Provider for SQLite";
    case DatabaseType::ODBC: return "Kovex Provider for ODBC Drivers";
    }
    // Reached only for a value outside the four enumerators.
    return "";
}

namespace provider_errors {

namespace {

bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }
bool contains(std::string_view s, std::string_view part) { return s.find(part) != std::string_view::npos; }

// SQLSTATEs are shared by PostgreSQL and ODBC (ISO classes plus a few ODBC-only codes).
std::int32_t fromSqlState(std::string_view state)
{
    // Anything other than five characters, including an empty state, maps to 0, so callers fall
    // through to native codes.
    if (state.size() != 5)
        return 0;
    if (state == "57014" || state == "55P03" || state == "HYT00" || state == "HYT01")
        return DB_E_ABORTLIMITREACHED;
    if (startsWith(state, "23"))
        return DB_E_INTEGRITYVIOLATION;
    // Exact codes are tested before the class prefixes they share. 42S02 returns DB_E_NOTABLE
    // before the 42 prefix could claim it, and 22001 returns DB_E_DATAOVERFLOW before the 22
    // prefix.
    if (state == "42P01" || state == "42S02")
        return DB_E_NOTABLE;
    if (state == "42501")
        return DB_SEC_E_PERMISSIONDENIED;
    if (startsWith(state, "42") || state == "37000")
        return DB_E_ERRORSINCOMMAND;
    if (state == "22001" || state == "22003" || state == "22026")
        return DB_E_DATAOVERFLOW;
    if (startsWith(state, "22"))
        return DB_E_CANTCONVERTVALUE;
    if (startsWith(state, "28"))
        return DB_SEC_E_AUTH_FAILED;
    return 0;
}

// SQL Server's message numbers, for drivers that give no SQLSTATE.
std::int32_t fromSqlServerNumber(int number)
{
    static constexpr std::array<std::pair<int, std::int32_t>, 16> kNumbers{{
        {2627, DB_E_INTEGRITYVIOLATION}, {2601, DB_E_INTEGRITYVIOLATION}, {547, DB_E_INTEGRITYVIOLATION},
        {515, DB_E_INTEGRITYVIOLATION},  {102, DB_E_ERRORSINCOMMAND},     {156, DB_E_ERRORSINCOMMAND},
        {170, DB_E_ERRORSINCOMMAND},     {207, DB_E_ERRORSINCOMMAND},     {208, DB_E_NOTABLE},
        {18456, DB_SEC_E_AUTH_FAILED},   {8152, DB_E_DATAOVERFLOW},       {245, DB_E_CANTCONVERTVALUE},
        {8114, DB_E_CANTCONVERTVALUE},   {229, DB_SEC_E_PERMISSIONDENIED}, {230, DB_SEC_E_PERMISSIONDENIED},
        {1222, DB_E_ABORTLIMITREACHED},
    }};
    // A linear search of the table; an unlisted number gives 0.
    for (const auto& [n, hr] : kNumbers)
        if (n == number)
            return hr;
    return 0;
}

std::int32_t fromSqlite(int extendedCode, std::string_view message)
{
    // The low byte of an extended code is its primary code: 2067 & 0xFF is 19, so an extended
    // constraint code still maps to DB_E_INTEGRITYVIOLATION.
    switch (extendedCode & 0xFF) {
    case 19: return DB_E_INTEGRITYVIOLATION;                 // SQLITE_CONSTRAINT
    case 5: case 6: case 9: return DB_E_ABORTLIMITREACHED;   // BUSY, LOCKED, INTERRUPT
    case 18: return DB_E_DATAOVERFLOW;                       // TOOBIG
    case 20: return DB_E_CANTCONVERTVALUE;                   // MISMATCH
    case 23: return DB_SEC_E_PERMISSIONDENIED;               // AUTH
    case 1:                                                  // SQLITE_ERROR: the message tells
        // For the generic error code, only the message text tells the cases apart: a missing table
        // must be the prefix, while a command error may appear anywhere in the message.
        if (startsWith(message, "no such table"))
            return DB_E_NOTABLE;
        for (auto part : {"syntax error", "no such column", "no such function", "incomplete input",
                          "unrecognized token", "ambiguous column", "wrong number of arguments"})
            if (contains(message, part))
                return DB_E_ERRORSINCOMMAND;
        return 0;
    default: return 0;
    }
}

int toNumber(std::string_view text)
{
    int n = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    // Non-numeric or partly numeric text gives 0, which matches no table entry.
    return ec == std::errc() && ptr == text.data() + text.size() ? n : 0;
}

std::string lowerAscii(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// PostgreSQL names a duplicate by the index behind it; a primary key's index is "<table>_pkey"
// unless the schema names it, and this schema's names for primary keys start with "PK_".
bool isPrimaryKeyName(std::string_view name)
{
    // The name is lower-cased first, so PK_Orders and orders_PKEY both count.
    const std::string lower = lowerAscii(name);
    return lower.starts_with("pk_") || lower.ends_with("_pkey");
}

FailureKind postgresKind(const DriverFailure& f)
{
    const std::string_view state = f.sqlState;
    // A unique violation is a primary key when the constraint name looks like one. Otherwise it is
    // a unique index when names says so, and a unique key if not.
    if (state == "23505")
        return isPrimaryKeyName(f.names.constraint) ? FailureKind::PrimaryKey
               : f.names.uniqueIndex                ? FailureKind::UniqueIndex
                                                    : FailureKind::UniqueKey;
    if (state == "23503")
        return FailureKind::ForeignKey;
    if (state == "23502")
        return FailureKind::NotNull;
    if (state == "40P01")
        return FailureKind::Deadlock;
    if (state == "57014" || state == "55P03")   // statement time-out, lock time-out
        return FailureKind::Timeout;
    return FailureKind::Other;
}

FailureKind sqliteKind(const DriverFailure& f)
{
    // Exact extended codes are checked first, then the primary code: 517 & 0xFF is 5, which gives
    // Timeout.
    const int code = toNumber(f.nativeError);
    switch (code) {
    case 1555: case 2579: return FailureKind::PrimaryKey;                  // CONSTRAINT_PRIMARYKEY, _ROWID
    case 2067: return f.names.uniqueIndex ? FailureKind::UniqueIndex : FailureKind::UniqueKey;
    case 787: return FailureKind::ForeignKey;                              // CONSTRAINT_FOREIGNKEY
    case 1299: return FailureKind::NotNull;                                // CONSTRAINT_NOTNULL
    default: break;
    }
    switch (code & 0xFF) {
    case 5: case 6: case 9: return FailureKind::Timeout;                   // BUSY, LOCKED, INTERRUPT
    default: return FailureKind::Other;
    }
}

// Prefixes dbo.: Orders becomes dbo.Orders, and an empty table stays empty.
std::string object(std::string_view table) { return table.empty() ? std::string() : "dbo." + std::string(table); }

std::string orDefault(const std::string& name, std::string fallback) { return name.empty() ? fallback : name; }

} // namespace

FailureKind failureKind(const DriverFailure& f)
{
    // Failures while connecting and any time-out are classified before the per-type rules. SQL
    // Server and generic ODBC failures that get past these end as Other.
    if (f.connecting)
        return FailureKind::Other;
    if (f.timedOut)
        return FailureKind::Timeout;
    switch (f.type) {
    case DatabaseType::PGSQL: return postgresKind(f);
    case DatabaseType::SQLITE: return sqliteKind(f);
    case DatabaseType::MSSQL:
    case DatabaseType::ODBC: break;
    }
    return FailureKind::Other;
}

std::string sqlServerText(FailureKind kind, const ConflictNames& n)
{
    // Missing names fall back: the statement to INSERT, and the constraint to a PK_, UQ_ or FK_
    // name built from the tables.
    const std::string statement = orDefault(n.statement, "INSERT");
    switch (kind) {
    case FailureKind::Other: return {};
    case FailureKind::PrimaryKey:
        return "Violation of PRIMARY KEY constraint '" + orDefault(n.constraint, "PK_" + n.table) +
               "'. Cannot insert duplicate key in object '" + object(n.table) + "'.";
    case FailureKind::UniqueKey:
        return "Violation of UNIQUE KEY constraint '" + orDefault(n.constraint, "UQ_" + n.table) +
               "'. Cannot insert duplicate key in object '" + object(n.table) + "'.";
    case FailureKind::UniqueIndex:
        return "Cannot insert duplicate key row in object '" + object(n.table) + "' with unique index '" +
               n.constraint + "'.";
    case FailureKind::ForeignKey: {
        // parentSide swaps the two tables' roles. With table Orders, otherTable Customers and
        // parentSide false, the default name is FK_Orders_Customers and the reported table is
        // dbo.Customers.
        const std::string child = n.parentSide ? n.otherTable : n.table;
        const std::string parent = n.parentSide ? n.table : n.otherTable;
        return "The " + statement + " statement conflicted with the " + (n.parentSide ? "REFERENCE" : "FOREIGN KEY") +
               " constraint \"" + orDefault(n.constraint, "FK_" + child + (parent.empty() ? "" : "_" + parent)) +
               "\". The conflict occurred in database \"" + n.database + "\", table \"" + object(n.otherTable) +
               "\", column '" + n.column + "'.";
    }
    case FailureKind::NotNull:
        return "Cannot insert the value NULL into column '" + n.column + "', table '" + n.database + "." +
               object(n.table) + "'; column does not allow nulls. " + statement + " fails.";
    case FailureKind::Deadlock:
        return "Transaction (Process ID " + std::to_string(n.processId) +
               ") was deadlocked on lock resources with another process and has been chosen as the deadlock "
               "victim. Rerun the transaction.";
    case FailureKind::Timeout: return "Timeout expired";
    }
    return {};
}

std::int32_t hresultFor(const DriverFailure& f)
{
    // Precedence runs: time-out, SQLSTATE, the type's native code, then the connecting auth
    // message. A zero result at every step gives E_FAIL_GENERIC.
    if (f.timedOut)
        return DB_E_ABORTLIMITREACHED;
    std::int32_t hr = fromSqlState(f.sqlState);
    if (hr == 0 && f.type == DatabaseType::SQLITE)
        hr = fromSqlite(toNumber(f.nativeError), f.message);
    if (hr == 0 && f.type == DatabaseType::MSSQL)
        hr = fromSqlServerNumber(toNumber(f.nativeError));
    if (hr == 0 && f.connecting && contains(f.message, "authentication failed"))
        hr = DB_SEC_E_AUTH_FAILED;
    return hr != 0 ? hr : E_FAIL_GENERIC;
}

void raise(const DriverFailure& f)
{
    const FailureKind kind = failureKind(f);
    // A classified failure gets SQL Server wording and source whatever its actual type, and the
    // driver's message is passed along as well. An Other failure keeps its own message and source.
    if (kind != FailureKind::Other)
        throw EProviderException(sqlServerText(kind, f.names), hresultFor(f),
                                 std::string(providerSource(DatabaseType::MSSQL)), f.nativeError, f.sqlState, f.message);
    throw EProviderException(f.message, hresultFor(f), std::string(providerSource(f.type)), f.nativeError, f.sqlState);
}

void raiseUsage(std::int32_t code, std::string_view message, std::string_view source)
{
    // Usage errors skip classification and carry the caller's code and source unchanged.
    throw EOleException(std::string(message), code, std::string(source));
}

} // namespace provider_errors

} // namespace kv
