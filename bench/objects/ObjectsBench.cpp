// The data object's validation of a client descriptor (ValidateClientDescriptor: the session found
// by its descriptors, the record filled and written back, the entry and exit lines logged) and a
// whole session call (GetUserName through the host: a new session object activated, the session
// loaded from the pooled data object, the frame's lines logged), each with 10,000 live sessions,
// against the session table's lookup by descriptors alone, on the large generated installation in
// SQLite. Besides, sign-on, CanI and a menu (SignOnBench.h).

#include "bench/objects/SignOnBench.h"
#include "demo/dictionary/DictionaryBuilder.h"
#include "demo/dictionary/LargeInstallation.h"
#include "platform/result/TVarResult.h"
#include "platform/sysinfo/SysInfoSettings.h"
#include "platform/sysinfo/SysInfoSource.h"
#include "platform/sysinfo/tests/FakeSysInfoSource.h"
#include "runtime/core/Seams.h"
#include "runtime/complus/ComPlusHost.h"
#include "runtime/data/connection/Connection.h"
#include "server/objects/ClientDescriptor.h"
#include "server/objects/SessionPropertiesText.h"
#include "server/objects/TTalvoData.h"
#include "server/objects/TTalvoSession.h"
#include "server/objects/TalvoCreators.h"
#include "server/objects/Vostrel_TLB.h"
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

// The installation key. It picks the system whose session table is filled, goes into every client
// descriptor, and names the server entries main gives the sysinfo source.
constexpr const char* kKey = "BENCH00003";
// Also the host's computer name and the computer in each client descriptor, so the object and its
// callers agree on where it runs.
constexpr const char* kComputer = "SRV0001";
constexpr std::size_t kSessions = 10'000;

// The installation's first server serves every domain: the object runs "on" it.
class BenchComputer final : public kv::ComputerNameSource {
public:
    std::string computerName() const override { return kComputer; }
};

struct Descriptors {
    std::string user, company;
};

// Sessions as sign-on makes them: a user the company lists, the company, a terminal of its own.
std::vector<Descriptors> Fill(TTD_System& system, std::size_t count)
{
    // n walks the domains fastest, then the companies and users within each. With 3 domains, n = 7
    // picks domain 1, and company and user index 7 / 3 = 2, each taken modulo its list size.
    // Companies without users, or not enabled, add nothing. The loop runs until count sessions
    // exist, each with a new company descriptor and a terminal named after n.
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
    // Built once on first use, in the order Initialize, Activate, InitializeTalvoData. This object
    // serves the lookup and validation benchmarks and is separate from the pooled one in Host().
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
    // Filled once into the system of Data(); the pooled data object gets its own 10,000 sessions
    // in Host().
    static const std::vector<Descriptors> keys = Fill(Data().GetSystem(kKey), kSessions);
    return keys;
}

void BM_LookupByDescriptors(benchmark::State& state)
{
    TTD_System& system = Data().GetSystem(kKey);
    const auto& keys = Keys();
    std::size_t i = 0;
    for (auto _ : state) {
        // Keys are taken in turn, wrapping after the last, so each lookup names a different live
        // session.
        const Descriptors& k = keys[i++ % keys.size()];
        benchmark::DoNotOptimize(system.TD_Sessions().GetSessionByDescriptors(k.user, k.company));
    }
}

void BM_ValidateClientDescriptor(benchmark::State& state)
{
    const auto& keys = Keys();
    std::vector<std::string> texts;
    // The descriptor texts are made before timing; only the copy of one text and the validation
    // fall inside the loop.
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
        // A non-empty value holds an error result. Only the first is printed, but every failure is
        // counted and the run is skipped at the end.
        if (!value.isEmpty() && failures++ == 0) {
            const auto result = kv::TVarResult::VResultToVarResult(value);
            std::cerr << "ValidateClientDescriptor: " << result->Message << " " << result->NativeMessage << "\n";
        }
        benchmark::DoNotOptimize(text);
    }
    if (failures != 0) state.SkipWithError("validation failed");
}

