// An installation's start-up on a large generated installation (5,000 users, 2,000 companies,
// 40,000 menu options), in SQLite and, when the server programs are there, in a throw-away
// PostgreSQL cluster: against the raw reads of the readers it stands on (run one after the other,
// nothing loaded into memory) and the loading alone; each read's own time; the peak memory of a
// start-up and what a started system keeps. Then, on SQLite, the session table with 100 to 10,000
// sessions: adding and removing a session as sign-on and sign-off do, and finding one by its
// descriptors and by its ids.

#include "demo/dictionary/DictionaryBuilder.h"
#include "demo/dictionary/LargeInstallation.h"
#include "platform/result/PlatformExceptions.h"
#include "platform/sysinfo/SysInfoSettings.h"
#include "platform/sysinfo/SysInfoSource.h"
#include "platform/sysinfo/tests/FakeSysInfoSource.h"
#include "runtime/data/connection/Connection.h"
#include "runtime/data/connection/testing/PgTestCluster.h"
#include "server/dictionary/TTalvo_DictionaryMtsR.h"
#include "server/system/Descriptor.h"
#include "server/system/InstallationModules.h"
#include "server/system/TTD_System.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <chrono>
#include <iomanip>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using kv::system::TTD_Session;
using kv::system::TTD_System;

constexpr const char* kKey = "BENCH00001";     // SQLite
constexpr const char* kPgKey = "BENCH00002";   // PostgreSQL

// Every read a start-up runs, through the data module, by name.
struct NamedRead {
    const char* name;
    std::function<void(kv::dictionary::TTalvo_DictionaryMtsR&, kv::Variant&, kv::Variant&)> run;
};

const std::vector<NamedRead>& StartUpReads()
{
    using Module = kv::dictionary::TTalvo_DictionaryMtsR;
    static const std::vector<NamedRead> reads = {
        {"GetDomainsInformation", [](Module& m, kv::Variant& d, kv::Variant& v) { m.GetDomainsInformation(d, v); }},
        {"GetServerInformation",
         [](Module& m, kv::Variant& d, kv::Variant& v) { m.GetServerInformation("", "", "", {}, true, d, v); }},
        {"GetInformationUsers", [](Module& m, kv::Variant& d, kv::Variant& v) { m.GetInformationUsers(d, v); }},
        {"GetInformationCompanies", [](Module& m, kv::Variant& d, kv::Variant& v) { m.GetInformationCompanies(d, v); }},
        {"GetInformationRoles", [](Module& m, kv::Variant& d, kv::Variant& v) { m.GetInformationRoles(d, v); }},
        {"GetInformationUpdateSources",
         [](Module& m, kv::Variant& d, kv::Variant& v) { m.GetInformationUpdateSources(d, v); }},
        {"GetInformationAdmAccess", [](Module& m, kv::Variant& d, kv::Variant& v) { m.GetInformationAdmAccess(d, v); }},
        {"GetProcesses",
         [](Module& m, kv::Variant& d, kv::Variant& v) { m.GetProcesses(kv::system::InstallationModules(m), d, v); }},
        {"GetDllFiles", [](Module& m, kv::Variant& d, kv::Variant& v) { m.GetDllFiles(d, v); }},
        {"GetSystemVersion",
         [](Module& m, kv::Variant& d, kv::Variant& v) {
             std::string version;
             m.GetSystemVersion(version, v);
             d = kv::Variant(version);
         }},
    };
    return reads;
}

// The reads a start-up runs in place of the companies and roles readers.
const std::vector<NamedRead>& LoadShapedReads()
{
    using Module = kv::dictionary::TTalvo_DictionaryMtsR;
    static const std::vector<NamedRead> reads = {
        {"GetCompaniesToLoad", [](Module& m, kv::Variant& d, kv::Variant& v) { m.GetCompaniesToLoad(d, v); }},
        {"GetRolesToLoad", [](Module& m, kv::Variant& d, kv::Variant& v) { m.GetRolesToLoad(d, v); }},
    };
    return reads;
}

// Every read a start-up runs, one after the other, kept until the reads are done.
std::vector<kv::Variant> RawReads(kv::dictionary::TTalvo_DictionaryMtsR& m)
{
    std::vector<kv::Variant> data;
    for (const NamedRead& read : StartUpReads()) {
        kv::Variant value;
        read.run(m, data.emplace_back(), value);
        kv::CheckVResult(value);
    }
    return data;
}

