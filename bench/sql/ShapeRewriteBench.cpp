// FixShape on a 10 KB SHAPE command against scanning the same text.

#include "platform/sql/TFixAdoShape.h"
#include "platform/sql/TScannerSQL.h"

#include <benchmark/benchmark.h>

#include <iostream>
#include <map>
#include <string>

namespace {

// A parent select with a long column list and condition, and children of the same size related
// to it, until the text reaches about 10 KB.
std::string shapeCommand()
{
    // Twelve columns, "c.Campo0" through "c.Campo11", with a comma before each one except the
    // first.
    std::string columns;
    for (int i = 0; i < 12; ++i) columns += (i ? ", c." : "c.") + std::string("Campo") + std::to_string(i);
    // The condition mixes single-quoted literals with a double-quoted one containing an
    // apostrophe, so the text holds both kinds of quoted literal.
    std::string text = "SHAPE {SELECT TOP 500 c.Id, " + columns +
                       " FROM Clientes c WHERE c.Activo = 1 AND c.Zona IN ('N', 'S', \"O'E\") "
                       "AND c.Alta >= '2020-01-01' ORDER BY c.Nombre} APPEND ";
    // Children are added until the text reaches 10,240 bytes. The result can therefore overshoot
    // by up to one child.
    for (int child = 0; text.size() < 10 * 1024; ++child) {
        // The separator goes only between children, never before the first.
        if (child) text += ",\r\n\t";
        text += "({SELECT p.Id, p.Cliente, p.Fecha, p.Importe, p.Estado, p.Serie, p.Numero FROM Pedidos" +
                std::to_string(child) + " p WHERE p.Anulado = 0 AND p.Importe > 12.5 ORDER BY p.Fecha} AS Hijo" +
                std::to_string(child) + " RELATE c.Id TO p.Cliente)";
    }
    return text;
}

// The command is built once and reused, so generating it is never timed and both benchmarks see
// identical text.
const std::string& command()
{
    static const std::string text = shapeCommand();
    return text;
}

void BM_ScanOnly(benchmark::State& state)
{
    for (auto _ : state) {
        // A fresh scanner each iteration, so construction is timed along with the scan.
        kv::sql::TScannerSQL scanner(command());
        scanner.Scan();
        benchmark::DoNotOptimize(scanner.Count());
    }
    // Reports throughput against the input size for both benchmarks, so their rates compare
    // directly.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * command().size()));
}
BENCHMARK(BM_ScanOnly);

void BM_FixShape(benchmark::State& state)
{
    for (auto _ : state) {
        std::string rewritten = kv::sql::TFixAdoShape::FixShape(command());
        benchmark::DoNotOptimize(rewritten.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * command().size()));
}
BENCHMARK(BM_FixShape);

// Prints the console report and remembers each benchmark's time per command for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Only plain iteration runs are kept, keyed by benchmark name; aggregate rows are ignored.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration) nanosPerCommand[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    std::map<std::string, double> nanosPerCommand;
};

} // namespace

int main(int argc, char** argv)
{
    // One rewrite before any timing. An empty result ends the program with status 1 rather than
    // timing a command that does not rewrite.
    const std::string rewritten = kv::sql::TFixAdoShape::FixShape(command());
    if (rewritten.empty()) {
        std::cerr << "the benchmark command does not rewrite\n";
        return 1;
    }
    std::cout << "command: " << command().size() << " bytes, rewritten: " << rewritten.size() << " bytes\n";
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    auto fix = reporter.nanosPerCommand.find("BM_FixShape");
    auto scan = reporter.nanosPerCommand.find("BM_ScanOnly");
    // The ratio is printed only when both benchmarks ran (a filter may exclude one) and the scan
    // time is positive.
    if (fix != reporter.nanosPerCommand.end() && scan != reporter.nanosPerCommand.end() && scan->second > 0)
        std::cout << "FixShape / scan: " << fix->second / scan->second << "x\n";
    return 0;
}
