/*
 * Builds a demo installation under its own root folder and runs the two services it needs, each as
 * a ChildProcess. The constructor's steps run in a fixed order: the install script, the dictionary
 * and company databases, kvsysinfod (whose port and socket go into Services.Ini), the server
 * files, and finally vostreld from an ini written here. If a step throws, the later steps never
 * run, and any child already started is stopped by its ChildProcess destructor when the members
 * are destroyed. The daemon's TCP port is read from its startup line and kept for Tcp().
 */
#include "demo/remote/DemoServices.h"

#include "demo/dictionary/CompanyDatabases.h"
#include "demo/dictionary/DictionaryBuilder.h"
#include "demo/dictionary/DictionaryFile.h"
#include "demo/dictionary/NetworkUser.h"
#include "demo/walk/DemoWalk.h"
#include "platform/app/TKvApplication.h"
#include "runtime/data/connection/Connection.h"
#include "runtime/ini/IniFile.h"
#include "server/dbstatus/DatabaseStatusWriter.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace kv::demo {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Runs a program to completion within 60 seconds. A nonzero code, a death by signal or a timeout
// (an empty optional, which compares unequal to 0) raises an error that carries both outputs.
void RunToEnd(std::vector<std::string> arguments, const fs::path& outputs)
{
    ChildProcess program(std::move(arguments), outputs);
    if (program.WaitExit(60s) != 0)
        throw std::runtime_error("falló " + outputs.filename().string() + ":\n" + program.Output() + program.Errors());
}

} // namespace

// KOVEX_ROOT is set before any step, so the install script and both services, which inherit this
// process's environment, see it too.
DemoServices::DemoServices(const DemoServicesSetup& setup) : root_(fs::absolute(setup.root))
{
    ::setenv("KOVEX_ROOT", root_.c_str(), 1);
    PrepareInstallation(setup);
    StartSysInfo(setup);
    PrepareServerFiles(Installation);
    StartHost(setup);
}

// The daemon goes first: its objects may still be reading the installation through the service.
DemoServices::~DemoServices()
{
    if (host_) host_->Stop();
    if (sysinfo_) sysinfo_->Stop();
}

void DemoServices::PrepareInstallation(const DemoServicesSetup& setup)
{
    // The script's output goes to install.out and install.err under the root.
    RunToEnd({"/bin/bash", (setup.sources / "sysinfo/install.sh").string()}, root_ / "install");
    std::vector<SeedTable> tables = ParseSeed(DemoSeedSource());
    ResolveInstallationRoot(tables, root_);
    // The network user joins the seed rows before the dictionary is built, so it is written along
    // with the others.
    if (!setup.networkUser.empty()) AddNetworkUser(tables, setup.networkUser);
    const PasswordCipher cipher = CipherWithKey(setup.sources / "sysinfo/keys/dictionary-public.pem");
    // amendDictionary runs on the same connection right after BuildDictionary, so it sees the
    // built rows and can change them.
    WriteDictionaryFile(root_ / "Dictionary/DEMO01-001.sqlite", [&](Connection& c) {
        BuildDictionary(c, tables, cipher);
        if (setup.amendDictionary) setup.amendDictionary(c);
    });
    for (const fs::path& file : CreateCompanyDatabases(tables)) {
        Connection company(DatabaseType::SQLITE, "Data Source=" + file.string());
        company.Open();
        // Each company database gets the status 'Z' before the daemon starts.
        dbstatus::WriteDatabaseStatus(company, 'Z');
        company.Close();
    }
}

// The installation's programs reach the service through its Unix socket, where another account's
// connections cannot crowd them out; the port stays for callers that do not use it.
void DemoServices::StartSysInfo(const DemoServicesSetup& setup)
{
    const fs::path socket = root_ / "kvsysinfod.sock";
    // Port 0 lets the service take an ephemeral port, which is learned only from the line it
    // prints.
    sysinfo_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{setup.sysinfoProgram.string(), "--port", "0", "--unix-socket", socket.string()},
        root_ / "kvsysinfod");
    // The service gets up to 30 seconds; the captured digits go into Services.Ini as text.
    const std::string port = sysinfo_->WaitForOutput(std::regex("listening on 127\\.0\\.0\\.1:([0-9]+)"), 30s);
    IniFile services(fs::path(TKvApplication::GetCommonDataFolder("")) / "Services.Ini");
    services.writeString("SysInfoService", "Port", port);
    services.writeString("SysInfoService", "UnixSocket", socket.string());
}

void DemoServices::StartHost(const DemoServicesSetup& setup)
{
    // Only a positive count is written; 0 leaves Services.Ini as the sysinfo step left it.
    if (setup.signOnFailures > 0) {
        IniFile services(fs::path(TKvApplication::GetCommonDataFolder("")) / "Services.Ini");
        services.writeString("Vostrel", "SignOnFailures", std::to_string(setup.signOnFailures));
    }
    const fs::path ini = root_ / "vostreld.ini";
    // The temporary stream is flushed and closed at the end of this statement, before the daemon
    // is spawned. moreLimits is appended as it stands under [Limits], so each of its lines must
    // end in a newline.
    std::ofstream(ini) << "[Host]\nLibrary=" << setup.serverLibrary.string() << "\nPidFile=" << (root_ / "vostreld.pid").string()
                       << "\n[Listen]\nAddress=127.0.0.1\nPort=0\nUnixSocket=" << (root_ / "vostreld.sock").string()
                       << "\n[Limits]\nWorkers=" << setup.workers << "\nMaxConnections=" << setup.maxConnections << "\n"
                       << setup.moreLimits;
    host_ = std::make_unique<ChildProcess>(std::vector<std::string>{setup.hostProgram.string(), "--config", ini.string()},
                                           root_ / "vostreld");
    // The regex captures only digits; std::stoi would throw on anything else.
    hostPort_ = std::stoi(host_->WaitForOutput(std::regex("listening on 127\\.0\\.0\\.1:([0-9]+)"), 60s));
}

DaemonAddress DemoServices::UnixSocket() const
{
    // The socket path is derived from the root and matches the UnixSocket= line of the daemon's
    // ini.
    return DaemonAddress{(root_ / "vostreld.sock").string(), {}, 0};
}

DaemonAddress DemoServices::Tcp() const
{
    return DaemonAddress{{}, "127.0.0.1", hostPort_};
}

} // namespace kv::demo
