/*
 * Runs the same schema, rows and queries on a SQLite file and a PostgreSQL database and requires
 * the field definitions and values of both results to match column by column. Rows go in through ?
 * parameters, each query runs through a Command on each connection, and the two recordsets are
 * then walked together row by row. The test is skipped when the shared PostgreSQL cluster is not
 * available.
 */
#include "runtime/data/connection/Command.h"
#include "runtime/data/connection/Connection.h"
#include "runtime/data/connection/testing/PgTestCluster.h"
#include "runtime/data/connection/testing/TempFolder.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

// The same schema, rows and statements give the same recordsets on SQLite and PostgreSQL: names,
// types, sizes, precision, scale and values.
TEST(SameResult, SqliteAndPostgresAgree)
{
    auto* cluster = testing::PgTestCluster::shared();
    if (!cluster)
        GTEST_SKIP() << testing::PgTestCluster::skipReason();
    testing::TempFolder folder;
    Connection lite(DatabaseType::SQLITE, "Data Source=" + (folder / "same.db").string());
    Connection pg(DatabaseType::PGSQL, cluster->connectionString(cluster->createDatabase()));
    // The rows hold decimals with a negative and a scaled value, a date-time, a date with no time,
    // nulls in each nullable column and a non-ASCII name.
    const std::vector<std::vector<Variant>> rows{
        {1, "Ana", Decimal::tryParse("10.25").value(), Variant::fromDate(EncodeDateTime(2023, 1, 2, 3, 4, 5, 0)), true},
        {2, "Bea", Variant::null(), Variant::null(), false},
        {3, "Ñoño", Decimal::tryParse("-0.5").value(), Variant::fromDate(EncodeDate(1999, 12, 31)), Variant::null()},
    };
    // Both connections get the same table and the same rows in the same order.
    for (Connection* c : {&lite, &pg}) {
        c->Open();
        c->Execute("CREATE TABLE Socios (Id INTEGER NOT NULL, Nombre VARCHAR(30), Cuota DECIMAL(12,2), "
                   "Alta TIMESTAMP, Activo BOOLEAN)");
        for (const auto& row : rows)
            c->Execute("INSERT INTO Socios VALUES (?, ?, ?, ?, ?)", row);
    }
    struct Statement {
        const char* sql;
        std::vector<Variant> parameters;
    };
    for (const auto& s : std::vector<Statement>{
             {"SELECT Id, Nombre, Cuota, Alta, Activo FROM Socios ORDER BY Id", {}},
             {"SELECT Nombre AS NomSocio, Cuota FROM Socios WHERE Id > ? AND Nombre <> ? ORDER BY Id", {1, "x"}},
             {"SELECT Id FROM Socios WHERE Alta < ? ORDER BY Id", {Variant::fromDate(EncodeDate(2000, 1, 1))}},
             {"SELECT Id, Nombre FROM Socios WHERE 1 = 0", {}},
         }) {
        Command a(lite, s.sql), b(pg, s.sql);
        a.Parameters() = s.parameters;
        b.Parameters() = s.parameters;
        RecordsetRef x = a.Execute(), y = b.Execute();
        ASSERT_EQ(x->Fields().Count(), y->Fields().Count()) << s.sql;
        for (int i = 0; i < x->Fields().Count(); ++i) {
            const FieldDef& fx = x->Fields()[i].Definition();
            const FieldDef& fy = y->Fields()[i].Definition();
            EXPECT_EQ(fx.name, fy.name) << s.sql;
            // Type, size, precision and scale must agree, so both providers map DECIMAL(12,2),
            // TIMESTAMP and BOOLEAN to the same definitions.
            EXPECT_EQ(fx.type, fy.type) << s.sql << " " << fx.name;
            EXPECT_EQ(fx.definedSize, fy.definedSize) << s.sql << " " << fx.name;
            EXPECT_EQ(fx.precision, fy.precision) << s.sql << " " << fx.name;
            EXPECT_EQ(fx.numericScale, fy.numericScale) << s.sql << " " << fx.name;
        }
        ASSERT_EQ(x->RecordCount(), y->RecordCount()) << s.sql;
        // The loop tests only x's Eof; the equal RecordCount asserted above keeps y in step.
        for (; !x->Eof(); x->MoveNext(), y->MoveNext())
            for (int i = 0; i < x->Fields().Count(); ++i) {
                EXPECT_EQ(x->Value(i), y->Value(i)) << s.sql << " " << x->Fields()[i].Name();
                // The Variant type is compared as well as the value, so an equal value of another
                // type still fails.
                EXPECT_EQ(x->Value(i).type(), y->Value(i).type()) << s.sql << " " << x->Fields()[i].Name();
            }
    }
}

} // namespace
} // namespace kv
