// Start-up's translation of the component texts: the eleven translators' Translate(0) over the
// process's resource strings, against the least any translation costs, copying the same texts into
// strings that already exist (a lock and a lookup per text cost about a dozen copies: aim 20x). The
// summary gives the ratio and the time against its aim (1 ms).

#include "uikit/translate/components/ComponentTextTables.h"
#include "uikit/translate/components/ComponentTranslators.h"

#include "bench/common/BenchReport.h"

#include <benchmark/benchmark.h>

#include <iostream>
#include <string>
#include <vector>

namespace {

void BM_CopyTexts(benchmark::State& state)
{
    std::vector<std::string> copies;
    for (const kv::ComponentTextTable& table : kv::componentTextTables())
        for (const kv::ComponentText& text : table.texts) copies.emplace_back(text.english);
    for (auto _ : state) {
        std::size_t i = 0;
        for (const kv::ComponentTextTable& table : kv::componentTextTables())
            for (const kv::ComponentText& text : table.texts) copies[i++].assign(text.spanish);
        benchmark::DoNotOptimize(copies.data());
    }
}
BENCHMARK(BM_CopyTexts)->Unit(benchmark::kMicrosecond);

void BM_TranslateComponentTexts(benchmark::State& state)
{
    kv::translateComponentTexts();   // the registry is made on first use, outside the timing
    for (auto _ : state) {
        // Back to English first (not timed), so each round writes every text as start-up does.
        state.PauseTiming();
        for (const kv::TBaseTranslator* translator : kv::componentTranslators()) translator->Translate(1);
        state.ResumeTiming();
        kv::translateComponentTexts();
    }
}
BENCHMARK(BM_TranslateComponentTexts)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    kv::bench::RatioReporter reporter;
    kv::bench::RunBenchmarks(argc, argv, reporter);

    kv::bench::PrintRatio(std::cout, reporter, "eleven Translate(0) / copying the texts", "BM_TranslateComponentTexts",
                          "BM_CopyTexts", 20);
    const double nanos = reporter.Nanos("BM_TranslateComponentTexts");
    if (nanos > 0) kv::bench::PrintAim(std::cout, "eleven Translate(0)", nanos / 1e6, 1.0);
    return 0;
}
