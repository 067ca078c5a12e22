// The launcher's sign-on to its module list, as the user waits for it: a new log-on session (the
// wrapper over this account's kvlogond, made by MakeLogOnServer), Login with the password of the
// command line, the launcher's version against the server's, and the module list of the company
// (GetModules of the menu adapter) — against the bare sign-on it rests on, one `Login` of the
// session object at vostreld over its Unix socket (connection kept, password enciphered once).
// The two alternate round by round, so both see the same load; sign-offs are not timed. Then the
// road's steps one by one, on their own, to show where its time goes.
//
//     bench_road [--rounds N (200)]

#include "bench/common/BenchReport.h"
#include "demo/remote/DemoServices.h"
#include "demo/walk/DemoWalk.h"
#include "launcher/core/MenuAdapterTalvo.h"
#include "launcher/core/TLogueoDesktop.h"
#include "platform/files/FileVersion.h"
#include "platform/logon/MakeLogOnServer.h"
#include "runtime/data/connection/testing/TempFolder.h"
#include "runtime/os/Os.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <regex>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using namespace kv;
using bench::Median;
using bench::TimedMs;
namespace fs = std::filesystem;

constexpr const char* Company = "Comercial Andes Ltda.";

std::unique_ptr<demo::ChildProcess> StartLogOnServer(const fs::path& root, const std::string& sessionSocket)
{
    const fs::path ini = root / "kvlogond.ini";
    std::ofstream(ini) << "[LogOn]\r\nPasswordKeyFile=" << KV_DEMO_SOURCES
                       << "/sysinfo/keys/dictionary-public.pem\r\nDomain=CENTRAL\r\n";
    auto logond = std::make_unique<demo::ChildProcess>(
        std::vector<std::string>{KV_LOGOND, "--config", ini.string(), "--session-socket", sessionSocket},
        root / "kvlogond");
    logond->WaitForOutput(std::regex("kvlogond: listening on (.*)"), 30s);
    return logond;
}

// Sign-on to the module list; answers the number of modules (the adapter signs off when it goes).
std::size_t LauncherSignOn()
{
    auto logueo = std::make_unique<launcher::TLogueo>(
        os::executablePath().string(), 0, "Quendal", logon::MakeLogOnServer,
        std::vector<std::string>{demo::DemoServices::Installation, "A", demo::DemoUser, Company, "", "(demo)"});
    launcher::TMenuAdapterTalvo adapter(std::move(logueo));
    if (!adapter.LogOn()) throw std::runtime_error("sign-on: " + adapter.GetLogOnSession().LastMessage());
    return adapter.GetModules().Count();
}

// The road's steps on their own, each timed `rounds` times: medians in milliseconds.
void Breakdown(int rounds)
{
    std::vector<std::pair<std::string, std::vector<double>>> steps{
        {"conexión a kvlogond (MakeLogOnServer)", {}}, {"LogOn en kvlogond (con GetLogOnStatus/Text)", {}},
        {"CountryCode", {}}, {"GetProgramVersion", {}}, {"versión del archivo propio", {}},
        {"ModulesRecordset", {}}, {"LogOff", {}}};
    const std::string own = os::executablePath().string();
    for (int i = 0; i < rounds; ++i) {
        std::shared_ptr<logon::ILogOn> server;
        steps[0].second.push_back(TimedMs([&] { server = logon::MakeLogOnServer(); }));
        std::string message;
        steps[1].second.push_back(TimedMs([&] {
            if (!server->LogOn(demo::DemoServices::Installation, false, demo::DemoUser, "demo", Company, "Quendal", 0, 0,
                               0, message))
                throw std::runtime_error("LogOn: " + message);
            server->GetLogOnStatus();
            server->GetLogOnStatusText();
        }));
        steps[2].second.push_back(TimedMs([&] { server->GetSession()->CountryCode(); }));
        steps[3].second.push_back(TimedMs([&] { server->GetProgramVersion(own); }));
        steps[4].second.push_back(TimedMs([&] { GetFileVersionText(own); }));
        steps[5].second.push_back(TimedMs([&] {
            Variant result;
            server->GetCompany()->ModulesRecordset(0, result);
        }));
        steps[6].second.push_back(TimedMs([&] { server->LogOff(); }));
    }
    std::cout << "  pasos por separado (medianas):\n" << std::setprecision(3);
    for (const auto& [name, values] : steps)
        std::cout << "    " << std::left << std::setw(46) << name << std::right << std::setw(8) << Median(values)
                  << " ms\n";
}

int Run(int rounds)
{
    kv::testing::TempFolder root;
    demo::DemoServicesSetup setup;
    setup.root = root.path();
    setup.sources = KV_DEMO_SOURCES;
    setup.sysinfoProgram = KV_SYSINFOD;
    setup.hostProgram = KV_VOSTRELD;
    setup.serverLibrary = KV_VOSTREL_LIBRARY;
    ::unsetenv("KOVEX_LOGON_SOCKET");
    demo::DemoServices services(setup);
    auto logond = StartLogOnServer(root.path(), services.UnixSocket().socketPath);

    // The boxes would go to the standard error stream; a failure raises above anyway.
    launcher::Desktop edges = launcher::systemDesktop();
    edges.systemMessageBox = [](std::int32_t, const std::string&, const std::string&, std::int32_t) { return 1; };
    launcher::ScopedDesktop desktop(std::move(edges));

    demo::RemoteSession bare(services.UnixSocket());
    const std::string password = demo::EncipheredDemoPassword();
    const std::string user = std::string(demo::DemoDomain) + "\\" + demo::DemoUser;
    auto bareLogin = [&] {
        std::string descriptor;
        const double ms = TimedMs([&] {
            const auto answer = bare.Login(demo::DemoServices::Installation, user, password, os::computerName(), Company);
            if (!answer.ok) throw std::runtime_error("Login: usuario o clave no válidos");
            descriptor = answer.descriptor;
        });
        bare.LogOut(descriptor);
        return ms;
    };

    // Warm-up: first connections, caches of both daemons.
    for (int i = 0; i < 5; ++i) {
        LauncherSignOn();
        bareLogin();
    }
    std::vector<double> road;
    std::vector<double> login;
    std::size_t modules = 0;
    for (int i = 0; i < rounds; ++i) {
        road.push_back(TimedMs([&] { modules = LauncherSignOn(); }));
        login.push_back(bareLogin());
    }
    const double roadMs = Median(road);
    const double loginMs = Median(login);
    std::cout << std::fixed << std::setprecision(3) << rounds << " vueltas, " << modules << " módulos\n"
              << "  inicio de sesión del lanzador hasta la lista de módulos: mediana " << roadMs << " ms\n"
              << "  Login directo en vostreld:                               mediana " << loginMs << " ms\n"
              << std::setprecision(2) << "  razón: " << roadMs / loginMs << " (meta 1.5)\n";
    Breakdown(rounds);
    logond->Stop();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    int rounds = 200;
    for (int i = 1; i + 1 < argc; i += 2)
        if (std::string_view(argv[i]) == "--rounds") rounds = std::max(1, std::atoi(argv[i + 1]));
    try {
        return Run(rounds);
    } catch (const std::exception& error) {
        std::cerr << "bench_road: " << error.what() << '\n';
        return 1;
    }
}
