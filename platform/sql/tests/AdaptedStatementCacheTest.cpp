#include "platform/sql/AdaptedStatementCache.h"
#include "platform/sql/DialectAlternatives.h"
#include "platform/sql/DialectPass.h"
#include "platform/sql/SqlDialect.h"
#include "runtime/core/testing/TestThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace kv::sql {
namespace {

// Texts that differ only in a literal, a placeholder's place or a blank, and texts whose result
// differs between the dialects: a cache keyed loosely would hand one the other's result.
const std::vector<std::string> kStatements = {
    "Set DateFormat dmy",
    "Set LOCK_TIMEOUT 30000",
    "Set LOCK_TIMEOUT 30001",
    "select GETDATE() as Hoy",
    "select [Nombre], [Order] from [Tabla] where a = ?",
    "select [Nombre], [Order] from [Tabla] where a = ? ",
    "Select Top 1 * From Atributo Where DescripcionAtributo = 'Acceso'",
    "Select Top 1 * From Atributo Where DescripcionAtributo = 'Acceso '",
    "Select Top 2 * From Atributo Where DescripcionAtributo = N'Ñandú' and b = ?",
    "select a + ' ' + b from t where c = ? and d = 'it''s ?'",
    "select do.Dominio from dominio do where DO.x = 1",
    "(select a from x) union all (select top 1 b from y order by b)",
    "",
};

const SqlDialect kDialects[] = {SqlDialect::PostgreSql, SqlDialect::Sqlite};

TEST(AdaptedStatementCache, RepeatedAdaptationGivesThePassResult)
{
    for (int round = 0; round < 2; ++round)
        for (SqlDialect dialect : kDialects)
            for (const std::string& sql : kStatements)
                EXPECT_EQ(AdaptStatement(sql, dialect), DialectPass(sql, dialect).Run())
                    << "round " << round << ", dialect " << static_cast<int>(dialect) << ": " << sql;
}

TEST(AdaptedStatementCache, RefusedTextIsRefusedEveryTime)
{
    for (int round = 0; round < 2; ++round)
        EXPECT_THROW(AdaptStatement("select top 10 percent a from cached_refusal", SqlDialect::Sqlite), ESqlDialectError);
}

// An alternative registered after the text was adapted once replaces the pass's result.
TEST(AdaptedStatementCache, AlternativeRegisteredLaterWins)
{
    const std::string sql = "select ISNULL(a, 0) from alternative_after_cache";
    EXPECT_EQ(AdaptStatement(sql, SqlDialect::Sqlite), "select COALESCE(a, 0) from alternative_after_cache");
    DialectAlternatives::Register(sql, {"select 1 -- pg", "select 2 -- lite"});
    EXPECT_EQ(AdaptStatement(sql, SqlDialect::Sqlite), "select 2 -- lite");
    EXPECT_EQ(AdaptStatement(sql, SqlDialect::PostgreSql), "select 1 -- pg");
}

// The least recently used entry goes first, whichever bound is passed; a text over the longest
// kept is never stored.
TEST(AdaptedStatementCache, StaysWithinItsBounds)
{
    AdaptedStatementCache cache({.entries = 3, .bytes = 40, .longestText = 10});
    cache.store("s1", SqlDialect::Sqlite, "r1");
    cache.store("s2", SqlDialect::Sqlite, "r2");
    cache.store("s3", SqlDialect::Sqlite, "r3");
    ASSERT_EQ(cache.find("s1", SqlDialect::Sqlite), "r1");   // s1 is now the most recent
    cache.store("s4", SqlDialect::Sqlite, "r4");
    EXPECT_EQ(cache.size(), 3u);
    EXPECT_EQ(cache.find("s2", SqlDialect::Sqlite), std::nullopt);
    EXPECT_EQ(cache.find("s1", SqlDialect::Sqlite), "r1");
    EXPECT_EQ(cache.find("s1", SqlDialect::PostgreSql), std::nullopt);

    // 20 bytes each: for the second, the byte bound makes room where the count bound would not.
    cache.store("0123456789", SqlDialect::Sqlite, "0123456789");
    cache.store("abcdefghij", SqlDialect::Sqlite, "abcdefghij");
    EXPECT_LE(cache.bytes(), 40u);
    EXPECT_EQ(cache.size(), 2u);
    EXPECT_EQ(cache.find("abcdefghij", SqlDialect::Sqlite), "abcdefghij");

    cache.store("0123456789+", SqlDialect::Sqlite, "x");
    cache.store("y", SqlDialect::Sqlite, "0123456789+");
    EXPECT_EQ(cache.find("0123456789+", SqlDialect::Sqlite), std::nullopt);
    EXPECT_EQ(cache.find("y", SqlDialect::Sqlite), std::nullopt);
    EXPECT_LE(cache.size(), 3u);
}

// Threads adapting and evicting at once: every result found is the one stored for that text.
TEST(AdaptedStatementCache, SharedBetweenThreads)
{
    AdaptedStatementCache small({.entries = 4, .bytes = 1 << 20, .longestText = 1 << 10});
    std::vector<std::string> expected[2];
    for (int d = 0; d < 2; ++d)
        for (const std::string& sql : kStatements) expected[d].push_back(DialectPass(sql, kDialects[d]).Run());

    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.push_back(TestThread([&, t] {
            for (int i = 0; i < 400; ++i) {
                const int d = (i + t) % 2;
                const std::size_t k = static_cast<std::size_t>(i * 7 + t) % kStatements.size();
                const std::string& sql = kStatements[k];
                if (auto found = small.find(sql, kDialects[d])) {
                    if (*found != expected[d][k]) ++wrong;
                } else {
                    small.store(sql, kDialects[d], DialectPass(sql, kDialects[d]).Run());
                }
                if (AdaptStatement(sql, kDialects[d]) != expected[d][k]) ++wrong;
            }
        }));
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_LE(small.size(), 4u);
}

} // namespace
} // namespace kv::sql