void BM_RawReads(benchmark::State& state, const char* key)
{
    kv::dictionary::TTalvo_DictionaryMtsR module(key);
    for (auto _ : state) benchmark::DoNotOptimize(RawReads(module));
}

// Only the loading: the recordsets read once beforehand, loaded into a fresh dictionary each time.
void BM_LoadOnly(benchmark::State& state, const char* key)
{
    kv::dictionary::TTalvo_DictionaryMtsR module(key);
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

void BM_StartUp(benchmark::State& state, const char* key)
{
    for (auto _ : state) {
        TTD_System system(key);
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

// The generated installation's rows, loaded into an open, empty database.
void LoadInstallation(kv::Connection& database)
{
    kv::demo::LargeInstallationSize size;   // 5,000 users, 2,000 companies, 40,000 menu options
    const kv::demo::PasswordCipher cipher = kv::demo::CipherWithKey(fs::path(KV_DEMO_KEYS) / "dictionary-public.pem");
    kv::demo::BuildDictionaryWith(database, [&](kv::Connection& c) { kv::demo::LoadLargeInstallation(c, size, cipher); });
}

// The dictionary key, the system folder and the SQLite installation.
void BuildSqliteInstallation(const fs::path& folder, const fs::path& dictionary)
{
    const fs::path keys = fs::path(KV_DEMO_KEYS);
    const fs::path common = kv::sysinfo::CommonDataFolder() / "Keys";
    fs::create_directories(common);
    fs::copy_file(keys / "dictionary-private.pem", common / "Dictionary.pem", fs::copy_options::overwrite_existing);
    fs::permissions(common / "Dictionary.pem", fs::perms::owner_read | fs::perms::owner_write);
    fs::create_directories(folder / "Sistema");

    kv::Connection build(kv::DatabaseType::SQLITE, "Data Source=" + dictionary.string());
    build.Open();
    LoadInstallation(build);
    build.Close();
}

// The same installation in a fresh database of the throw-away cluster; answers the server record's
// dictionary fields, or nothing (saying why) when the server programs are missing.
std::optional<std::string> BuildPostgreSqlInstallation()
{
    kv::testing::PgTestCluster* cluster = kv::testing::PgTestCluster::shared();
    if (!cluster) {
        std::cout << "PostgreSQL skipped: " << kv::testing::PgTestCluster::skipReason() << "\n";
        return std::nullopt;
    }
    const std::string database = cluster->createDatabase();
    kv::Connection build(kv::DatabaseType::PGSQL, cluster->connectionString(database));
    build.setCommandTimeout(0);
    build.Open();
    LoadInstallation(build);
    build.Close();
    return "DictionaryServer=<S>" + cluster->socketFolder().string() + "," + std::to_string(cluster->port()) +
           "\r\nDictionaryName=<S>" + database + "\r\nDictionaryUserName=<S>" + cluster->user() +
           "\r\nDictionaryTypeDB=<S>PGSQL\r\n";
}

// The resident set, and its high-water mark since the last ResetPeak, in MiB.
double StatusMiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field, 0) == 0) return std::stod(line.substr(std::strlen(field))) / 1024.0;   // kB
    return 0;
}
double ResidentMiB() { return StatusMiB("VmRSS:"); }
double PeakMiB() { return StatusMiB("VmHWM:"); }
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// A start-up's peak and what the started system keeps, then the raw reads' peak, each from a fresh
// high-water mark. Memory freed on the way is handed back first (malloc_trim), so "keeps" is the
// system's own and not what the allocator holds on to for later.
void ReportMemory(const char* key, const char* label)
{
    malloc_trim(0);
    const double before = ResidentMiB();
    double startUpPeak = 0, kept = 0, readsPeak = 0;
    {
        ResetPeak();
        TTD_System system(key);
        system.StartUp();
        startUpPeak = PeakMiB() - before;
        malloc_trim(0);
        kept = ResidentMiB() - before;
    }
    malloc_trim(0);
    {
        const double settled = ResidentMiB();
        ResetPeak();
        kv::dictionary::TTalvo_DictionaryMtsR module(key);
        auto data = RawReads(module);
        readsPeak = PeakMiB() - settled;
    }
    malloc_trim(0);
    std::cout << std::fixed << std::setprecision(1) << label << " memory (MiB above the process before): start-up peak "
              << startUpPeak << ", a started system keeps " << kept << "; raw reads peak " << readsPeak << "\n";
}

