// The indicator page: RenderTemplate of 1,000 and 10,000 indicators with the viewer's built-in
// template, against writing a page of the same size by plain appends in the same run. The aim is
// under 100 ms for 10,000 rows, and ten times the rows costing about ten times the time.

#include "dashboard/template/IndicatorTemplate.h"
#include "dashboard/viewer/VisorPages.h"
#include "runtime/data/Recordset.h"

#include "bench/common/BenchReport.h"

#include <benchmark/benchmark.h>

#include <iostream>
#include <string>
#include <vector>

namespace {

// The fetch's 29 fields, with rows spread over panels of 20 indicators each.
kv::RecordsetRef indicators(int rows)
{
    auto rs = kv::Recordset::Create();
    // The nine text fields are appended first so that they take positions 0 to 8, the indexes the
    // row loop fills. OrdenIndicador then lands at 9, the next fifteen at 10 to 24 and the four
    // dates at 25 to 28, which makes 29 in all.
    const char* texts[] = {"NombreTablero", "NombrePanel", "Empresa", "Usuario", "GuidIndicador", "CodigoIndicador",
                           "NombreIndicador", "ResumenDefinicionIndicador", "Variacion"};
    for (const char* name : texts) rs->Fields().Append(name, kv::adVarChar, 255, kv::adFldUpdatable);
    rs->Fields().Append("OrdenIndicador", kv::adInteger, 0, kv::adFldUpdatable);
    const char* more[] = {"UsaValorMaximo", "UsaValorMedio", "UsaValorMinimo", "ResultadoTipo", "ResultadoFormato",
                          "ResultadoFunciono", "ResultadoValor", "ReferenciaValorMinimo", "ReferenciaValorMedio",
                          "ReferenciaValorMaximo", "ResultadoAntFunciono", "ResultadoAntValor",
                          "ReferenciaAntValorMinimo", "ReferenciaAntValorMedio", "ReferenciaAntValorMaximo"};
    for (const char* name : more) rs->Fields().Append(name, kv::adVarChar, 255, kv::adFldUpdatable);
    for (const char* name : {"InicioUltimaEjecucion", "FinUltimaEjecucion", "InicioUltimaEjecucionAnt", "FinUltimaEjecucionAnt"})
        rs->Fields().Append(name, kv::adDate, 0, kv::adFldUpdatable);
    rs->Open();
    for (int i = 0; i < rows; ++i) {
        // Every field starts as an empty string, so the positions never set below (4, 7, 10 to 12,
        // 17 to 24) stay empty in each row.
        std::vector<kv::Variant> values(29, kv::Variant(""));
        values[0] = kv::Variant("Comercial");
        // The division i / 20 puts rows 0 to 19 in "Panel 0" and rows 20 to 39 in "Panel 1", so
        // 10,000 rows give 500 panels.
        values[1] = kv::Variant("Panel " + std::to_string(i / 20));
        values[2] = kv::Variant("Distribuidora Pacífico S.A.");
        values[3] = kv::Variant("ana");
        values[5] = kv::Variant("IND-" + std::to_string(i));
        // The ampersand and angle brackets put characters that are markup in HTML into every
        // indicator name the page renders.
        values[6] = kv::Variant("Ventas del día & margen <" + std::to_string(i) + ">");
        // These fields cycle on i mod 4 and i mod 3. Row 12 gets "F", "CADENA", "C", "N" and
        // "cerrado sin diferencias", while row 1 gets "A", "NUMERO", "$ %.0n", "S" and
        // "1000.500000" from std::to_string.
        values[8] = kv::Variant(i % 4 == 0 ? "F" : "A");
        values[9] = kv::Variant(i);
        values[13] = kv::Variant(i % 3 == 0 ? "CADENA" : "NUMERO");
        values[14] = kv::Variant(i % 3 == 0 ? "C" : "$ %.0n");
        values[15] = kv::Variant(i % 4 == 0 ? "N" : "S");
        values[16] = kv::Variant(i % 3 == 0 ? "cerrado sin diferencias" : std::to_string(1000.5 * i));
        // All four date fields get the same day number plus i minutes (i / 1440 of a day), so
        // 10,000 rows span just under seven days.
        for (int d = 25; d < 29; ++d) values[std::size_t(d)] = kv::Variant::fromDate(46000.5 + i / 1440.0);
        rs->LoadRow(std::move(values));
    }
    return rs;
}

const kv::RecordsetRef& rowsOf(int count)
{
    // These function-local statics build each recordset once, on the first call, so building rows
    // is never inside a timed loop.
    static const kv::RecordsetRef small = indicators(1000);
    static const kv::RecordsetRef large = indicators(10000);
    // Any count other than 1000 gets the 10,000-row set.
    return count == 1000 ? small : large;
}

void BM_RenderTemplate(benchmark::State& state)
{
    const kv::RecordsetRef& rs = rowsOf(int(state.range(0)));
    for (auto _ : state) {
        std::string page = kv::dashboard::RenderTemplate(kv::dashboard::builtInTemplate(), *rs, kv::dashboard::kDefaultGroupField,
                                                         kv::dashboard::viewerGroupFieldList());
        benchmark::DoNotOptimize(page);
    }
}
BENCHMARK(BM_RenderTemplate)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The baseline: the 10,000-row page written again by one append per row, its bytes already known.
void BM_AppendPage(benchmark::State& state)
{
    // The page is rendered once, on the baseline's first run, and kept; that render is outside the
    // timed loop.
    static const std::string rendered = kv::dashboard::RenderTemplate(
        kv::dashboard::builtInTemplate(), *rowsOf(10000), kv::dashboard::kDefaultGroupField, kv::dashboard::viewerGroupFieldList());
    // Integer division gives the average bytes per row, and std::string::append clamps its count
    // at the end of the source, so the copy matches rendered exactly. For example, 1,234,567 bytes
    // give 123-byte chunks and 10,038 appends, the last one 16 bytes.
    const std::size_t row = rendered.size() / 10000;
    for (auto _ : state) {
        // The page starts empty with no reserve in each iteration, so the reallocations that grow
        // it are part of the measured time.
        std::string page;
        for (std::size_t at = 0; at < rendered.size(); at += row) page.append(rendered, at, row);
        benchmark::DoNotOptimize(page);
    }
}
BENCHMARK(BM_AppendPage)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    kv::bench::RatioReporter reporter;
    kv::bench::RunBenchmarks(argc, argv, reporter);
    const double small = reporter.Nanos("BM_RenderTemplate/1000");
    const double large = reporter.Nanos("BM_RenderTemplate/10000");
    // The reporter's time is in nanoseconds; dividing by 1e6 gives the milliseconds compared with
    // the 100 ms aim.
    kv::bench::PrintAim(std::cout, "RenderTemplate, 10,000 rows, built-in page", large / 1e6, 100);
    kv::bench::PrintRatio(std::cout, "10,000 rows against 1,000 (linear: about 10)", large, small, 12);
    kv::bench::PrintRatio(std::cout, reporter, "10,000 rows against appending the same page", "BM_RenderTemplate/10000",
                          "BM_AppendPage", 0);
    // The exit status is 0 whatever the printed aims and ratios show.
    return 0;
}
