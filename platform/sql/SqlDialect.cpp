#include "platform/sql/SqlDialect.h"

#include "platform/sql/AdaptedStatementCache.h"
#include "platform/sql/DialectAlternatives.h"
#include "platform/sql/DialectPass.h"

namespace kv::sql {

std::string AdaptStatement(std::string_view sql, SqlDialect dialect)
{
    if (dialect == SqlDialect::SqlServer) return std::string(sql);
    // Alternatives come before the cache: one registered later must win over a result kept earlier.
    if (auto alternative = DialectAlternatives::Find(sql))
        return dialect == SqlDialect::PostgreSql ? alternative->postgreSql : alternative->sqlite;
    AdaptedStatementCache& cache = AdaptedStatementCache::shared();
    if (auto adapted = cache.find(sql, dialect)) return std::move(*adapted);
    // A text the pass refuses throws here every time: only results are kept.
    std::string adapted = DialectPass(sql, dialect).Run();
    cache.store(sql, dialect, adapted);
    return adapted;
}

} // namespace kv::sql
