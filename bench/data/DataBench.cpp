// The data layer on SQLite: 100,000 rows read through Command into a Recordset against the same query
// iterated with a bare QSqlQuery, and a SHAPE of 1,000 parents x 10 children against its two plain
// queries. Ratios at the end.

#include "platform/shape/ShapeExecutor.h"
#include "platform/sql/InstallDialect.h"
#include "runtime/data/connection/Command.h"
#include "runtime/data/connection/Connection.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <iomanip>
#include <iostream>
#include <map>
#include <string>

namespace {

// Both fills run this statement over all 100,000 rows and five fields, so their times compare the
// same work.
constexpr const char* kFill = "Select Id, Codigo, Nombre, Importe, Alta From Grande";
constexpr const char* kParents = "Select Id, Nombre From Padres";
constexpr const char* kChildren = "Select Id, Padre, Texto From Hijos";
// The SHAPE relates each Padres Id to Hijos.Padre and exposes the children as rsHijos; kParents
// and kChildren are its two halves run on their own.
constexpr const char* kShape = "SHAPE {Select Id, Nombre From Padres} APPEND ({Select Id, Padre, Texto From Hijos} "
                               "RELATE Id TO Padre) As rsHijos";

// main sets this path before anything calls connection(), which reads it only once, when its
// static is built.
std::filesystem::path& databaseFile()
{
    static std::filesystem::path file;
    return file;
}

kv::Connection& connection()
{
    // This single connection serves the whole run: createDatabase opens it, the Command and SHAPE
    // benchmarks reuse it, and main closes it before deleting the file.
    static kv::Connection c(kv::DatabaseType::SQLITE, "Data Source=" + databaseFile().string());
    return c;
}

void createDatabase()
{
    kv::Connection& c = connection();
    kv::sql::installDialect(c);
    c.Open();
    c.Execute("CREATE TABLE Grande (Id INTEGER, Codigo VARCHAR(20), Nombre VARCHAR(60), Importe DOUBLE, Alta INTEGER)");
    // The recursive CTE counts i from 1 to 100,000 and inserts one row per value, so Alta cycles
    // through 45000 to 48649.
    c.Execute("INSERT INTO Grande WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
              "SELECT i, 'C' || i, 'Cliente número ' || i || ' de Córdoba', i * 1.25, 45000 + i % 3650 FROM n");
    c.Execute("CREATE TABLE Padres (Id INTEGER, Nombre VARCHAR(30))");
    c.Execute("INSERT INTO Padres WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
              "SELECT i, 'Padre ' || i FROM n");
    c.Execute("CREATE TABLE Hijos (Id INTEGER, Padre INTEGER, Texto VARCHAR(30))");
    // Ids run from 0 to 9999 with Padre = i % 1000 + 1, so each of the 1000 parents gets exactly
    // 10 children; parent 1 gets Ids 0, 1000, 2000 and so on up to 9000.
    c.Execute("INSERT INTO Hijos WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 9999) "
              "SELECT i, i % 1000 + 1, 'Hijo ' || i FROM n");
}

void BM_BareQuery(benchmark::State& state)
{
    {
        // A named Qt connection stays apart from the default one. The inner scope destroys db and
        // every query before removeDatabase below, which Qt expects to find no handle still open.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "bench-bare");
        db.setDatabaseName(QString::fromStdString(databaseFile().string()));
        db.open();
        for (auto _ : state) {
            QSqlQuery query(db);
            // With forward-only set, Qt does not keep rows for scrolling back, so the bare loop
            // holds one row at a time.
            query.setForwardOnly(true);
            query.exec(kFill);
            std::int64_t rows = 0;
            while (query.next()) {
                // Reading all five columns makes the bare loop pay for value conversion, as
                // filling a recordset does.
                for (int i = 0; i < 5; ++i) benchmark::DoNotOptimize(query.value(i));
                ++rows;
            }
            if (rows != 100000) state.SkipWithError("wrong row count");
        }
    }
    QSqlDatabase::removeDatabase("bench-bare");   // the runner calls this more than once
}
BENCHMARK(BM_BareQuery)->Unit(benchmark::kMillisecond);

void BM_CommandFill(benchmark::State& state)
{
    for (auto _ : state) {
        // The Command is built inside the loop, so its construction counts in the fill time.
        kv::Command command(connection(), kFill);
        kv::RecordsetRef rs = command.Execute();
        if (rs->RecordCount() != 100000) state.SkipWithError("wrong row count");
    }
}
BENCHMARK(BM_CommandFill)->Unit(benchmark::kMillisecond);

void BM_TwoPlainQueries(benchmark::State& state)
{
    for (auto _ : state) {
        // Both commands are built and executed in every iteration; the summed counts (1000 +
        // 10,000) keep both results in use.
        kv::Command parents(connection(), kParents), children(connection(), kChildren);
        kv::RecordsetRef a = parents.Execute();
        kv::RecordsetRef b = children.Execute();
        benchmark::DoNotOptimize(a->RecordCount() + b->RecordCount());
    }
}
BENCHMARK(BM_TwoPlainQueries)->Unit(benchmark::kMillisecond);

void BM_Shape(benchmark::State& state)
{
    for (auto _ : state) {
        kv::RecordsetRef rs = kv::shape::ExecuteShape(connection(), kShape);
        // The shaped result's top level holds only the parents, so the expected count is 1000.
        if (rs->RecordCount() != 1000) state.SkipWithError("wrong parent count");
    }
}
BENCHMARK(BM_Shape)->Unit(benchmark::kMillisecond);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // Plain iterations and the median aggregate are kept, and a later entry for the same
            // function name replaces an earlier one. When repetitions add a median after the
            // iterations, the median is what stays.
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            // GetAdjustedRealTime is in the benchmark's own unit, milliseconds for every benchmark
            // here.
            if (run.run_type == Run::RT_Iteration || median) millis[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
    }
    std::map<std::string, double> millis;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // mkdtemp rewrites the XXXXXX in place, so folder then holds the path of the directory it
    // made.
    char folder[] = "/tmp/kv-bench-data-XXXXXX";
    if (!mkdtemp(folder)) return 1;
    databaseFile() = std::filesystem::path(folder) / "bench.db";
    // The tables are built before benchmark::Initialize, outside every timed loop.
    createDatabase();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // The connection is closed before remove_all deletes the database file under it.
    connection().Close();
    std::filesystem::remove_all(folder);

    // std::map::operator[] inserts 0 for a name that never reported, for example one left out by a
    // filter, which makes that ratio 0, infinite or undefined.
    auto ratio = [&](const char* a, const char* b) { return reporter.millis[a] / reporter.millis[b]; };
    std::cout << std::fixed << std::setprecision(2)
              << "fill 100,000 rows through Command: " << ratio("BM_CommandFill", "BM_BareQuery") << "x bare QSqlQuery (aim 1.5x)\n"
              << "SHAPE 1,000 x 10:                  " << ratio("BM_Shape", "BM_TwoPlainQueries") << "x its two plain queries (aim 1.3x)\n";
    return 0;
}
