// An installation's start-up on a large generated installation in SQLite (5,000 users, 2,000
// companies, 40,000 menu options), against the raw reads it runs (the same readers of the data
// module, and the module list, with nothing loaded into memory) and the loading alone; its peak
// memory; and the session table with 100 to 10,000 sessions: adding and removing a session as
// sign-on and sign-off do, and finding one by its descriptors and by its ids.

#include "demo/dictionary/DictionaryBuilder.h"
#include "demo/dictionary/LargeInstallation.h"
#include "platform/result/PlatformExceptions.h"
#include "platform/sysinfo/SysInfoSettings.h"
#include "platform/sysinfo/SysInfoSource.h"
#include "platform/sysinfo/tests/FakeSysInfoSource.h"
#include "runtime/data/connection/Connection.h"
#include "server/dictionary/TTalvo_DictionaryMtsR.h"
#include "server/system/Descriptor.h"
#include "server/system/InstallationModules.h"
#include "server/system/TTD_System.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using kv::system::TTD_Session;
using kv::system::TTD_System;

constexpr const char* kKey = "BENCH00001";

// Every read a start-up runs, through the data module, kept until the reads are done.
std::vector<kv::Variant> RawReads(kv::dictionary::TTalvo_DictionaryMtsR& m)
{
    std::vector<kv::Variant> data(10);
    kv::Variant value;
    std::string version;
    m.GetDomainsInformation(data[0], value);
    kv::CheckVResult(value);
    m.GetServerInformation("", "", "", {}, true, data[1], value);
    kv::CheckVResult(value);
    m.GetInformationUsers(data[2], value);
    kv::CheckVResult(value);
    m.GetInformationCompanies(data[3], value);
    kv::CheckVResult(value);
    m.GetInformationRoles(data[4], value);
    kv::CheckVResult(value);
    m.GetInformationUpdateSources(data[5], value);
    kv::CheckVResult(value);
    m.GetInformationAdmAccess(data[6], value);
    kv::CheckVResult(value);
    m.GetProcesses(kv::system::InstallationModules(m), data[7], value);
    kv::CheckVResult(value);
    m.GetDllFiles(data[8], value);
    kv::CheckVResult(value);
    m.GetSystemVersion(version, value);
    kv::CheckVResult(value);
    return data;
}

void BM_RawReads(benchmark::State& state)
{
    kv::dictionary::TTalvo_DictionaryMtsR module(kKey);
    for (auto _ : state) benchmark::DoNotOptimize(RawReads(module));
}

// Only the loading: the recordsets read once beforehand, loaded into a fresh dictionary each time.
void BM_LoadOnly(benchmark::State& state)
{
    kv::dictionary::TTalvo_DictionaryMtsR module(kKey);
    const std::vector<kv::Variant> data = RawReads(module);
    const auto rows = [&](std::size_t i) { return kv::VarToRecordsetRef(data[i]); };
    for (auto _ : state) {
        kv::system::TTD_Dictionary dictionary;
        dictionary.LoadDomains(*rows(0));
        dictionary.LoadServers(*rows(1));
        dictionary.LoadUpdateSources(*rows(5));
        dictionary.LoadDomainObjects(*rows(4), *rows(2), *rows(3));
        dictionary.LoadProcesses(rows(7).get());
        dictionary.LoadAdministratorAccesses(rows(6).get());
        dictionary.LoadDllFiles(rows(8).get());
        benchmark::DoNotOptimize(dictionary.TD_Processes().Count());
    }
}

void BM_StartUp(benchmark::State& state)
{
    for (auto _ : state) {
        TTD_System system(kKey);
        system.StartUp();
        benchmark::DoNotOptimize(system.TD_Dictionary().TD_Processes().Count());
    }
}

// One started system shared by the session benchmarks.
TTD_System& Started()
{
    static std::unique_ptr<TTD_System> system = [] {
        auto s = std::make_unique<TTD_System>(kKey);
        s->StartUp();
        return s;
    }();
    return *system;
}

// A session as sign-on makes it: the user and company of a domain, the terminal by name (added
// when new), the descriptors.
TTD_Session& SignOn(TTD_System& system, int n)
{
    auto& domains = system.TD_Dictionary().TD_Domains();
    kv::system::TTD_Domain& domain = *domains.Get(static_cast<std::size_t>(n) % domains.Count());
    TTD_Session& session = system.TD_Sessions().Add(&system);
    session.SetTD_User(domain.TD_Users().Get(static_cast<std::size_t>(n / domains.Count()) % domain.TD_Users().Count()));
    session.SetTD_Company(domain.TD_Companies().Get(0));
    session.SetCompanyDescriptor(kv::system::NewDescriptor());
    const std::string name = "TERM-" + std::to_string(n);
    kv::system::TTD_Terminal* terminal = system.TD_Terminals().GetTerminalByName(name);
    session.SetTD_Terminal(terminal ? terminal : &system.TD_Terminals().Add(name));
    session.UserDescriptor();
    return session;
}

// Fills the table to `count` sessions (kept between runs of the same size).
void Fill(TTD_System& system, std::size_t count)
{
    system.TD_Sessions().Clear();
    for (std::size_t n = 0; n < count; ++n) SignOn(system, static_cast<int>(n));
}

void BM_SessionAddRemove(benchmark::State& state)
{
    TTD_System& system = Started();
    Fill(system, static_cast<std::size_t>(state.range(0)));
    int n = 1'000'000;
    for (auto _ : state) {
        TTD_Session& session = SignOn(system, n++);
        // Sign-on first looks for the same user, terminal and company.
        benchmark::DoNotOptimize(system.TD_Sessions().GetSessionByIds(session.KeptUserId(), "TERM-0", 0));
        system.TD_Sessions().Delete(&session);
    }
}

