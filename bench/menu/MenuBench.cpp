// Loading a 2,000-row module menu into the in-memory tree against reading the same recordset.

#include "bench/common/BenchReport.h"
#include "bench/common/MenuFixture.h"

#include <benchmark/benchmark.h>

#include <iostream>

namespace {

using namespace kv;
using namespace kv::launcher;

// The key the menu server maps to the fixture's recordset, and the one module LoadModuleMenu is
// asked for.
constexpr std::int32_t kModule = 10001;

// Built on the first call and shared by both benchmarks. The row count printed in main makes that
// first call before any timing.
const RecordsetRef& menu()
{
    static const RecordsetRef rs = bench::MakeMenuRecordset(bench::TwoThousandRows);
    return rs;
}

void BM_ReadRecordset(benchmark::State& state)
{
    Recordset& rs = *menu();
    // Every row's seven fields are read and folded into total, which DoNotOptimize keeps alive so
    // the reads are not dropped.
    for (auto _ : state) {
        std::size_t total = 0;
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
            total += static_cast<std::size_t>(rs.Value("NumeroAcceso").toInt32());
            total += static_cast<std::size_t>(rs.Value("Nivel").toInt32());
            for (const char* field : {"DescripcionMenu", "NombreExe", "ParametroExe", "DirectorioExe", "ArchivoAyuda"})
                total += rs.Value(field).toString().size();
        }
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_ReadRecordset)->Unit(benchmark::kMicrosecond);

void BM_LoadModuleMenu(benchmark::State& state)
{
    std::unique_ptr<TMenuAdapterTalvo> adapter;
    try {
        // A set-up failure skips only this benchmark, with its message.
        adapter = bench::SignedOnMenuAdapter(bench::MakeMenuServer({{kModule, "&Ventas", menu()}}));
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        return;
    }
    adapter->SetMenuTreeFactory([](const TModuleObject&) { return std::make_unique<TMenuTree>(); });
    // Called once before the loop so the module list exists before the timed loads.
    adapter->GetModules();
    for (auto _ : state) {
        adapter->LoadModuleMenu(kModule);
        benchmark::DoNotOptimize(adapter->GetModules().Objects(0).MenuTree->Count());
    }
    // After the loop the tree must hold one node per fixture row; otherwise the timing is
    // discarded as a failed load.
    if (adapter->GetModules().Objects(0).MenuTree->Count() != static_cast<std::size_t>(bench::TwoThousandRows.Rows()))
        state.SkipWithError("the menu did not load");
}
BENCHMARK(BM_LoadModuleMenu)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // A root of its own: the log settings and the list file never touch the machine's.
    bench::MenuInstallation installation;

    std::cout << "menu: " << menu()->RecordCount() << " rows\n";
    bench::RatioReporter reporter;
    // The reporter collects each benchmark's time so that PrintRatio can divide the load by the
    // plain read.
    bench::RunBenchmarks(argc, argv, reporter);
    bench::PrintRatio(std::cout, reporter, "LoadModuleMenu / reading the recordset", "BM_LoadModuleMenu",
                      "BM_ReadRecordset", 2);
    return 0;
}
