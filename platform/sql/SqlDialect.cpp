#include "platform/sql/SqlDialect.h"

#include "platform/sql/DialectAlternatives.h"
#include "platform/sql/DialectPass.h"

namespace kv::sql {

std::string AdaptStatement(std::string_view sql, SqlDialect dialect)
{
    if (dialect == SqlDialect::SqlServer) return std::string(sql);
    if (auto alternative = DialectAlternatives::Find(sql))
        return dialect == SqlDialect::PostgreSql ? alternative->postgreSql : alternative->sqlite;
    return DialectPass(sql, dialect).Run();
}

} // namespace kv::sql
