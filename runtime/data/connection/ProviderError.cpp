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
    return "";
}

namespace provider_errors {

namespace {

bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }
bool contains(std::string_view s, std::string_view part) { return s.find(part) != std::string_view::npos; }

// SQLSTATEs are shared by PostgreSQL and ODBC (ISO classes plus a few ODBC-only codes).
std::int32_t fromSqlState(std::string_view state)
{
    if (state.size() != 5)
        return 0;
    if (state == "57014" || state == "HYT00" || state == "HYT01")
        return DB_E_ABORTLIMITREACHED;
    if (startsWith(state, "23"))
        return DB_E_INTEGRITYVIOLATION;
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
    for (const auto& [n, hr] : kNumbers)
        if (n == number)
            return hr;
    return 0;
}

std::int32_t fromSqlite(int extendedCode, std::string_view message)
{
    switch (extendedCode & 0xFF) {
    case 19: return DB_E_INTEGRITYVIOLATION;                 // SQLITE_CONSTRAINT
    case 5: case 6: case 9: return DB_E_ABORTLIMITREACHED;   // BUSY, LOCKED, INTERRUPT
    case 18: return DB_E_DATAOVERFLOW;                       // TOOBIG
    case 20: return DB_E_CANTCONVERTVALUE;                   // MISMATCH
    case 23: return DB_SEC_E_PERMISSIONDENIED;               // AUTH
    case 1:                                                  // SQLITE_ERROR: the message tells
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
    return ec == std::errc() && ptr == text.data() + text.size() ? n : 0;
}

} // namespace

std::int32_t hresultFor(const DriverFailure& f)
{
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
    throw EProviderException(f.message, hresultFor(f), std::string(providerSource(f.type)), f.nativeError, f.sqlState);
}

void raiseUsage(std::int32_t code, std::string_view message, std::string_view source)
{
    throw EOleException(std::string(message), code, std::string(source));
}

} // namespace provider_errors

} // namespace kv
