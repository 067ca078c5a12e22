/*
 * Adds database-dialect support for the status queries. It registers per-database replacements for
 * a function lookup and for the status function calls, works out the database kind from a
 * connection string, and opens read connections with the dialect installed.
 * RegisterStatusAlternatives runs the registration once per process, however many callers there
 * are. The other functions are independent helpers, and each text literal in the generated SQL
 * goes through SqlQuoted.
 */
#include "server/dbstatus/DBStatusDialect.h"

#include "platform/sql/DialectAlternatives.h"
#include "platform/sql/InstallDialect.h"
#include "runtime/data/ConnectionString.h"
#include "runtime/text/Text.h"
#include "server/dbstatus/DBStatusTexts.h"

#include <mutex>

namespace kv::dbstatus {

namespace {

void RegisterAll()
{
    using sql::DialectAlternative;
    using sql::DialectAlternatives;
    // The key is the lookup statement for the data-provider function. The PostgreSQL text looks
    // for a function with the lowercased name in schema dbo, and the SQLite text looks for a view
    // with that name, ignoring case.
    DialectAlternatives::Register(
        std::string(kSqlFindFunction) + SqlQuoted(kFnDataProvider),
        DialectAlternative{
            "SELECT p.proname AS name FROM pg_catalog.pg_proc p JOIN pg_catalog.pg_namespace n "
            "ON n.oid = p.pronamespace WHERE n.nspname = 'dbo' AND p.proname = " +
                SqlQuoted(text::asciiLower(kFnDataProvider)),
            "SELECT name FROM sqlite_master WHERE type = 'view' AND name = " + SqlQuoted(kFnDataProvider) +
                " COLLATE NOCASE"});
    for (std::string_view function : kStatusFunctions) {
        const std::string call = CallStatement(function);
        // Each status call keeps its own call text for one dialect and becomes a select from the
        // view of the same name for the other.
        DialectAlternatives::Register(call, DialectAlternative{call, "SELECT * FROM " + std::string(function)});
    }
    // Both use-master statements are registered with a default-constructed alternative.
    for (std::string_view useMaster : {kSqlUseMasterAfterOption, kSqlUseMasterAfterCheck})
        DialectAlternatives::Register(std::string(useMaster), DialectAlternative{});
}

} // namespace

void RegisterStatusAlternatives()
{
    static std::once_flag once;
    // call_once makes concurrent first callers wait for a single registration, so no key is
    // registered twice.
    std::call_once(once, RegisterAll);
}

DatabaseType DatabaseTypeOfConnectionString(std::string_view connectionString)
{
    const ConnectionString settings = ConnectionString::parse(connectionString);
    std::string provider = text::trim(settings.valueOr({"Provider"}, ""));
    // A data-shape provider wraps another one, so the real provider is read from "Data Provider".
    // For example, "Provider=MSDataShape;Data Provider=SQLite" gives SQLITE.
    if (text::asciiLower(provider).starts_with("msdatashape"))
        provider = text::trim(settings.valueOr({"Data Provider"}, ""));
    if (text::asciiEqualsIgnoreCase(provider, "PGSQL")) return DatabaseType::PGSQL;
    if (text::asciiEqualsIgnoreCase(provider, "SQLITE")) return DatabaseType::SQLITE;
    if (text::asciiLower(provider).starts_with("msdasql")) return DatabaseType::ODBC;
    // Anything else, including no provider at all, is taken as MSSQL.
    return DatabaseType::MSSQL;
}

std::unique_ptr<Connection> CompanyReadConnection(const std::string& connectionString)
{
    const DatabaseType type = DatabaseTypeOfConnectionString(connectionString);
    // The last "Mode" wins, whatever the string said before.
    auto connection = std::make_unique<Connection>(
        type, type == DatabaseType::SQLITE ? connectionString + ";Mode=Read;" : connectionString);
    sql::installDialect(*connection);
    return connection;
}

std::string CallStatement(std::string_view functionName)
{
    // The name is inserted as it is, without quoting.
    return std::string(kSqlCallPrefix) + std::string(functionName) + std::string(kSqlCallSuffix);
}

std::string SqlQuoted(std::string_view text)
{
    std::string quoted = "'";
    // Each single quote is doubled, so it's becomes 'it''s', and empty text gives ''.
    for (char c : text) {
        quoted += c;
        if (c == '\'') quoted += '\'';
    }
    quoted += '\'';
    return quoted;
}

} // namespace kv::dbstatus
