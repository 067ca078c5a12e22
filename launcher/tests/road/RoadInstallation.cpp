#include "RoadInstallation.h"

#include "launcher/core/UsagePing.h"
#include "platform/logon/LogOnServerPlace.h"
#include "platform/sysinfo/TKvSysInfoGateWay.h"
#include "runtime/data/connection/Connection.h"
#include "runtime/os/Os.h"
#include "runtime/registry/Registry.h"

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace kv::launcher::road {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr const char* Installation = demo::DemoServices::Installation;

// The demo dictionary's files list holds no launcher; the road's one is a version ahead of the
// copy the self-update test runs.
void AddLauncherToFilesList(Connection& dictionary)
{
    const Variant row[] = {Variant(99), Variant(LauncherFileName), Variant("Lanzador"), Variant("BIN"),
                           Variant(HeldLauncherVersion), Variant("1.0.0.0"), Variant("N")};
    dictionary.Execute("INSERT INTO Archivo (IdArchivo, NombreArchivo, DescArchivo, DirectorioCliente, "
                       "VersionArchivo, MinimaVersionSoportada, Registrable) VALUES (?, ?, ?, ?, ?, ?, ?)",
                       row);
}

// Replaces `from` by `to` in a record of the installation. The service reads the records from
// their files, which install.sh has put in place before the dictionary is built.
void AmendRecord(const fs::path& root, const std::string& record, const std::string& from, const std::string& to)
{
    const fs::path file = root / "ProgramData/Kovex/SysInfo/installations/DEMO01%2F001" / record;
    std::string text = ReadText(file);
    const auto at = text.find(from);
    if (at == std::string::npos)
        throw std::runtime_error("sin " + from + " en " + file.string());
    text.replace(at, from.size(), to);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

void CopyProgram(const fs::path& from, const fs::path& to)
{
    fs::create_directories(to.parent_path());
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    fs::permissions(to, fs::perms(0755));
}

void RunToEnd(std::vector<std::string> arguments, const fs::path& outputs)
{
    demo::ChildProcess program(std::move(arguments), outputs);
    if (program.WaitExit(30s) != 0)
        throw std::runtime_error("falló " + outputs.filename().string() + ":\n" + program.Output() + program.Errors());
}

} // namespace

RoadInstallation::RoadInstallation(RoadExtras extras) : root_(fs::canonical(folder_.path())), extras_(std::move(extras))
{
    // What the programs started below take from this process's environment.
    for (const char* name : {"KOVEX_LOGON_SOCKET", "KOVEX_UPDATE_SOURCE", "KOVEX_UPDATE_TARGET", "KOVEX_MODULE_REPORT"})
        ::unsetenv(name);
    ::setenv("KOVEX_INSTALLATION", Installation, 1);
    ::setenv("KOVEX_UPDATE_LOG", UpdateLog().c_str(), 1);

    demo::DemoServicesSetup setup;
    setup.root = root_;
    setup.sources = KV_DEMO_SOURCES;
    setup.sysinfoProgram = KV_SYSINFOD;
    setup.hostProgram = KV_VOSTRELD;
    setup.serverLibrary = KV_VOSTREL_LIBRARY;
    // The demo installation keeps automatic updates off; the road signs on with them on.
    setup.amendDictionary = [this](Connection& dictionary) {
        AddLauncherToFilesList(dictionary);
        AmendRecord(root_, "client.3.txt", "UpdateAutomatico=<B>False", "UpdateAutomatico=<B>True");
        if (!extras_.keyboard.empty())
            AmendRecord(root_, "client.3.txt", "MostrarTeclado=<B>False", "MostrarTeclado=<B>True");
        if (!extras_.dashboardService.empty()) StartDashboardService();
    };
    services_ = std::make_unique<demo::DemoServices>(setup);
    ::setenv("KOVEX_SESSION_SOCKET", SessionSocket().c_str(), 1);

    if (!extras_.pingService.empty()) StartPingService();
    if (!extras_.adminProcesses.empty()) StartAdministrationServer();
    StartLogOnServer();
    InstallPrograms();
}

// The service decrypts the viewer's password with the sibling programs' private key, which it
// wants owner-only; the launcher encrypts with the public one under KOVEX_ROOT. Under that layer
// lies the password kvlogond keeps, enciphered with the installation's public password key: the
// service deciphers it with the private one, which install.sh has put owner-only in the common
// data folder. The demo's record names the service's usual port: the road's listens where it was
// given.
void RoadInstallation::StartDashboardService()
{
    const fs::path keys = root_ / "keys";
    fs::create_directories(keys);
    for (const char* name : {"sibling-public.pem", "sibling-private.pem"})
        fs::copy_file(fs::path(KV_DEMO_SOURCES) / "keys" / name, keys / name, fs::copy_options::overwrite_existing);
    fs::permissions(keys / "sibling-private.pem", fs::perms::owner_read | fs::perms::owner_write);
    fs::permissions(keys / "sibling-public.pem", fs::perms(0644));
    dashboard_ = std::make_unique<os::testing::ListeningProcess>(
        extras_.dashboardService.string(),
        std::vector<std::string>{"--data", extras_.dashboardData.string(), "--key", (keys / "sibling-private.pem").string(),
                                 "--password-key", (root_ / "ProgramData/Kovex/Keys/Dictionary.pem").string(),
                                 "--port", "0"});
    AmendRecord(root_, "client.1.txt", "http://127.0.0.1:9099/Apertura",
                "http://127.0.0.1:" + std::to_string(dashboard_->port()) + "/Apertura");
}

// The ping address is the machine's setting; nothing in the installation names it.
void RoadInstallation::StartPingService()
{
    ping_ = std::make_unique<os::testing::ListeningProcess>(
        extras_.pingService.string(), std::vector<std::string>{"--log", PingLog().string(), "--port", "0"});
    auto key = RegistryKey::open(Hive::LocalMachine, PingAddressKey, RegistryKey::Mode::Create);
    if (!key) throw std::runtime_error("no se pudo crear la clave del ping");
    key->writeString(PingAddressValue, "http://127.0.0.1:" + std::to_string(ping_->port()));
}

RoadInstallation::~RoadInstallation()
{
    if (logond_) logond_->Stop();
    if (admproc_) admproc_->Stop();
}

// kvadmprocd checks each caller's descriptor with the session server and reads the hot-fix list
// from its own folder.
void RoadInstallation::StartAdministrationServer()
{
    const fs::path folder = root_ / "admproc";
    fs::create_directories(folder);
    fs::copy_file(extras_.hotFixes, folder / "HotFixInstalados.txt", fs::copy_options::overwrite_existing);
    admproc_ = std::make_unique<demo::ChildProcess>(
        std::vector<std::string>{extras_.adminProcesses.string(), "--socket", (folder / "admproc.sock").string(),
                                 "--folder", folder.string(), "--session-socket", SessionSocket()},
        folder / "kvadmprocd");
    admprocSocket_ = admproc_->WaitForOutput(std::regex("kvadmprocd: listening on (.*)"), 30s);
}

// kvlogond listens at this account's own place under the root, where the launcher and the module
// programs look for it.
void RoadInstallation::StartLogOnServer()
{
    const fs::path ini = root_ / "kvlogond.ini";
    std::ofstream(ini) << "[LogOn]\r\nPasswordKeyFile=" << KV_DEMO_SOURCES
                       << "/sysinfo/keys/dictionary-public.pem\r\nDomain=CENTRAL\r\n";
    // The administration processes' server, when there is one, serves the component ADM_PROC.
    if (admproc_)
        std::ofstream(ini, std::ios::app) << "AppServer=" << admprocSocket_
                                          << "\r\n[Components]\r\nADM_PROC={BDE484FB-4354-4FFD-98FA-4A3387EA4A38},"
                                             "KvAdmProc.Procesos\r\n";
    logond_ = std::make_unique<demo::ChildProcess>(
        std::vector<std::string>{KV_LOGOND, "--config", ini.string(), "--session-socket", SessionSocket()},
        root_ / "kvlogond");
    const std::string socket = logond_->WaitForOutput(std::regex("kvlogond: listening on (.*)"), 30s);
    if (fs::path(socket) != logon::LogOnServerSocket())
        throw std::runtime_error("kvlogond escucha en " + socket + ", no en " + logon::LogOnServerSocket().string());
}

void RoadInstallation::InstallPrograms()
{
    systemFolder_ = sysinfo::TKvSysInfoGateWay::SysClient(Installation)->SystemDir();
    programFolder_ = systemFolder_ / "BIN";
    if (!extras_.keyboard.empty()) CopyProgram(extras_.keyboard, KeyboardProgram());
    // ana's client settings, where the launcher reads the consent to the usage ping: given.
    if (!extras_.pingService.empty()) {
        const fs::path working = sysinfo::TKvSysInfoGateWay::SysClient(Installation)->WorkingDir();
        fs::create_directories(working);
        std::ofstream(working / "Cliente_ana.ini", std::ios::binary) << "[Ping]\r\nHabilitado=1\r\n";
    }
    if (!extras_.dashboardPictures.empty()) fs::create_directories(systemFolder_);
    if (!extras_.dashboardPictures.empty())
        for (const auto& picture : fs::directory_iterator(extras_.dashboardPictures))
            if (picture.path().extension() == ".gif")
                fs::copy_file(picture.path(), systemFolder_ / picture.path().filename(),
                              fs::copy_options::overwrite_existing);
    RunToEnd({"/bin/sh", KV_INSTALL_MODULE_PROGRAMS, programFolder_.string(), KV_MODULE,
              std::string(KV_DEMO_SOURCES) + "/dictionary/demo-dictionary.txt"},
             root_ / "install-module-programs");

    const auto platform = sysinfo::TKvSysInfoGateWay::SysPlatformClientNewInstance();
    CopyProgram(KV_UPDATE_ADMINISTRATOR, fs::path(platform->CommonFilesKovexClient()) / "TalvoUpdateAdministrator.exe");

    oldLauncher_ = root_ / "Lanzador" / LauncherFileName;
    CopyProgram(os::executablePath(), oldLauncher_);
}

// The platform's programs, the keyboard among them, live in the platform client's folder.
fs::path RoadInstallation::KeyboardProgram() const
{
    return fs::path(sysinfo::TKvSysInfoGateWay::SysPlatformClientNewInstance()->CommonFilesKovexClient()) / "kvteclado";
}

std::string ReadText(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string WaitForText(const fs::path& file, std::chrono::milliseconds limit,
                        const std::function<bool(const std::string&)>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        std::error_code ec;
        if (fs::exists(file, ec)) {
            std::string text = ReadText(file);
            if (done(text)) return text;
        }
        if (std::chrono::steady_clock::now() >= deadline) return {};
        std::this_thread::sleep_for(20ms);
    }
}

} // namespace kv::launcher::road
