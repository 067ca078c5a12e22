// Loading a 2,000-row module menu into the in-memory tree against reading the same recordset.

#include "launcher/core/MenuAdapterTalvo.h"
#include "platform/sysinfo/SysInfoSource.h"
#include "runtime/data/Recordset.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace kv;
using namespace kv::launcher;

constexpr std::int32_t kModule = 10001;

// 20 folders, each with 9 subfolders of 10 items: 2,000 rows.
RecordsetRef makeMenu()
{
    RecordsetRef rs = Recordset::Create();
    rs->Fields().Append("NumeroAcceso", adInteger);
    rs->Fields().Append("DescripcionMenu", adVarWChar, 255);
    rs->Fields().Append("Nivel", adInteger);
    rs->Fields().Append("NombreExe", adVarWChar, 255);
    rs->Fields().Append("ParametroExe", adVarWChar, 255);
    rs->Fields().Append("DirectorioExe", adVarWChar, 255);
    rs->Fields().Append("ArchivoAyuda", adVarWChar, 20);
    rs->Open();
    std::int32_t access = 1;
    auto row = [&](const std::string& text, int level, const std::string& program) {
        const bool folder = program.empty();
        rs->LoadRow(std::vector<Variant>{Variant(access++), Variant(text), Variant(level), Variant(program),
                                         Variant(folder ? "" : "/MODO=1"), Variant(""), Variant(folder ? "" : "812")});
    };
    for (int f = 0; f < 20; ++f) {
        row("Gestión de ventas " + std::to_string(f), 1, "");
        for (int s = 0; s < 9; ++s) {
            row("Comprobantes y facturación " + std::to_string(s), 2, "");
            for (int i = 0; i < 10; ++i) row("Factura electrónica número " + std::to_string(i), 3, "ventas.exe");
        }
    }
    return rs;
}

const RecordsetRef& menu()
{
    static const RecordsetRef rs = makeMenu();
    return rs;
}

class BenchCompany : public logon::ILogOnCompany {
public:
    Variant ModulesRecordset(std::int32_t, Variant&) override
    {
        RecordsetRef rs = Recordset::Create();
        rs->Fields().Append("NumeroModulo", adInteger);
        rs->Fields().Append("DescripcionMenu", adVarWChar, 50);
        rs->Open();
        rs->LoadRow(std::vector<Variant>{Variant(kModule), Variant("&Ventas")});
        return Variant(rs);
    }
    Variant MenuItems(std::int32_t, std::int32_t, Variant&) override { return Variant(menu()); }
    std::string HelpFileName(std::int32_t, std::int32_t) override { return {}; }
    std::string CompanyId() override { return "1"; }
    std::string CompanyName() override { return {}; }
    std::string CompanyHint() override { return {}; }
    std::string ClientDescriptor() override { return {}; }
};

class BenchSession : public logon::ILogOnSession {
public:
    std::string CountryCode() override { return "AR"; }
    std::string SystemKind() override { return {}; }
    Variant PictureVariant() override { return {}; }
};

class BenchLogOn : public logon::ILogOn {
public:
    bool LogOn(const std::string&, bool, const std::string&, const std::string&, const std::string&,
               const std::string&, std::int32_t, std::int32_t, std::int32_t, std::string&) override
    {
        return true;
    }
    bool LogOnVariant1(const std::string&, bool, const std::string&, const std::string&, const std::string&,
                       std::int32_t, std::int32_t, std::int32_t, std::string&) override
    {
        return true;
    }
    bool LogOnVariant2(const std::string&, bool, const std::string&, const std::string&, const std::string&,
                       std::int32_t, std::int32_t, std::int32_t, std::string&) override
    {
        return true;
    }
    bool ChangeCompany(std::int32_t, std::string&) override { return false; }
    void Reconnect() override {}
    void LogOff() override {}
    void WriteLogLine(const std::string&) override {}
    std::string GetProgramVersion(const std::string&) override { return {}; }
    std::string GetInstallationId() override { return "BENCH00001"; }
    std::string GetServerName() override { return {}; }
    std::string GetProgramFolder() override { return {}; }
    std::string GetClientFolder() override { return {}; }
    std::string GetPlatformVersion() override { return {}; }
    std::string GetLogOnStatusText() override { return {}; }
    std::int32_t GetLogOnStatus() override { return 0; }
    std::shared_ptr<logon::ILogOnUser> GetUser() override { return {}; }
    std::shared_ptr<logon::ILogOnCompany> GetCompany() override { return company_; }
    std::shared_ptr<logon::ILogOnSession> GetSession() override { return session_; }
    std::shared_ptr<logon::ILogOnErrorInfo> GetErrorInfo() override { return {}; }

private:
    std::shared_ptr<BenchCompany> company_ = std::make_shared<BenchCompany>();
    std::shared_ptr<BenchSession> session_ = std::make_shared<BenchSession>();
};