// Each read's time on its own, once (the one-off figures that say which read bounds a start-up).
void ReportReadTimes(const char* key, const char* label)
{
    kv::dictionary::TTalvo_DictionaryMtsR module(key);
    std::cout << label << " read times (ms):";
    std::vector<NamedRead> reads = StartUpReads();
    reads.insert(reads.end(), LoadShapedReads().begin(), LoadShapedReads().end());
    for (const NamedRead& read : reads) {
        kv::Variant data, value;
        const auto start = std::chrono::steady_clock::now();
        read.run(module, data, value);
        kv::CheckVResult(value);
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        std::cout << " " << read.name << " " << std::fixed << std::setprecision(1) << took.count();
    }
    std::cout << "\n";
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

void RegisterStartUpBenchmarks(const char* key, const std::string& label)
{
    benchmark::RegisterBenchmark(("RawReads/" + label).c_str(), BM_RawReads, key)
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("LoadOnly/" + label).c_str(), BM_LoadOnly, key)->Unit(benchmark::kMillisecond);
    // One run each, as a server meets a start-up: nothing warmed up by the run before.
    benchmark::RegisterBenchmark(("StartUp/" + label).c_str(), BM_StartUp, key)
        ->Iterations(1)
        ->Repetitions(3)
        ->Unit(benchmark::kMillisecond);
}

void ReportRatios(RatioReporter& reporter, const std::string& label)
{
    const double reads = reporter.times["RawReads/" + label + "/iterations:3"];
    const double startUp = reporter.times["StartUp/" + label + "/iterations:1/repeats:3_median"];
    if (reads > 0 && startUp > 0)
        std::cout << std::fixed << std::setprecision(2) << label << " start-up (median of 3) / raw reads: " << startUp
                  << " ms vs " << reads << " ms: " << startUp / reads << "x (loading alone: "
                  << reporter.times["LoadOnly/" + label] << " ms)\n";
}

std::string ServerRecord(const char* key, const std::string& folder, const std::string& dictionaryFields)
{
    return std::string("HlNumber=") + key + "\r\nServerVersion=<S>9.10.000\r\nServerSystemDir=<S>" + folder +
           "/Sistema/\r\nCountryCustomization=<S>CL\r\n" + dictionaryFields;
}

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
        try {
            const fs::path dictionary = fs::path(folder) / "Diccionario.sqlite";
            BuildSqliteInstallation(folder, dictionary);
            source.set(std::string("server ") + kKey + " 0",
                       ServerRecord(kKey, folder, "DictionaryName=<S>" + dictionary.string() +
                                                      "\r\nDictionaryTypeDB=<S>SQLITE\r\n"));
            const std::optional<std::string> pg = BuildPostgreSqlInstallation();
            if (pg) source.set(std::string("server ") + kPgKey + " 0", ServerRecord(kPgKey, folder, *pg));

            ReportMemory(kKey, "SQLite");
            ReportReadTimes(kKey, "SQLite");
            if (pg) {
                ReportMemory(kPgKey, "PostgreSQL");
                ReportReadTimes(kPgKey, "PostgreSQL");
            }
            RegisterStartUpBenchmarks(kKey, "SQLite");
            if (pg) RegisterStartUpBenchmarks(kPgKey, "PostgreSQL");
            for (auto* b : {benchmark::RegisterBenchmark("SessionAddRemove", BM_SessionAddRemove),
                            benchmark::RegisterBenchmark("LookupByDescriptors", BM_LookupByDescriptors),
                            benchmark::RegisterBenchmark("LookupByIds", BM_LookupByIds)})
                b->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
            benchmark::Initialize(&argc, argv);
            RatioReporter reporter;
            benchmark::RunSpecifiedBenchmarks(&reporter);
            benchmark::Shutdown();
            std::cout << "\n";
            ReportRatios(reporter, "SQLite");
            if (pg) ReportRatios(reporter, "PostgreSQL");
        } catch (const std::exception& e) {
            std::cerr << "bench_system: " << e.what() << "\n";
            status = 1;
        }
    }
    fs::remove_all(folder);
    return status;
}
