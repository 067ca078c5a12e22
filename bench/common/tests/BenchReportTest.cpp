// The times the reporter keeps are what the ratios divide: one unit for every case, the median of
// repeated runs and never a single repetition, nothing for a case that failed.

#include "bench/common/BenchReport.h"

#include <gtest/gtest.h>

#include <sstream>

namespace kv::bench {
namespace {

using BenchRun = benchmark::BenchmarkReporter::Run;

// With one iteration the accumulated time is the per-iteration time; without an aggregate name the
// run keeps its default type, a plain iteration.
BenchRun MakeRun(const std::string& name, double realTime, benchmark::TimeUnit unit, const std::string& aggregate = {})
{
    BenchRun run;
    run.run_name.function_name = name;
    run.iterations = 1;
    run.real_accumulated_time = realTime;   // seconds for one iteration
    run.time_unit = unit;
    if (!aggregate.empty()) {
        run.run_type = BenchRun::RT_Aggregate;
        run.aggregate_name = aggregate;
        run.aggregate_unit = benchmark::StatisticUnit::kTime;
    }
    return run;
}

// Sends the console report into sink, so the tests print nothing.
class QuietReporter : public RatioReporter {
public:
    QuietReporter()
    {
        SetOutputStream(&sink);
        SetErrorStream(&sink);
    }
    std::ostringstream sink;
};

TEST(RatioReporter, KeepsNanosecondsWhateverTheUnit)
{
    QuietReporter reporter;
    reporter.ReportRuns({MakeRun("BM_Micro", 2e-6, benchmark::kMicrosecond),
                         MakeRun("BM_Milli", 3e-3, benchmark::kMillisecond)});
    // 2e-6 s in microseconds and 3e-3 s in milliseconds both come back in nanoseconds, as 2000 and
    // 3e6.
    EXPECT_DOUBLE_EQ(reporter.Nanos("BM_Micro"), 2000.0);
    EXPECT_DOUBLE_EQ(reporter.Nanos("BM_Milli"), 3e6);
    EXPECT_EQ(reporter.Nanos("BM_Absent"), 0.0);
}

TEST(RatioReporter, ARepeatedCaseKeepsItsMedian)
{
    QuietReporter reporter;
    // The repetition first stores 5000 and the mean is ignored; the median then replaces it with
    // 3000 and marks the name.
    reporter.ReportRuns({MakeRun("BM_Case", 5e-6, benchmark::kNanosecond),
                         MakeRun("BM_Case", 4e-6, benchmark::kNanosecond, "mean"),
                         MakeRun("BM_Case", 3e-6, benchmark::kNanosecond, "median")});
    // A later repetition of the same name arrives in its own batch and must not replace the
    // median.
    reporter.ReportRuns({MakeRun("BM_Case", 9e-6, benchmark::kNanosecond)});
    EXPECT_DOUBLE_EQ(reporter.Nanos("BM_Case"), 3000.0) << "neither the mean nor a later repetition";
}

TEST(RatioReporter, AFailedCaseKeepsNoTime)
{
    QuietReporter reporter;
    BenchRun failed = MakeRun("BM_Failed", 1e-6, benchmark::kNanosecond);
    // Kept, the time would be 1000 ns; the flag alone makes it 0.
    failed.error_occurred = true;
    reporter.ReportRuns({failed});
    EXPECT_EQ(reporter.Nanos("BM_Failed"), 0.0);
}

TEST(ReportLines, RatioAndAimAsPrinted)
{
    struct Case {
        double time, baseline, aim;
        std::string line;
    };
    // 3 over 2 prints 1.50 with the aim in its plain form. 1 over 3 prints 0.33 with no aim part.
    // A zero on either side prints nothing.
    for (const Case& c : std::vector<Case>{{3.0, 2.0, 2, "load / walk: 1.50x (aim: at most 2x)\n"},
                                           {3.0, 2.0, 1.5, "load / walk: 1.50x (aim: at most 1.5x)\n"},
                                           {1.0, 3.0, 0, "load / walk: 0.33x\n"},
                                           {1.0, 0.0, 2, ""},
                                           {0.0, 2.0, 2, ""}}) {
        std::ostringstream out;
        PrintRatio(out, "load / walk", c.time, c.baseline, c.aim);
        EXPECT_EQ(out.str(), c.line) << c.time << " / " << c.baseline;
    }
    std::ostringstream out;
    // 812.04 rounds to 812.0 and is under 2000; 151.0 is not under 150, so it is missed.
    PrintAim(out, "start-up", 812.04, 2000);
    PrintAim(out, "menu", 151.0, 150);
    EXPECT_EQ(out.str(), "start-up: 812.0 ms (aim: under 2000 ms, met)\nmenu: 151.0 ms (aim: under 150 ms, missed)\n");
}

TEST(Median, MiddleOfTheRound)
{
    EXPECT_EQ(Median({}), 0.0);
    EXPECT_EQ(Median({7.0}), 7.0);
    EXPECT_EQ(Median({9.0, 1.0, 5.0}), 5.0);
    // An even count gives the upper middle, 3 of the values 1 to 4.
    EXPECT_EQ(Median({4.0, 1.0, 3.0, 2.0}), 3.0);
}

} // namespace
} // namespace kv::bench
