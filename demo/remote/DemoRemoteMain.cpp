// kovex-demo-remote: the demo's sign-on walk through the server host daemon vostreld, as a program
// of the suite makes it: connects to the daemon (its Unix socket, or TCP), makes the session object
// there and signs the demo user on to the demo company, asks for a process, reads one module's menu
// and signs off. One line a step; a failure prints its message and the program exits with 1.
//
// With --network the user is this process's own account, a network user of the demo domain: no
// password travels, the daemon takes the account from the Unix socket's peer credentials.

#include "demo/remote/RemoteSession.h"
#include "demo/walk/DemoWalk.h"
#include "runtime/os/Os.h"

#include <charconv>
#include <iostream>
#include <optional>
#include <string_view>

namespace {

using namespace kv::demo;

constexpr std::int32_t DemoModule = 10001;   // the accounting module, which the demo user sees
constexpr std::size_t CaptionsShown = 3;

constexpr std::string_view Usage =
    "Uso: kovex-demo-remote (--socket RUTA | --port N [--address IP]) [--network] [INSTALACION]\n"
    "  recorre el inicio de sesión de demostración en el servidor vostreld (INSTALACION: DEMO01/001)\n"
    "  --network: inicia la sesión con la cuenta de este proceso, usuario de red del dominio CENTRAL\n";

struct Options {
    DaemonAddress daemon;
    bool network = false;
    std::string installation = "DEMO01/001";
};

std::optional<Options> Parse(int argc, char** argv)
{
    Options o;
    bool installationGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--network") {
            o.network = true;
        } else if (arg == "--socket" && hasValue) {
            o.daemon.socketPath = argv[++i];
        } else if (arg == "--address" && hasValue) {
            o.daemon.address = argv[++i];
        } else if (arg == "--port" && hasValue) {
            const std::string_view value = argv[++i];
            const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), o.daemon.port);
            if (error != std::errc() || end != value.data() + value.size() || o.daemon.port <= 0 ||
                o.daemon.port > 65535)
                return std::nullopt;
        } else if (!arg.starts_with("--") && !installationGiven) {
            o.installation = arg;
            installationGiven = true;
        } else {
            return std::nullopt;
        }
    }
    if (o.daemon.socketPath.empty() && o.daemon.port == 0) return std::nullopt;
    return o;
}

std::string Where(const DaemonAddress& daemon)
{
    return daemon.socketPath.empty() ? daemon.address + ":" + std::to_string(daemon.port) : daemon.socketPath;
}

void Walk(const Options& o)
{
    const std::string user = o.network ? kv::os::loginName() : std::string(DemoUser);
    std::cout << "Sesión de demostración en " << o.installation << " (servidor vostreld en " << Where(o.daemon)
              << ")\n";
    std::optional<RemoteSession> session;
    try {
        session.emplace(o.daemon);
    } catch (const std::exception& e) {
        throw StepFailure("Conexión con el servidor", e.what());
    }
    Say("Conexión con el servidor", "correcto");

    const std::string step = std::string(o.network ? "Inicio de sesión de red: " : "Inicio de sesión: ") + user +
                             " en " + DemoCompany;
    SignOnAnswer signOn;
    try {
        signOn = session->Login(o.installation, std::string(DemoDomain) + "\\" + user,
                                o.network ? std::string() : EncipheredDemoPassword(), kv::os::computerName(),
                                DemoCompany);
    } catch (const std::exception& e) {
        throw StepFailure(step, e.what());
    }
    if (!signOn.ok) throw StepFailure(step, "usuario o clave no válidos");
    Say(step, "correcto (descriptor " + MaskedClientDescriptor(signOn.descriptor) +
                  ", acceso total: " + (signOn.totalAccess ? "sí" : "no") + ")");

    const auto run = [](const std::string& what, auto call) {
        try {
            return call();
        } catch (const std::exception& e) {
            throw StepFailure(what, e.what());
        }
    };
    const std::string permission = "Permiso para el proceso " + std::to_string(DemoProcess) + " (programa sin registrar)";
    const bool allowed = run(permission, [&] { return session->CanI(signOn.descriptor, DemoProcess); });
    Say(permission, allowed ? "sí" : "no");

    const std::string menu = "Menú del módulo " + std::to_string(DemoModule);
    const auto captions = run(menu, [&] { return session->GetMenuItems(signOn.descriptor, DemoModule); });
    Say(menu, std::to_string(captions.size()) + " entradas (" + Joined(captions, CaptionsShown) + ")");

    run("Cierre de sesión", [&] { session->LogOut(signOn.descriptor); return 0; });
    Say("Cierre de sesión", "correcto");
}

} // namespace

int main(int argc, char** argv)
{
    const auto options = Parse(argc, argv);
    if (!options) {
        std::cerr << Usage;
        return 2;
    }
    try {
        Walk(*options);
        return 0;
    } catch (const std::exception& e) {
        std::cout.flush();
        std::cerr << "kovex-demo-remote: " << e.what() << '\n';
        return 1;
    }
}
