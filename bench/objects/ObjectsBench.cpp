// The data object's validation of a client descriptor (ValidateClientDescriptor: the session found
// by its descriptors, the record filled and written back, the entry and exit lines logged) with
// 10,000 live sessions, against the session table's lookup by descriptors alone, on the large
// generated installation in SQLite.

#include "demo/dictionary/DictionaryBuilder.h"
#include "demo/dictionary/LargeInstallation.h"
#include "platform/result/TVarResult.h"
#include "platform/sysinfo/SysInfoSettings.h"
#include "platform/sysinfo/SysInfoSource.h"
#include "platform/sysinfo/tests/FakeSysInfoSource.h"
#include "runtime/core/Seams.h"
#include "runtime/data/connection/Connection.h"
#include "server/objects/SessionPropertiesText.h"
#include "server/objects/TTalvoData.h"
#include "server/system/Descriptor.h"
#include "server/system/TTD_System.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using kv::objects::TTalvoData;
using kv::system::TTD_System;

constexpr const char* kKey = "BENCH00003";
constexpr std::size_t kSessions = 10'000;

// The installation's first server serves every domain: the object runs "on" it.
class BenchComputer final : public kv::ComputerNameSource {
public:
    std::string computerName() const override { return "SRV0001"; }
};

struct Descriptors {
    std::string user, company;
};

// Sessions as sign-on makes them: a user the company lists, the company, a terminal of its own.
std::vector<Descriptors> Fill(TTD_System& system, std::size_t count)
{
    std::vector<Descriptors> keys;
    auto& domains = system.TD_Dictionary().TD_Domains();
    for (std::size_t n = 0; keys.size() < count; ++n) {
        kv::system::TTD_Domain& domain = *domains.Get(n % domains.Count());
        kv::system::TTD_Company& company = *domain.TD_Companies().Get((n / domains.Count()) % domain.TD_Companies().Count());
        if (company.Users().empty() || !company.Habilitada) continue;
        kv::system::TTD_Session& session = system.TD_Sessions().Add(&system);
        session.SetTD_User(company.Users()[(n / domains.Count()) % company.Users().size()]);
        session.SetTD_Company(&company);
        session.SetCompanyDescriptor(kv::system::NewDescriptor());
        session.SetTD_Terminal(&system.TD_Terminals().Add("TERM-" + std::to_string(n)));
        keys.push_back({session.UserDescriptor(), session.CompanyDescriptor()});
    }
    return keys;
}

TTalvoData& Data()
{
    static std::unique_ptr<TTalvoData> data = [] {
        auto d = std::make_unique<TTalvoData>();
        d->Initialize();
        d->Activate();
        d->InitializeTalvoData();
        return d;
    }();
    return *data;
}

const std::vector<Descriptors>& Keys()
{
    static const std::vector<Descriptors> keys = Fill(Data().GetSystem(kKey), kSessions);
    return keys;
}

void BM_LookupByDescriptors(benchmark::State& state)
{
    TTD_System& system = Data().GetSystem(kKey);
    const auto& keys = Keys();
    std::size_t i = 0;
    for (auto _ : state) {
        const Descriptors& k = keys[i++ % keys.size()];
        benchmark::DoNotOptimize(system.TD_Sessions().GetSessionByDescriptors(k.user, k.company));
    }
}

void BM_ValidateClientDescriptor(benchmark::State& state)
{
    const auto& keys = Keys();
    std::vector<std::string> texts;
    for (const Descriptors& k : keys) {
        kv::objects::recSessionProperties r;
        r.UserDescriptor = k.user;
        r.CompanyDescriptor = k.company;
        texts.push_back(kv::objects::SessionRecordToText(r));
    }
    std::size_t i = 0, failures = 0;
    for (auto _ : state) {
        std::string text = texts[i++ % texts.size()];
        kv::Variant talvo, custom, value;
        Data().ValidateClientDescriptor(text, custom, talvo, value);
        if (!value.isEmpty() && failures++ == 0) {
            const auto result = kv::TVarResult::VResultToVarResult(value);
            std::cerr << "ValidateClientDescriptor: " << result->Message << " " << result->NativeMessage << "\n";
        }
        benchmark::DoNotOptimize(text);
    }
    if (failures != 0) state.SkipWithError("validation failed");
}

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
    kv::demo::LargeInstallationSize size;
    const kv::demo::PasswordCipher cipher = kv::demo::CipherWithKey(keys / "dictionary-public.pem");
    kv::demo::BuildDictionaryWith(build, [&](kv::Connection& c) { kv::demo::LoadLargeInstallation(c, size, cipher); });
    build.Close();
}

// Each run's time per call, and the validation against the lookup.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) times_[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void Ratio() const
    {
        const auto lookup = times_.find("LookupByDescriptors"), validate = times_.find("ValidateClientDescriptor");
        if (lookup == times_.end() || validate == times_.end()) return;
        std::cout << "ValidateClientDescriptor / GetSessionByDescriptors with " << kSessions << " sessions: "
                  << std::fixed << std::setprecision(1) << validate->second / lookup->second << "x\n";
    }

private:
    std::map<std::string, double> times_;
};

} // namespace

int main(int argc, char** argv)
{
    char folder[] = "/tmp/kv-bench-objects-XXXXXX";
    if (!mkdtemp(folder)) return 1;
    setenv("KOVEX_ROOT", folder, 1);
    int status = 0;
    {
        kv::sysinfo::testing::FakeSysInfoSource source;
        kv::sysinfo::ScopedSysInfoSource seam(source);
        BenchComputer computer;
        kv::ScopedSeam<kv::ComputerNameSource> name(computer);
        try {
            const fs::path dictionary = fs::path(folder) / "Diccionario.sqlite";
            BuildSqliteInstallation(folder, dictionary);
            source.set(std::string("server ") + kKey + " 0",
                       std::string("HlNumber=") + kKey + "\r\nServerVersion=<S>9.10.000\r\nServerSystemDir=<S>" +
                           folder + "/Sistema/\r\nCountryCustomization=<S>CL\r\nDictionaryName=<S>" +
                           dictionary.string() + "\r\nDictionaryTypeDB=<S>SQLITE\r\n");
            source.set("servers 0", std::string(kKey) + "\r\n");
            Keys();
            for (auto* b : {benchmark::RegisterBenchmark("LookupByDescriptors", BM_LookupByDescriptors),
                            benchmark::RegisterBenchmark("ValidateClientDescriptor", BM_ValidateClientDescriptor)})
                b->Unit(benchmark::kMicrosecond);
            benchmark::Initialize(&argc, argv);
            RatioReporter reporter;
            benchmark::RunSpecifiedBenchmarks(&reporter);
            benchmark::Shutdown();
            reporter.Ratio();
        } catch (const std::exception& e) {
            std::cerr << "bench_objects: " << e.what() << "\n";
            status = 1;
        }
    }
    fs::remove_all(folder);
    return status;
}
