// The object runtime's costs on the paths every served call takes: a late-bound call through a
// dispatch table against a direct virtual call of the same work; one activation of a pooled data
// object (take from the pool, activate, one call, deactivate, give back) against the same call on
// an object already live; a session-properties text of all 30 fields written and read against a
// plain copy of that text.

#include "runtime/com/DispatchTable.h"
#include "runtime/complus/ComPlusHost.h"
#include "runtime/complus/ObjectHandle.h"
#include "server/objects/SessionPropertiesText.h"
#include "server/objects/TalvoCreators.h"
#include "server/objects/Vostrel_TLB.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace bench {

// The direct call's side: an interface whose object the compiler cannot see, so each call reads the
// object's vtable. Outside the unnamed namespace, so the compiler cannot know every class that
// derives from it and call the one override unchecked.
class Lookup {
public:
    virtual ~Lookup() = default;
    virtual std::int32_t valueFor(std::int32_t key) = 0;
};

// Out of line, so the call is made rather than inlined after a guess at the object's type.
class CachedLookup : public Lookup {
public:
    [[gnu::noinline]] std::int32_t valueFor(std::int32_t key) override { return cached_ + key; }

private:
    std::int32_t cached_ = 41;
};

} // namespace bench

namespace {

// Stands in for the data object: pooled, it keeps one value across activations (its "cache"),
// filled once at initialisation, and serves one method that reads it and ends the activation.
class CachedData : public kv::ServerObject, public kv::DispatchObject {
public:
    void Initialize() override { cached_ = 41; }
    bool CanBePooled() const override { return true; }

    std::int32_t valueFor(std::int32_t key, bool endActivation)
    {
        if (endActivation) SetComplete();
        return cached_ + key;
    }

    static constexpr kv::DispId kValueFor = 1;
    static constexpr kv::DispId kPeek = 2;

private:
    static const kv::DispatchTableOf<CachedData>& table()
    {
        static const kv::DispatchTableOf<CachedData> table =
            kv::DispatchTableOf<CachedData>("Bench.CachedData")
                .method(kValueFor, "ValueFor", 1,
                        [](CachedData& d, const kv::DispatchArgs& a) { return d.valueFor(a.get<std::int32_t>(0), true); })
                .method(kPeek, "Peek", 1,
                        [](CachedData& d, const kv::DispatchArgs& a) { return d.valueFor(a.get<std::int32_t>(0), false); });
        return table;
    }
    const kv::DispatchTable& dispatchTable() const noexcept override { return table(); }