// The installation's system folder holds an "IdMenu.lst" that hides nothing of this menu.
class BenchSysInfo : public sysinfo::SysInfoSource {
public:
    explicit BenchSysInfo(std::string folder) : folder_(std::move(folder)) {}
    std::string CachedGetClient(const std::string& Key, int) override
    {
        return "HLNumber=" + Key + "\r\nSystemDir=" + folder_ + "\r\n";
    }
    std::string GetClients(int) override { return {}; }
    std::string GetServer(const std::string&, int) override { return {}; }
    std::string GetServers(int) override { return {}; }
    std::string CachedGetPlatformClient() override { return {}; }

private:
    std::string folder_;
};

void BM_ReadRecordset(benchmark::State& state)
{
    Recordset& rs = *menu();
    for (auto _ : state) {
        std::size_t total = 0;
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
            total += static_cast<std::size_t>(rs.Value("NumeroAcceso").toInt32());
            total += static_cast<std::size_t>(rs.Value("Nivel").toInt32());
            for (const char* field : {"DescripcionMenu", "NombreExe", "ParametroExe", "DirectorioExe", "ArchivoAyuda"})
                total += rs.Value(field).toString().size();
        }
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_ReadRecordset)->Unit(benchmark::kMicrosecond);

void BM_LoadModuleMenu(benchmark::State& state)
{
    auto server = std::make_shared<BenchLogOn>();
    auto logueo = std::make_unique<TLogueo>("bench_menu", 0, "bench", [server] { return server; },
                                            std::vector<std::string>{"BENCH00001"});
    std::string message;
    if (!logueo->LogOn(0, false, "u", "p", "1", 0, 0, message)) {
        state.SkipWithError(("no sign-on: " + message).c_str());
        return;
    }
    TMenuAdapterTalvo adapter(std::move(logueo));
    adapter.SetMenuTreeFactory([](const TModuleObject&) { return std::make_unique<TMenuTree>(); });
    adapter.GetModules();
    for (auto _ : state) {
        adapter.LoadModuleMenu(kModule);
        benchmark::DoNotOptimize(adapter.GetModules().Objects(0).MenuTree->Count());
    }
    if (adapter.GetModules().Objects(0).MenuTree->Count() != 2000) state.SkipWithError("the menu did not load");
}
BENCHMARK(BM_LoadModuleMenu)->Unit(benchmark::kMicrosecond);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Iteration || median)
                micros[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
    }
    std::map<std::string, double> micros;
};

} // namespace

int main(int argc, char** argv)
{
    // A root of its own: the log settings and the list file never touch the machine's.
    std::string root = (std::filesystem::temp_directory_path() / "kv-menu-bench-XXXXXX").string();
    if (!::mkdtemp(root.data())) return 1;
    ::setenv("KOVEX_ROOT", root.c_str(), 1);
    { std::ofstream(root + "/IdMenu.lst") << "[EXCLUDE_AR]\r\n99999\r\n"; }
    BenchSysInfo sysInfo(root + "/");
    sysinfo::ScopedSysInfoSource scope(sysInfo);

    std::cout << "menu: " << menu()->RecordCount() << " rows\n";
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const double base = reporter.micros["BM_ReadRecordset"];
    const double load = reporter.micros["BM_LoadModuleMenu"];
    if (base > 0)
        std::cout << std::fixed << std::setprecision(2) << "LoadModuleMenu / reading the recordset: " << load / base
                  << "x (aim: at most 2x)\n";
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    return 0;
}
