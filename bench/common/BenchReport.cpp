/*
 * Turns Google Benchmark's runs into one nanosecond time per named case, then prints ratio and aim
 * lines from those times. ReportRuns prints the console report first. It then fills nanos_ through
 * NameOf and NanosOf, marking in fromMedian_ each name whose median has arrived. Nanos reads the
 * map back for PrintRatio. Both printers use fixed precision only for their own number and then
 * restore the stream's format.
 */
#include "bench/common/BenchReport.h"

#include <algorithm>
#include <iomanip>
#include <sstream>

namespace kv::bench {
namespace {

std::string NameOf(const benchmark::BenchmarkReporter::Run& run)
{
    return run.run_name.args.empty() ? run.run_name.function_name
                                     : run.run_name.function_name + "/" + run.run_name.args;
}

// Each unit's count per second, so that a case in microseconds and its baseline in milliseconds
// still divide correctly.
double NanosOf(const benchmark::BenchmarkReporter::Run& run)
{
    // Example: 2e-6 s reported in microseconds reads back as 2; divided by 1e6 that is 2e-6 s, and
    // times 1e9 it is 2000 ns.
    return run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e9;
}

// An aim as written in the bench ("2", "1.5", "150"), whatever the stream's own format.
std::string Plain(double value)
{
    std::ostringstream text;
    text << value;
    return text.str();
}

} // namespace

void RatioReporter::ReportRuns(const std::vector<Run>& runs)
{
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        // Failed runs keep no time, so their Nanos stays 0 and the ratio and aim lines that need
        // them print nothing.
        if (run.error_occurred) continue;
        const std::string name = NameOf(run);
        const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
        // A repetition's own time never replaces its median, whichever the library reports first.
        if (median) {
            nanos_[name] = NanosOf(run);
            fromMedian_[name] = true;
        } else if (run.run_type == Run::RT_Iteration && !fromMedian_[name]) {
            nanos_[name] = NanosOf(run);
        }
    }
}

double RatioReporter::Nanos(const std::string& name) const
{
    const auto found = nanos_.find(name);
    return found == nanos_.end() ? 0.0 : found->second;
}

void RunBenchmarks(int& argc, char** argv, RatioReporter& reporter)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}

void PrintRatio(std::ostream& out, const std::string& what, double time, double baseline, double aim)
{
    if (time <= 0 || baseline <= 0) return;
    const auto flags = out.flags();
    const auto precision = out.precision();
    out << std::fixed << std::setprecision(2) << what << ": " << time / baseline;
    // Restored right after the ratio so the caller's stream keeps its own format; the aim comes
    // from Plain, so 3 over 2 prints "1.50x (aim: at most 2x)".
    out.flags(flags);
    out.precision(precision);
    out << "x";
    if (aim > 0) out << " (aim: at most " << Plain(aim) << "x)";
    out << "\n";
}

void PrintRatio(std::ostream& out, const RatioReporter& reporter, const std::string& what, const std::string& name,
                const std::string& baseline, double aim)
{
    PrintRatio(out, what, reporter.Nanos(name), reporter.Nanos(baseline), aim);
}

void PrintAim(std::ostream& out, const std::string& what, double ms, double aimMs)
{
    const auto flags = out.flags();
    const auto precision = out.precision();
    out << std::fixed << std::setprecision(1) << what << ": " << ms;
    out.flags(flags);
    out.precision(precision);
    out << " ms (aim: under " << Plain(aimMs) << " ms, " << (ms < aimMs ? "met" : "missed") << ")\n";
}

double Median(std::vector<double> values)
{
    if (values.empty()) return 0.0;
    // Index size/2: for four values that is the third smallest, the upper middle. nth_element
    // reorders only this by-value copy.
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

} // namespace kv::bench