    std::int32_t cached_ = 0;
};

void BM_DirectVirtualCall(benchmark::State& state)
{
    std::unique_ptr<bench::Lookup> lookup = std::make_unique<bench::CachedLookup>();
    // Read back through a volatile each time: the compiler cannot know the object's type, so it
    // cannot turn the call into a direct one.
    bench::Lookup* volatile opaque = lookup.get();
    std::int32_t key = 1;
    for (auto _ : state) {
        bench::Lookup* target = opaque;
        benchmark::DoNotOptimize(key);
        std::int32_t value = target->valueFor(key);
        benchmark::DoNotOptimize(value);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DirectVirtualCall);

// Invoke by dispatch id, as the host does with a call off the wire: one argument in, one result out.
void BM_InvokeDispatch(benchmark::State& state)
{
    auto data = std::make_unique<CachedData>();
    data->Initialize();
    kv::IDispatchObj* target = data.get();
    kv::Variant args[1] = {kv::Variant(std::int32_t{1})};
    kv::Variant result;
    for (auto _ : state) {
        benchmark::DoNotOptimize(target);
        kv::HResult hr = target->Invoke(CachedData::kPeek, kv::DISPATCH_METHOD, args, &result, nullptr);
        benchmark::DoNotOptimize(hr);
        benchmark::DoNotOptimize(result);
        benchmark::ClobberMemory();
    }
    if (result.toInt32() != 42) state.SkipWithError("wrong result");
}
BENCHMARK(BM_InvokeDispatch);

std::unique_ptr<kv::ObjectHandle> pooledDataHandle()
{
    auto host = std::make_shared<kv::ComPlusHost>("BENCH");
    host->registerPooledClass(kv::objects::ProgId_TalvoData, [] { return std::make_unique<CachedData>(); },
                              kv::PoolSettings{1, std::chrono::milliseconds(30000)});
    kv::objects::CoTalvoData::SetHost(host);
    auto handle = kv::objects::CoTalvoData::Create();
    kv::objects::CoTalvoData::SetHost(nullptr);
    return handle;
}

void callThrough(kv::ObjectHandle& handle, kv::DispId member, kv::Variant& result)
{
    handle.call([&](kv::ServerObject& object) {
        kv::Variant args[1] = {kv::Variant(std::int32_t{1})};
        dynamic_cast<kv::IDispatchObj&>(object).Invoke(member, kv::DISPATCH_METHOD, args, &result, nullptr);
    });
}

// One activation a call: the pool hands out its one object, it is activated, serves the call, ends
// the activation and goes back to the pool with its cached value.
void BM_PooledActivation(benchmark::State& state)
{
    auto handle = pooledDataHandle();
    kv::Variant result;
    callThrough(*handle, CachedData::kValueFor, result);   // the pool's object is made and initialised once
    for (auto _ : state) {
        callThrough(*handle, CachedData::kValueFor, result);
        benchmark::DoNotOptimize(result);
    }
    if (handle->isActive() || result.toInt32() != 42) state.SkipWithError("activation did not end");
}
BENCHMARK(BM_PooledActivation);

// The same call on an object left live by the call before: what the handle costs without the
// activation's own work.
void BM_CallOnLiveObject(benchmark::State& state)
{
    auto handle = pooledDataHandle();
    kv::Variant result;
    callThrough(*handle, CachedData::kPeek, result);
    for (auto _ : state) {
        callThrough(*handle, CachedData::kPeek, result);
        benchmark::DoNotOptimize(result);
    }
    if (!handle->isActive()) state.SkipWithError("the object was not kept live");
}
BENCHMARK(BM_CallOnLiveObject);

kv::objects::recSessionProperties everyFieldSet()
{
    kv::objects::recSessionProperties s;
    s.UserName = "ANA";
    s.IdUsuario = 17;
    s.CompanyName = "Ferretería Norte";
    s.TerminalName = "CAJA-2";
    s.UserDescriptor = "(abcdefghij}ABCDEFGH";
    s.CompanyDescriptor = "0123456789(){}[]<>=?";
    s.IdDomain = 3;
    s.Domain = "NORTE";
    s.FullUserName = "Ana Pérez";
    s.UserQryType = kv::objects::qtCompleja;
    s.UserType = kv::objects::ufNetwork;
    s.Password = "s3creta";
    s.IdCompany = 2;
    s.StrConnection = "Provider=SQLOLEDB;Data Source=db1;Initial Catalog=norte;User ID=talvo;Password=p=q";
    s.StrConnectionShape = "Provider=MSDataShape;Data Provider=SQLOLEDB;Data Source=db1;Initial Catalog=norte";
    s.FinderMaxRecords = 500;
    s.MultidimMaxRecords = 1000;
    s.MaxReportSize = 20000;
    s.TotalAccess = true;
    s.MaxFinder = false;
    s.OLAPServer = "olap1";
    s.OLAPDatabase = "Ventas";
    s.AuditLogical = true;
    s.AuditSecurity = false;
    s.AuditTechnical = true;
    s.DomainLong = "norte.local";
    s.DomainMaxUsers = 25;
    s.DomainMaxCompanies = 4;
    s.HlNumber = "HL00012345";
    s.CountryCode = "ES";
    return s;
}

void BM_PropertiesTextWrite(benchmark::State& state)
{
    const auto session = everyFieldSet();
    for (auto _ : state) {
        std::string text = kv::objects::SessionRecordToText(session);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_PropertiesTextWrite);

void BM_PropertiesTextRead(benchmark::State& state)
{
    const std::string text = kv::objects::SessionRecordToText(everyFieldSet());
    for (auto _ : state) {
        auto session = kv::objects::SessionRecordFromText(text);
        benchmark::DoNotOptimize(session);
    }
    if (kv::objects::SessionRecordFromText(text) != everyFieldSet()) state.SkipWithError("text did not round-trip");
}
BENCHMARK(BM_PropertiesTextRead);

// The least any handling of the text costs: one copy of it.
void BM_CopyPropertiesText(benchmark::State& state)
{
    const std::string text = kv::objects::SessionRecordToText(everyFieldSet());
    for (auto _ : state) {
        std::string copy = text;
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_CopyPropertiesText);

// Prints the console report and remembers each benchmark's time for the ratios: the median when
// runs are repeated (--benchmark_repetitions), the one run's otherwise.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !medians.count(run.run_name.str()))
                nanos[run.run_name.str()] = run.GetAdjustedRealTime();
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                nanos[run.run_name.str()] = run.GetAdjustedRealTime();
                medians.insert(run.run_name.str());
            }
        }
    }
    std::set<std::string> medians;
    std::map<std::string, double> nanos;
};

void printRatio(const RatioReporter& reporter, const std::string& name, const std::string& baseline)
{
    auto it = reporter.nanos.find(name);
    auto base = reporter.nanos.find(baseline);
    if (it == reporter.nanos.end() || base == reporter.nanos.end() || base->second <= 0) return;
    std::cout << name << " / " << baseline << ": " << it->second / base->second << "x\n";
}

// Aims are per activation and per text; a text counts written and read once each.
void printAim(const std::string& what, double nanos, double aimMicros)
{
    std::cout << what << ": " << nanos / 1000.0 << " us (aim under " << aimMicros << " us: "
              << (nanos < aimMicros * 1000.0 ? "met" : "missed") << ")\n";
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    printRatio(reporter, "BM_InvokeDispatch", "BM_DirectVirtualCall");
    printRatio(reporter, "BM_PooledActivation", "BM_CallOnLiveObject");
    printRatio(reporter, "BM_PooledActivation", "BM_DirectVirtualCall");
    printRatio(reporter, "BM_PropertiesTextWrite", "BM_CopyPropertiesText");
    printRatio(reporter, "BM_PropertiesTextRead", "BM_CopyPropertiesText");
    const auto& n = reporter.nanos;
    if (n.count("BM_PooledActivation")) printAim("one activation", n.at("BM_PooledActivation"), 2);
    if (n.count("BM_PropertiesTextWrite") && n.count("BM_PropertiesTextRead"))
        printAim("one text written and read", n.at("BM_PropertiesTextWrite") + n.at("BM_PropertiesTextRead"), 5);
    return 0;
}
