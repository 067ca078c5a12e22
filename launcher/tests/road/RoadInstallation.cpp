#include "RoadInstallation.h"

#include "platform/logon/LogOnServerPlace.h"
#include "platform/sysinfo/TKvSysInfoGateWay.h"
#include "runtime/data/connection/Connection.h"
#include "runtime/os/Os.h"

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

// The demo installation keeps automatic updates off; the road signs on with them on. The service
// reads the record from the file, which install.sh has put in place before the dictionary is built.
void TurnAutomaticUpdatesOn(const fs::path& root)
{
    const fs::path record = root / "ProgramData/Kovex/SysInfo/installations/DEMO01%2F001/client.3.txt";
    std::string text = ReadText(record);
    const auto at = text.find("UpdateAutomatico=<B>False");
    if (at == std::string::npos)
        throw std::runtime_error("sin UpdateAutomatico en " + record.string());
    text.replace(at, std::string("UpdateAutomatico=<B>False").size(), "UpdateAutomatico=<B>True");
    std::ofstream(record, std::ios::binary | std::ios::trunc) << text;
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

RoadInstallation::RoadInstallation() : root_(fs::canonical(folder_.path()))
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
    setup.amendDictionary = [this](Connection& dictionary) {
        AddLauncherToFilesList(dictionary);
        TurnAutomaticUpdatesOn(root_);
    };
    services_ = std::make_unique<demo::DemoServices>(setup);
    ::setenv("KOVEX_SESSION_SOCKET", SessionSocket().c_str(), 1);

    StartLogOnServer();
    InstallPrograms();
}

RoadInstallation::~RoadInstallation()
{
    if (logond_) logond_->Stop();
}

// kvlogond listens at this account's own place under the root, where the launcher and the module
// programs look for it.
void RoadInstallation::StartLogOnServer()
{
    const fs::path ini = root_ / "kvlogond.ini";
    std::ofstream(ini) << "[LogOn]\r\nPasswordKeyFile=" << KV_DEMO_SOURCES
                       << "/sysinfo/keys/dictionary-public.pem\r\nDomain=CENTRAL\r\n";
    logond_ = std::make_unique<demo::ChildProcess>(
        std::vector<std::string>{KV_LOGOND, "--config", ini.string(), "--session-socket", SessionSocket()},
        root_ / "kvlogond");
    const std::string socket = logond_->WaitForOutput(std::regex("kvlogond: listening on (.*)"), 30s);
    if (fs::path(socket) != logon::LogOnServerSocket())
        throw std::runtime_error("kvlogond escucha en " + socket + ", no en " + logon::LogOnServerSocket().string());
}

void RoadInstallation::InstallPrograms()
{
    programFolder_ = fs::path(sysinfo::TKvSysInfoGateWay::SysClient(Installation)->SystemDir()) / "BIN";
    RunToEnd({"/bin/sh", KV_INSTALL_MODULE_PROGRAMS, programFolder_.string(), KV_MODULE,
              std::string(KV_DEMO_SOURCES) + "/dictionary/demo-dictionary.txt"},
             root_ / "install-module-programs");

    const auto platform = sysinfo::TKvSysInfoGateWay::SysPlatformClientNewInstance();
    CopyProgram(KV_UPDATE_ADMINISTRATOR, fs::path(platform->CommonFilesKovexClient()) / "TalvoUpdateAdministrator.exe");

    oldLauncher_ = root_ / "Lanzador" / LauncherFileName;
    CopyProgram(os::executablePath(), oldLauncher_);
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