void BM_LookupByDescriptors(benchmark::State& state)
{
    TTD_System& system = Started();
    Fill(system, static_cast<std::size_t>(state.range(0)));
    std::vector<std::pair<std::string, std::string>> keys;
    for (const auto& s : system.TD_Sessions()) keys.emplace_back(s->UserDescriptor(), s->CompanyDescriptor());
    std::size_t i = 0;
    for (auto _ : state) {
        const auto& [user, company] = keys[i++ % keys.size()];
        benchmark::DoNotOptimize(system.TD_Sessions().GetSessionByDescriptors(user, company));
    }
}

void BM_LookupByIds(benchmark::State& state)
{
    TTD_System& system = Started();
    Fill(system, static_cast<std::size_t>(state.range(0)));
    struct Key { std::int32_t user; std::string terminal; std::int32_t company; };
    std::vector<Key> keys;
    for (const auto& s : system.TD_Sessions())
        keys.push_back({s->KeptUserId(), s->TD_Terminal()->Nombre, s->KeptCompanyId()});
    std::size_t i = 0;
    for (auto _ : state) {
        const Key& k = keys[i++ % keys.size()];
        benchmark::DoNotOptimize(system.TD_Sessions().GetSessionByIds(k.user, k.terminal, k.company));
    }
}

void BuildInstallation(const fs::path& folder, const fs::path& dictionary)
{
    const fs::path keys = fs::path(KV_DEMO_KEYS);
    const fs::path common = kv::sysinfo::CommonDataFolder() / "Keys";
    fs::create_directories(common);
    fs::copy_file(keys / "dictionary-private.pem", common / "Dictionary.pem", fs::copy_options::overwrite_existing);
    fs::permissions(common / "Dictionary.pem", fs::perms::owner_read | fs::perms::owner_write);
    fs::create_directories(folder / "Sistema");

    kv::Connection build(kv::DatabaseType::SQLITE, "Data Source=" + dictionary.string());
    build.Open();
    kv::demo::LargeInstallationSize size;   // 5,000 users, 2,000 companies, 40,000 menu options
    const kv::demo::PasswordCipher cipher = kv::demo::CipherWithKey(keys / "dictionary-public.pem");
    kv::demo::BuildDictionaryWith(build, [&](kv::Connection& c) { kv::demo::LoadLargeInstallation(c, size, cipher); });
    build.Close();
}

// The resident set (current) and its high-water mark, in MiB.
double ResidentMiB()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double PeakMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Peak and retained memory of the raw reads, then of a start-up, each measured from a fresh high-
// water mark (the reads go first: a start-up's peak can only be measured above theirs).
void ReportMemory()
{
    const double before = ResidentMiB();
    double readsPeak = 0, startUpPeak = 0, retained = 0;
    {
        kv::dictionary::TTalvo_DictionaryMtsR module(kKey);
        auto data = RawReads(module);
        readsPeak = PeakMiB() - before;
    }
    const double settled = ResidentMiB();
    {
        TTD_System system(kKey);
        system.StartUp();
        startUpPeak = PeakMiB() - before;
        retained = ResidentMiB() - settled;
    }
    std::cout << std::fixed << std::setprecision(1) << "memory above the process's start (MiB): raw reads peak "
              << readsPeak << ", start-up peak " << startUpPeak << " (at most; the reads' peak may hide part),"
              << " a started system keeps " << retained << "\n";
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) times[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char** argv)
{
    char folder[] = "/tmp/kv-bench-system-XXXXXX";
    if (!mkdtemp(folder)) return 1;
    setenv("KOVEX_ROOT", folder, 1);
    int status = 0;
    {
        kv::sysinfo::testing::FakeSysInfoSource source;
        kv::sysinfo::ScopedSysInfoSource seam(source);
        const fs::path dictionary = fs::path(folder) / "Diccionario.sqlite";
        BuildInstallation(folder, dictionary);
        source.set(std::string("server ") + kKey + " 0",
                   std::string("HlNumber=") + kKey + "\r\nServerVersion=<S>9.10.000\r\nServerSystemDir=<S>" + folder +
                       "/Sistema/\r\nCountryCustomization=<S>CL\r\nDictionaryName=<S>" + dictionary.string() +
                       "\r\nDictionaryTypeDB=<S>SQLITE\r\n");
        try {
            ReportMemory();
            benchmark::RegisterBenchmark("RawReads", BM_RawReads)->Iterations(3)->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark("LoadOnly", BM_LoadOnly)->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark("StartUp", BM_StartUp)->Iterations(3)->Unit(benchmark::kMillisecond);
            for (auto* b : {benchmark::RegisterBenchmark("SessionAddRemove", BM_SessionAddRemove),
                            benchmark::RegisterBenchmark("LookupByDescriptors", BM_LookupByDescriptors),
                            benchmark::RegisterBenchmark("LookupByIds", BM_LookupByIds)})
                b->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
            benchmark::Initialize(&argc, argv);
            RatioReporter reporter;
            benchmark::RunSpecifiedBenchmarks(&reporter);
            benchmark::Shutdown();
            const double reads = reporter.times["RawReads"], startUp = reporter.times["StartUp"];
            if (reads > 0 && startUp > 0)
                std::cout << std::fixed << std::setprecision(2) << "\nstart-up / raw reads: " << startUp << " ms vs "
                          << reads << " ms: " << startUp / reads << "x (loading alone: "
                          << reporter.times["LoadOnly"] << " ms)\n";
        } catch (const std::exception& e) {
            std::cerr << "bench_system: " << e.what() << "\n";
            status = 1;
        }
    }
    fs::remove_all(folder);
    return status;
}
