// Log line throughput: TLogFile::WriteLog against open-append-close of the same bytes.

#include "platform/log/TLogFile.h"
#include "platform/app/TKvApplication.h"
#include "runtime/delphi/Delphi.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>

#include <fcntl.h>
#include <unistd.h>

namespace {

const std::string message = "TalvoSession.GetMenuItems: 42 opciones leídas para la empresa 01";

// A temporary KOVEX_ROOT whose Log.Ini writes kind ltMsg to one file and never rotates in practice
// (the size check still runs on every line).
class BenchRoot {
public:
    BenchRoot()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kvlogbench.XXXXXX").string();
        // mkdtemp replaces the trailing XXXXXX in the buffer in place. The variable must be set
        // before GetCommonDataFolder below, so that the Logs folder and Log.Ini resolve under the
        // temporary root.
        root_ = ::mkdtemp(pattern.data());
        ::setenv("KOVEX_ROOT", root_.c_str(), 1);
        logs_ = kv::TKvApplication::GetCommonDataFolder("Logs");
        std::ofstream ini(kv::TKvApplication::GetCommonDataFolder("") + "Log.Ini", std::ios::binary);
        // The very large size limit keeps rotation from happening during a run, while the per-line
        // size check stays in place.
        ini << "[LogFileHelp]\r\n[GLOBAL]\r\nArchivo_Texto_Nivel=8\r\nArchivo_Texto_Tamaño_Maximo=100000000\r\n"
            << "Archivo_Texto_Directorio=" << logs_ << "\r\nArchivo_Texto_Nombre=facade.log\r\n";
    }
    ~BenchRoot()
    {
        std::error_code ignored;
        // Errors are swallowed so that cleanup in the destructor never throws.
        std::filesystem::remove_all(root_, ignored);
    }
    const std::string& logs() const { return logs_; }

private:
    std::filesystem::path root_;
    std::string logs_;
};

// Set in main before any benchmark runs; BM_OpenAppendClose reads the logs folder through it.
BenchRoot* benchRoot = nullptr;

void BM_WriteLog(benchmark::State& state)
{
    kv::TLogFile log;
    log.WriteLog(kv::ltMsg, message);   // reads Log.Ini once
    for (auto _ : state)
        benchmark::DoNotOptimize(log.WriteLog(kv::ltMsg, message));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WriteLog);

void BM_OpenAppendClose(benchmark::State& state)
{
    std::string file = benchRoot->logs() + "plain.log";
    // Built once outside the loop, with a fixed timestamp, so only the open, write and close are
    // timed.
    std::string line = kv::FormatDateTime("yyyy/mm/dd hh:nn:ss:zzz", kv::Now()) + " | T_MNSJ | " + message + "\r\n";
    for (auto _ : state) {
        int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0640);
        benchmark::DoNotOptimize(::write(fd, line.data(), line.size()));
        ::close(fd);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OpenAppendClose);

// Prints the console report and remembers each benchmark's time per line for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        // Only iteration runs are kept and aggregates from repetitions are skipped. A later run
        // with the same name replaces the earlier figure.
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration)
                nanosPerLine[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    std::map<std::string, double> nanosPerLine;
};

} // namespace

int main(int argc, char** argv)
{
    // Declared first so that KOVEX_ROOT points at the temporary root before any benchmark runs;
    // the root is removed only when main returns.
    BenchRoot root;
    benchRoot = &root;
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    auto facade = reporter.nanosPerLine.find("BM_WriteLog");
    auto plain = reporter.nanosPerLine.find("BM_OpenAppendClose");
    // The ratio needs both benchmarks, since a filter may skip one, and a positive divisor.
    if (facade != reporter.nanosPerLine.end() && plain != reporter.nanosPerLine.end() && plain->second > 0)
        std::cout << "WriteLog / open-append-close: " << facade->second / plain->second << "x\n";
    return 0;
}
