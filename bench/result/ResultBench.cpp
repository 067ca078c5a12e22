// Result transport: a TVarResult to its VResult and back, with 0 and with 10 stacked errors, against
// a plain copy of the same variant array (the least any transport of that array costs).

#include "platform/result/TVarResult.h"

#include <benchmark/benchmark.h>

#include <iostream>
#include <map>

namespace {

// Each stacked item gets code 150+i, field name Campo<i> and bookmark i+1. With stacked = 10, the
// codes run from 150 to 159.
kv::TVarResult sampleResult(int stacked)
{
    kv::TVarResult r(16, "TalvoData", "ValidateClientDescriptor", 1014, "",
                     "La sesión no está registrada en el servidor. Inicie sesión nuevamente.",
                     "Session no registrada en el sistema", "", 0, 0, 'L');
    for (int i = 0; i < stacked; ++i) {
        auto item = std::make_shared<kv::TErrorItem>();
        item->ErrorCode = 150 + i;
        item->FieldName = "Campo" + std::to_string(i);
        item->Message = "Ya existe un registro con la misma clave.";
        item->MasterBookMark = kv::Variant(double(i + 1));
        r.AddStackError(item);
    }
    return r;
}

void BM_ToVResult(benchmark::State& state)
{
    // The result is built once, outside the loop, so only ToVResult is timed, with 0 or 10 stacked
    // errors as the argument.
    const kv::TVarResult r = sampleResult(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        kv::Variant v = r.ToVResult();
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_ToVResult)->Arg(0)->Arg(10);

void BM_VResultToVarResult(benchmark::State& state)
{
    // The variant is produced once, so the loop times only its parse back into a TVarResult.
    const kv::Variant v = sampleResult(static_cast<int>(state.range(0))).ToVResult();
    for (auto _ : state) {
        auto r = kv::TVarResult::VResultToVarResult(v);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_VResultToVarResult)->Arg(0)->Arg(10);

void BM_CopyVResult(benchmark::State& state)
{
    const kv::Variant v = sampleResult(static_cast<int>(state.range(0))).ToVResult();
    for (auto _ : state) {
        // A plain copy of the same variant is the floor that the two conversions are divided by.
        kv::Variant copy = v;
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_CopyVResult)->Arg(0)->Arg(10);

// Prints the console report and remembers each benchmark's time for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        // Only iteration runs are kept, not aggregate rows. They are keyed by full name, such as
        // "BM_CopyVResult/10", which main looks up.
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration) nanos[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    std::map<std::string, double> nanos;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    for (const char* stacked : {"0", "10"}) {
        auto copy = reporter.nanos.find(std::string("BM_CopyVResult/") + stacked);
        // A missing or zero copy time skips that argument, so no ratio divides by zero.
        if (copy == reporter.nanos.end() || copy->second <= 0) continue;
        for (const char* name : {"BM_ToVResult/", "BM_VResultToVarResult/"}) {
            auto it = reporter.nanos.find(name + std::string(stacked));
            if (it != reporter.nanos.end())
                std::cout << name << stacked << " / copy of the array: " << it->second / copy->second << "x\n";
        }
    }
    return 0;
}
