// Every reader that loads an installation's dictionary, on a large generated installation in
// SQLite, against the same statement run bare through the data layer (one open connection, a
// Command, or the SHAPE executor for the data-shaped readers). The readers' own work on top: a
// connection reopened per read (a pooled driver connection) with its session settings, the
// command's machinery, and for the companies the deciphering of every company password. Ratios at
// the end.

#include "demo/dictionary/DictionaryBuilder.h"
#include "demo/dictionary/LargeInstallation.h"
#include "platform/shape/ShapeExecutor.h"
#include "platform/sql/InstallDialect.h"
#include "platform/sysinfo/SysInfoSettings.h"
#include "platform/sysinfo/SysInfoSource.h"
#include "platform/sysinfo/tests/FakeSysInfoSource.h"
#include "platform/result/TVarResult.h"
#include "runtime/data/connection/Command.h"
#include "runtime/data/connection/Connection.h"
#include "server/dictionary/TTalvo_DictionaryMtsR.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iomanip>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using kv::dictionary::TTalvo_DictionaryMtsR;

constexpr const char* kKey = "BENCH00001";

// Each entry pairs a name with a call; main fills statement after the first read so BM_Bare can
// replay exactly what the reader ran.
struct Reader {
    std::string name;
    // The call returns the reader's data and leaves its result in value, which the callers test
    // with IsFailedVResult.
    std::function<kv::Variant(TTalvo_DictionaryMtsR&, kv::Variant& value)> read;
    std::string statement;   // as the reader built it, filled by a first read
};

// World is the state shared by main, both benchmark bodies and the reader lambdas. The module and
// the bare connection are held as unique_ptr so main can destroy them while the fake source is
// still installed.
struct World {
    fs::path folder;
    fs::path dictionary;
    std::string modules;
    std::unique_ptr<kv::Connection> bare;
    std::unique_ptr<TTalvo_DictionaryMtsR> module;
    std::vector<Reader> readers;
};

// This function-local static lets the lambdas, such as the one for GetProcesses, reach the modules
// list without capturing anything.
World& world()
{
    static World w;
    return w;
}

// ReadOne calls the member pointer with a fresh data Variant for the output and the caller's value
// for the result.
kv::Variant ReadOne(TTalvo_DictionaryMtsR& m, void (TTalvo_DictionaryMtsR::*reader)(kv::Variant&, kv::Variant&),
                    kv::Variant& value)
{
    kv::Variant data;
    (m.*reader)(data, value);
    return data;
}

std::vector<Reader> LoadReaders()
{
    using M = TTalvo_DictionaryMtsR;
    // This wrapper covers the readers whose signature is just (data, value); the three with other
    // arguments are written out below.
    auto plain = [](void (M::*reader)(kv::Variant&, kv::Variant&)) {
        return [reader](M& m, kv::Variant& value) { return ReadOne(m, reader, value); };
    };
    return {
        {"GetDomainsInformation", plain(&M::GetDomainsInformation), {}},
        {"GetServerInformation",
         [](M& m, kv::Variant& value) {
             kv::Variant data;
             m.GetServerInformation("", "", "", {}, true, data, value);
             return data;
         },
         {}},
        {"GetInformationUsers", plain(&M::GetInformationUsers), {}},
        {"GetInformationCompanies", plain(&M::GetInformationCompanies), {}},
        {"GetInformationRoles", plain(&M::GetInformationRoles), {}},
        {"GetInformationUpdateSources", plain(&M::GetInformationUpdateSources), {}},
        {"GetInformationAdmAccess", plain(&M::GetInformationAdmAccess), {}},
        {"GetProcesses",
         [](M& m, kv::Variant& value) {
             kv::Variant data;
             // The modules argument is the newline-separated list of root module numbers that
             // BuildInstallation collected.
             m.GetProcesses(world().modules, data, value);
             return data;
         },
         {}},
        {"GetDllFiles", plain(&M::GetDllFiles), {}},
        {"GetSystemVersion",
         [](M& m, kv::Variant& value) {
             std::string version;
             m.GetSystemVersion(version, value);
             return kv::Variant(version);
         },
         {}},
    };
}

std::int32_t RowsOf(const kv::Variant& data)
{
    kv::RecordsetRef rows = kv::VarToRecordsetRef(data);
    // Data that yields no recordset counts as -1, so nothing is dereferenced through a null
    // reference.
    return rows ? rows->RecordCount() : -1;
}

// Each call runs the full reader, with all of its own work on top of the query, and a failed
// result stops the benchmark with an error.
void BM_Reader(benchmark::State& state, Reader* reader)
{
    for (auto _ : state) {
        kv::Variant value;
        kv::Variant data = reader->read(*world().module, value);
        if (kv::IsFailedVResult(value)) state.SkipWithError("the reader failed");
        benchmark::DoNotOptimize(RowsOf(data));
    }
}

// BM_Bare replays the captured statement on the one bare connection, which stays open the whole
// time. Shape commands go through the SHAPE executor and everything else through a Command, and
// each reader's time is divided by this one.
void BM_Bare(benchmark::State& state, Reader* reader)
{
    for (auto _ : state) {
        kv::RecordsetRef rows;
        if (kv::shape::IsShapeCommand(reader->statement))
            rows = kv::shape::ExecuteShape(*world().bare, reader->statement);
        else
            rows = kv::Command(*world().bare, reader->statement).Execute();
        benchmark::DoNotOptimize(rows->RecordCount());
    }
}

