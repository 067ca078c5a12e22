// Gateway reads: a cached client record and an uncached server record over the loopback channel to
// an in-process service, each against a baseline measured in the same run (parsing the same record
// text; the service's own dispatch of the same request without channel or socket). And deciphering
// a dictionary password with the kept settings and private key, against reading the settings file
// and the key file on every call.

#include "outside/sysinfo/SysInfoServer.h"
#include "outside/sysinfo/SysInfoService.h"
#include "platform/sysinfo/ServiceState.h"
#include "platform/sysinfo/SysInfoSettings.h"
#include "platform/sysinfo/KeyFiles.h"
#include "platform/sysinfo/TKvSysInfoGateWay.h"
#include "platform/sysinfo/TSPStringConnection.h"
#include "platform/crypto/EncryptText.h"
#include "runtime/ini/IniFile.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>

namespace {

using namespace kv::sysinfo;

// The installation key. Its slash appears as %2F in the record folder name below.
const char* const kKey = "DEMO01/001";
// A client record of name=<S>value lines separated by CRLF. BM_BaselineParseClient parses this
// same text.
const char* const kClient =
    "HLNumber=<S>DEMO01/001\r\nCountryCustomization=<S>CL\r\nSystemDir=<S>/opt/kovex/Sistema/\r\n"
    "ConfigDir=<S>/opt/kovex/Config/\r\nTipoSistema=<S>1\r\nWorkingDir=<S>/var/kovex/Trabajo/\r\n";
const char* const kServer =
    "HlNumber=<S>DEMO01/001\r\nDictionaryServer=<S>db01\r\nDictionaryName=<S>Diccionario\r\n"
    "DictionaryUserName=<S>kovex\r\nDictionaryTypeDB=<S>MSSQL\r\nTipoSistema=<S>1\r\n";

// A temporary KOVEX_ROOT with a running in-process service on an ephemeral port.
class BenchMachine {
public:
    // Order matters here: KOVEX_ROOT is set before CommonDataFolder is called. The server is
    // started before Services.Ini is written, because only then is its port known. The settings
    // are loaded for the pid file after that file exists.
    BenchMachine()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kvsysinfobench.XXXXXX").string();
        root_ = ::mkdtemp(pattern.data());
        ::setenv("KOVEX_ROOT", root_.c_str(), 1);
        const auto common = CommonDataFolder();
        write(common / "SysInfo/installations/DEMO01%2F001/client.txt", kClient);
        write(common / "SysInfo/installations/DEMO01%2F001/server.txt", kServer);
        // The channel key bytes are 1, 2, 3 and so on, written as uppercase hex with two digits
        // per byte: 1 becomes "01", 26 becomes "1A".
        ChannelKey key{};
        for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(i + 1);
        std::string hex;
        for (auto b : key) hex += "0123456789ABCDEF"[b >> 4], hex += "0123456789ABCDEF"[b & 15];
        write(common / "Keys/SysInfoChannel.key", hex);
        // Owner read only, set after writing, since the write needs the file writable.
        std::filesystem::permissions(common / "Keys/SysInfoChannel.key", std::filesystem::perms::owner_read);
        service_ = std::make_unique<SysInfoService>(RecordStore(common / "SysInfo"));
        // Port 0 lets the system pick a free port, which server_->port() then reports.
        server_ = std::make_unique<SysInfoServer>(*service_, key, 0);
        server_->Start();
        // Written with CRLF line endings. It holds only the Port entry.
        write(common / "Services.Ini", "[SysInfoService]\r\nPort=" + std::to_string(server_->port()) + "\r\n");
        PidFile::Write(LoadSysInfoSettings().pidFile, ServiceRunning);
        writeDictionaryKeys(common);
        // Files written long ago, as on a running server: the process keeps what it parsed.
        const auto longAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
        std::filesystem::last_write_time(common / "Services.Ini", longAgo);
        std::filesystem::last_write_time(common / "Keys/Dictionary.pem", longAgo);
    }
    const std::string& cipher() const { return cipher_; }
    // The server is stopped before its files are removed; removal errors are ignored.
    ~BenchMachine()
    {
        server_->Stop();
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    SysInfoService& service() { return *service_; }

private:
    // Generates a 2048-bit RSA pair. The private key goes to Keys/Dictionary.pem and the public
    // key outside Keys. The sample password is encrypted with the public key, so the decrypting
    // benchmarks need the private one.
    void writeDictionaryKeys(const std::filesystem::path& common)
    {
        EVP_PKEY* key = EVP_RSA_gen(2048);
        for (const bool isPrivate : {true, false}) {
            const auto file = common / (isPrivate ? "Keys/Dictionary.pem" : "dictionary-public.pem");
            FILE* out = std::fopen(file.c_str(), "w");
            if (isPrivate)
                PEM_write_PrivateKey(out, key, nullptr, nullptr, 0, nullptr, nullptr);
            else
                PEM_write_PUBKEY(out, key);
            std::fclose(out);
        }
        EVP_PKEY_free(key);
        // Restricted after writing, as with the channel key.
        std::filesystem::permissions(common / "Keys/Dictionary.pem", std::filesystem::perms::owner_read);
        cipher_ = kv::EncryptText("contraseña", common / "dictionary-public.pem");
    }
    static void write(const std::filesystem::path& file, const std::string& text)
    {
        std::filesystem::create_directories(file.parent_path());
        // Binary mode and truncation keep the CRLF text byte for byte and replace any earlier
        // content.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    }
    std::filesystem::path root_;
    std::unique_ptr<SysInfoService> service_;
    std::unique_ptr<SysInfoServer> server_;
    std::string cipher_;
};

// Set in main before any benchmark runs; the dispatch and decrypt benchmarks dereference it.
BenchMachine* machine = nullptr;

void BM_CachedClientRead(benchmark::State& state)
{
    // The first call, outside the timed loop, so every timed call is a cache hit.
    TKvSysInfoGateWay::SysClientNewInstance(kKey);   // fills the cache
    for (auto _ : state) benchmark::DoNotOptimize(TKvSysInfoGateWay::SysClientNewInstance(kKey));
}
BENCHMARK(BM_CachedClientRead)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_BaselineParseClient(benchmark::State& state)
{
    for (auto _ : state) benchmark::DoNotOptimize(std::make_unique<TSysClient>(kClient));
}
BENCHMARK(BM_BaselineParseClient)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_UncachedServerRead(benchmark::State& state)
{
    // No warm-up call: each iteration makes a full round trip over the channel to the service.
    for (auto _ : state) benchmark::DoNotOptimize(TKvSysInfoGateWay::SysServerNewInstance(kKey));
}
BENCHMARK(BM_UncachedServerRead)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_BaselineDispatchServer(benchmark::State& state)
{
    // A GetServer request for kKey with DataOption 0, passed straight to the service's Dispatch,
    // with no channel or socket.
    const RemoteRequest request{"Lib_SysInfo", "Svr_SysInfo", "GetServer",
                                {RemoteValue::String("HLNumber", kKey), RemoteValue::Integer("DataOption", 0)}};
    for (auto _ : state) benchmark::DoNotOptimize(machine->service().Dispatch(request));
}
BENCHMARK(BM_BaselineDispatchServer)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_DecryptConnectionStream(benchmark::State& state)
{
    for (auto _ : state) benchmark::DoNotOptimize(TSPStringConnection::DecryptConnectionStream(machine->cipher()));
}
BENCHMARK(BM_DecryptConnectionStream)->Repetitions(5)->ReportAggregatesOnly(true);

// What each call cost when nothing was kept: the settings file parsed, the key file checked, read
// and parsed, then the same deciphering.
void BM_BaselineDecryptReadingFiles(benchmark::State& state)
{
    for (auto _ : state) {
        const auto base = CommonDataFolder();
        const auto ini = kv::IniFile(base / "Services.Ini").load();
        // Services.Ini here has only Port, so this lookup yields the empty default, but the parse
        // and the search are still timed.
        benchmark::DoNotOptimize(ini.readString("SysInfoService", "DictionaryKeyFile", ""));
        const auto keyFile = base / "Keys/Dictionary.pem";
        // The permission check runs on every call here, before the key file is read.
        CheckOwnerOnlyKeyFile(keyFile, "clave privada del diccionario");
        benchmark::DoNotOptimize(kv::DecryptText(machine->cipher(), keyFile));
    }
}
BENCHMARK(BM_BaselineDecryptReadingFiles)->Repetitions(5)->ReportAggregatesOnly(true);

// Prints the console report and keeps each benchmark's median time.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    // With five repetitions and aggregates only, one median row per benchmark is kept. It is keyed
    // by function name, without the repetition suffix.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medianNanos[run.run_name.function_name] = run.GetAdjustedRealTime();
    }
    std::map<std::string, double> medianNanos;
};

} // namespace

int main(int argc, char** argv)
{
    // The machine lives until main returns, so the service outlives every benchmark and the
    // destructor then stops it.
    BenchMachine bench;
    machine = &bench;
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    auto& m = reporter.medianNanos;
    // Checks with count before indexing, so a missing name never inserts a zero. The line is
    // printed only when both ran and the baseline is positive.
    auto ratio = [&](const char* a, const char* b) {
        if (m.count(a) && m.count(b) && m[b] > 0)
            std::cout << a << ": median " << m[a] << " ns, " << m[a] / m[b] << "x " << b << "\n";
    };
    // Each pair sets the measured path against its baseline from the same run.
    ratio("BM_CachedClientRead", "BM_BaselineParseClient");
    ratio("BM_UncachedServerRead", "BM_BaselineDispatchServer");
    ratio("BM_DecryptConnectionStream", "BM_BaselineDecryptReadingFiles");
    return 0;
}
