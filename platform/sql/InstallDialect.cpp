#include "platform/sql/InstallDialect.h"

namespace kv::sql {

namespace {
constexpr std::string_view kNothingToRun = "SELECT NULL WHERE 1 = 0";
}

SqlDialect DialectOf(DatabaseType type) noexcept
{
    switch (type) {
    case DatabaseType::PGSQL:
        return SqlDialect::PostgreSql;
    case DatabaseType::SQLITE:
        return SqlDialect::Sqlite;
    case DatabaseType::MSSQL:
    case DatabaseType::ODBC:
        break;
    }
    return SqlDialect::SqlServer;
}

void installDialect(Connection& connection)
{
    connection.setStatementRewriter([](std::string_view sql, DatabaseType type) {
        std::string adapted = AdaptStatement(sql, DialectOf(type));
        // A setting the database does not have still runs as a statement, one that does nothing
        // (drivers refuse an empty text).
        if (adapted.empty() && !sql.empty()) return std::string(kNothingToRun);
        return adapted;
    });
}

} // namespace kv::sql