// This computer's host as the server runs it: the session class, and the data object pooled (one
// object, whose cache holds the sessions).
struct Server {
    std::shared_ptr<kv::ComPlusHost> host = std::make_shared<kv::ComPlusHost>(kComputer);
    std::vector<std::string> descriptors;   // the plain client descriptors of its sessions
};

// Let go inside main, while the seams the data object uses are still in place.
std::unique_ptr<Server> hostServer;

Server& Host()
{
    // Built once. The session class is registered plainly, the data object is pooled with default
    // settings, and CoTalvoData is pointed at this host. The fill runs inside a call on the pooled
    // object, so the 10,000 sessions land in that object's system, and their descriptors are made
    // in the form a caller sends.
    if (!hostServer) hostServer = [] {
        auto made = std::make_unique<Server>();
        Server& s = *made;
        s.host->registerClass(kv::objects::ProgId_TalvoSession,
                              [] { return std::make_unique<kv::objects::TTalvoSession>(); });
        s.host->registerPooledClass(kv::objects::ProgId_TalvoData,
                                    [] { return std::make_unique<TTalvoData>(); }, kv::PoolSettings{});
        kv::objects::CoTalvoData::SetHost(s.host);
        auto data = s.host->createHandle(kv::objects::ProgId_TalvoData);
        data->call([&](kv::ServerObject& object) {
            auto& pooled = dynamic_cast<TTalvoData&>(object);
            pooled.InitializeTalvoData();
            for (const Descriptors& k : Fill(pooled.GetSystem(kKey), kSessions))
                s.descriptors.push_back(kv::objects::MakeClientDescriptor(kKey, kComputer, k.user, k.company));
        });
        return made;
    }();
    return *hostServer;
}

void BM_FrameCall(benchmark::State& state)
{
    Server& server = Host();
    // One handle serves the whole run, and every iteration goes through it.
    auto handle = server.host->createHandle(kv::objects::ProgId_TalvoSession);
    std::size_t i = 0, failures = 0;
    for (auto _ : state) {
        const std::string& descriptor = server.descriptors[i++ % server.descriptors.size()];
        std::string user;
        kv::Variant value;
        handle->call([&](kv::ServerObject& object) {
            dynamic_cast<kv::objects::ITalvoSession&>(object).GetUserName(descriptor, user, value);
        });
        // An empty name counts as a failure too; with no error result to decode, the message says
        // "no name".
        if ((!value.isEmpty() || user.empty()) && failures++ == 0) {
            const auto result = kv::TVarResult::VResultToVarResult(value);
            std::cerr << "GetUserName: " << (result ? result->Message + " " + result->NativeMessage : "no name") << "\n";
        }
        benchmark::DoNotOptimize(user);
    }
    if (failures != 0) state.SkipWithError("session call failed");
}

objectsbench::SignOnFixture BuildSqliteInstallation(const fs::path& folder, const fs::path& dictionary)
{
    const fs::path keys = fs::path(KV_DEMO_KEYS);
    const fs::path common = kv::sysinfo::CommonDataFolder() / "Keys";
    fs::create_directories(common);
    // The private key is copied under the common data folder with owner-only read and write. The
    // Sistema folder is created to match the server system folder that main gives the sysinfo
    // source.
    fs::copy_file(keys / "dictionary-private.pem", common / "Dictionary.pem", fs::copy_options::overwrite_existing);
    fs::permissions(common / "Dictionary.pem", fs::perms::owner_read | fs::perms::owner_write);
    fs::create_directories(folder / "Sistema");
    kv::Connection build(kv::DatabaseType::SQLITE, "Data Source=" + dictionary.string());
    build.Open();
    kv::demo::LargeInstallationSize size;
    const kv::demo::PasswordCipher cipher = kv::demo::CipherWithKey(keys / "dictionary-public.pem");
    objectsbench::SignOnFixture fixture;
    // The large installation and the sign-on fixture are written inside the same builder callback,
    // with the password enciphered by the public key.
    kv::demo::BuildDictionaryWith(build, [&](kv::Connection& c) {
        kv::demo::LoadLargeInstallation(c, size, cipher);
        fixture = objectsbench::AddSignOnFixture(c, folder, kKey, cipher("demo"));
    });
    build.Close();
    return fixture;
}