void BuildInstallation(World& w)
{
    // KV_DEMO_KEYS is a path fixed at build time. The private key is copied into the common data
    // folder as Keys/Dictionary.pem and restricted to owner read and write.
    const fs::path keys = fs::path(KV_DEMO_KEYS);
    const fs::path common = kv::sysinfo::CommonDataFolder() / "Keys";
    fs::create_directories(common);
    fs::copy_file(keys / "dictionary-private.pem", common / "Dictionary.pem", fs::copy_options::overwrite_existing);
    fs::permissions(common / "Dictionary.pem", fs::perms::owner_read | fs::perms::owner_write);

    w.dictionary = w.folder / "Diccionario.sqlite";
    kv::Connection build(kv::DatabaseType::SQLITE, "Data Source=" + w.dictionary.string());
    build.Open();
    kv::demo::LargeInstallationSize size;   // 5,000 users, 2,000 companies, 40,000 menu options
    // Passwords are enciphered with the public half of the same key pair whose private half was
    // placed above.
    const kv::demo::PasswordCipher cipher = kv::demo::CipherWithKey(keys / "dictionary-public.pem");
    kv::demo::BuildDictionaryWith(build, [&](kv::Connection& c) { kv::demo::LoadLargeInstallation(c, size, cipher); });
    build.Close();

    // This connection is opened once here and then left open for every Bare run.
    w.bare = std::make_unique<kv::Connection>(kv::DatabaseType::SQLITE, "Data Source=" + w.dictionary.string());
    kv::sql::installDialect(*w.bare);
    w.bare->Open();
    kv::RecordsetRef roots =
        kv::Command(*w.bare, "Select NumeroModulo From OpcionMenu Where IdOpcionMenuPadre is null").Execute();
    // Each root option's module number is followed by a newline, giving a list such as "1\n2\n".
    for (roots->MoveFirst(); !roots->Eof(); roots->MoveNext()) w.modules += kv::VarToStr(roots->Value(0)) + "\n";
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        // Times are stored by full name, such as "Reader/GetDllFiles", with a later run replacing
        // an earlier one, in milliseconds.
        for (const Run& run : runs) millis[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    std::map<std::string, double> millis;
};

} // namespace

int main(int argc, char** argv)
{
    World& w = world();
    char folder[] = "/tmp/kv-bench-dictionary-XXXXXX";
    if (!mkdtemp(folder)) return 1;
    w.folder = folder;
    // KOVEX_ROOT is pointed at the temporary folder, and the third argument 1 overwrites any value
    // already set.
    setenv("KOVEX_ROOT", folder, 1);
    int status = 0;
    {
        // The fake source and its seam live for this whole block, so building, the module, the
        // first reads and every benchmark run while the fake is installed.
        kv::sysinfo::testing::FakeSysInfoSource source;
        kv::sysinfo::ScopedSysInfoSource seam(source);
        BuildInstallation(w);
        // The server entry is set after BuildInstallation, once the dictionary path is known, and
        // before the module that reads it is made.
        source.set(std::string("server ") + kKey + " 0",
                   std::string("HlNumber=") + kKey + "\r\nServerVersion=<S>9.10.000\r\nServerSystemDir=<S>" +
                       folder + "/\r\nDictionaryName=<S>" + w.dictionary.string() +
                       "\r\nDictionaryTypeDB=<S>SQLITE\r\n");
        w.module = std::make_unique<TTalvo_DictionaryMtsR>(kKey);
        w.readers = LoadReaders();
        // Each reader runs once before any timing, which both checks that it succeeds and captures
        // its statement through CurrentStatement.
        for (Reader& r : w.readers) {
            kv::Variant value;
            const kv::Variant data = r.read(*w.module, value);
            if (kv::IsFailedVResult(value)) {
                std::cerr << r.name << " failed: " << kv::TVarResult::VResultToVarResult(value)->NativeMessage << "\n";
                status = 1;
                // The first failure stops registration, and status 1 keeps the benchmarks from
                // running at all.
                break;
            }
            r.statement = w.module->CurrentStatement();
            std::cout << r.name << ": " << RowsOf(data) << " rows\n";
            // The registered pointer to r stays valid because readers is never resized after this
            // loop.
            benchmark::RegisterBenchmark(("Reader/" + r.name).c_str(), BM_Reader, &r)->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("Bare/" + r.name).c_str(), BM_Bare, &r)->Unit(benchmark::kMillisecond);
        }
        if (status == 0) {
            // Initialize comes after registration so that filter flags can match every Reader/ and
            // Bare/ name.
            benchmark::Initialize(&argc, argv);
            RatioReporter reporter;
            benchmark::RunSpecifiedBenchmarks(&reporter);
            benchmark::Shutdown();
            // The totals sum each side's times, so the whole-load ratio weighs readers by their
            // time, not by an average of the per-reader ratios.
            double readers = 0, bare = 0;
            std::cout << std::fixed << std::setprecision(2) << "\nreader / same statement bare:\n";
            for (const Reader& r : w.readers) {
                const double a = reporter.millis["Reader/" + r.name], b = reporter.millis["Bare/" + r.name];
                readers += a;
                bare += b;
                std::cout << "  " << std::left << std::setw(30) << r.name << std::right << std::setw(9) << a
                          << " ms vs " << std::setw(9) << b << " ms: " << a / b << "x\n";
            }
            std::cout << "  whole dictionary load: " << readers << " ms vs " << bare << " ms: " << readers / bare << "x\n";
        }
        // The module and the bare connection are destroyed inside the block, before the seam and
        // the fake source go away.
        w.module.reset();
        w.bare.reset();
    }
    // The temporary folder is removed on both success and failure before the status is returned.
    fs::remove_all(folder);
    return status;
}
