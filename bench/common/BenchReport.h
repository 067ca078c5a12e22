#pragma once
// What every bench main prints after its runs: each case's time, and its ratio to the baseline
// measured in the same run next to the aim. Google Benchmark mains hand their runs to a
// RatioReporter; mains that time whole rounds themselves (daemons, child processes, windows) use
// TimedMs and Median.

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace kv::bench {

// Prints the console report and keeps each benchmark's real time per iteration in nanoseconds,
// whatever unit the benchmark reports in: the median when its runs are repeated, the single run's
// otherwise. Benchmarks are named by function (and arguments, "BM_Load/2000").
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override;

    // Nanoseconds per iteration; 0 when the benchmark did not run (filtered out, skipped).
    double Nanos(const std::string& name) const;
    const std::map<std::string, double>& AllNanos() const { return nanos_; }

private:
    std::map<std::string, double> nanos_;
    std::map<std::string, bool> fromMedian_;
};

// Initialize, the runs the command line selects through `reporter`, Shutdown.
void RunBenchmarks(int& argc, char** argv, RatioReporter& reporter);

// "<what>: <time / baseline>x (aim: at most <aim>x)", two decimals (no aim part for an aim of 0);
// nothing when either time is missing, so a filtered run prints only what it measured.
void PrintRatio(std::ostream& out, const std::string& what, double time, double baseline, double aim);
// The same for two benchmarks the reporter kept.
void PrintRatio(std::ostream& out, const RatioReporter& reporter, const std::string& what, const std::string& name,
                const std::string& baseline, double aim);
// "<what>: <ms> ms (aim: under <aim> ms, met|missed)".
void PrintAim(std::ostream& out, const std::string& what, double ms, double aimMs);

// The median of a round's times (the upper one of an even count); 0 for none.
double Median(std::vector<double> values);

// Milliseconds that `work` took on the steady clock.
template <class Work>
double TimedMs(Work&& work)
{
    const auto started = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
}

} // namespace kv::bench