// Each benchmark's time per call (the median of its repetitions, if any), and the validation against
// the lookup.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // With repetitions, the median stands for the benchmark (aggregates come after the runs).
        for (const Run& run : runs) {
            // Keyed by run_name, which carries no aggregate suffix, so with repetitions the median
            // replaces the per-repetition times that came before it. The times are stored before
            // the console prints.
            if (run.run_type == Run::RT_Iteration || run.aggregate_name == "median")
                times_[run.run_name.str()] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    const std::map<std::string, double>& times() const { return times_; }
    // Prints nothing without the lookup time. With a validation time of 12.0 and a lookup of 0.4,
    // the line ends "30.0x".
    void Ratio() const
    {
        const auto lookup = times_.find("LookupByDescriptors");
        if (lookup == times_.end()) return;
        for (const char* name : {"ValidateClientDescriptor", "FrameCall"}) {
            const auto measured = times_.find(name);
            if (measured == times_.end()) continue;
            std::cout << name << " / GetSessionByDescriptors with " << kSessions << " sessions: " << std::fixed
                      << std::setprecision(1) << measured->second / lookup->second << "x\n";
        }
    }

private:
    std::map<std::string, double> times_;
};

} // namespace

int main(int argc, char** argv)
{
    // mkdtemp fills in the X's; KOVEX_ROOT then puts every common data folder under the temporary
    // one.
    char folder[] = "/tmp/kv-bench-objects-XXXXXX";
    if (!mkdtemp(folder)) return 1;
    setenv("KOVEX_ROOT", folder, 1);
    int status = 0;
    {
        // Both seams last for the whole block, until after the host is released below.
        kv::sysinfo::testing::FakeSysInfoSource source;
        kv::sysinfo::ScopedSysInfoSource seam(source);
        BenchComputer computer;
        kv::ScopedSeam<kv::ComputerNameSource> name(computer);
        try {
            const fs::path dictionary = fs::path(folder) / "Diccionario.sqlite";
            const objectsbench::SignOnFixture fixture = BuildSqliteInstallation(folder, dictionary);
            // The server's settings point the dictionary at the SQLite file just built and its
            // system folder at Sistema, and "servers 0" lists the one key. They are in place
            // before Keys() and Host() first build the data objects.
            source.set(std::string("server ") + kKey + " 0",
                       std::string("HlNumber=") + kKey + "\r\nServerVersion=<S>9.10.000\r\nServerSystemDir=<S>" +
                           folder + "/Sistema/\r\nCountryCustomization=<S>CL\r\nDictionaryName=<S>" +
                           dictionary.string() + "\r\nDictionaryTypeDB=<S>SQLITE\r\n");
            source.set("servers 0", std::string(kKey) + "\r\n");
            // Building both session tables here keeps their set-up out of the first benchmark's
            // timing.
            Keys();
            Host();
            for (auto* b : {benchmark::RegisterBenchmark("LookupByDescriptors", BM_LookupByDescriptors),
                            benchmark::RegisterBenchmark("ValidateClientDescriptor", BM_ValidateClientDescriptor),
                            benchmark::RegisterBenchmark("FrameCall", BM_FrameCall)})
                b->Unit(benchmark::kMicrosecond);
            objectsbench::RegisterSignOnBenchmarks(Host().host, fixture);
            benchmark::Initialize(&argc, argv);
            RatioReporter reporter;
            benchmark::RunSpecifiedBenchmarks(&reporter);
            benchmark::Shutdown();
            reporter.Ratio();
            objectsbench::PrintSignOnSummary(reporter.times());
        } catch (const std::exception& e) {
            std::cerr << "bench_objects: " << e.what() << "\n";
            status = 1;
        }
        // The host is dropped while the seams are still installed, as the note on hostServer asks.
        kv::objects::CoTalvoData::SetHost(nullptr);
        hostServer.reset();
    }
    // Runs on success and on failure, after every object using the folder is gone.
    fs::remove_all(folder);
    return status;
}
