// vostreld: the server host daemon. It loads the server library, serves its classes over the
// socket protocol on TCP and a Unix socket, and stops cleanly on SIGTERM or SIGINT.

#include "outside/registrar/TExceptionRegistrarServer.h"
#include "platform/log/TLogFile.h"
#include "runtime/os/Os.h"
#include "runtime/os/PidFile.h"
#include "runtime/os/StopSignals.h"
#include "server/host/HostSettings.h"
#include "server/host/HostedClasses.h"
#include "server/host/PeerKey.h"
#include "server/host/SocketActivator.h"
#include "server/host/VostrelHost.h"
#include "server/objects/ObjectSettings.h"
#include "server/objects/TalvoCreators.h"

#include <exception>
#include <iostream>

namespace {

using namespace kv::host;

constexpr int kBadSettings = 2;
constexpr int kFailure = 1;

void serveUntilStopped(const HostSettings& settings, const HostedClasses& classes,
                       const std::shared_ptr<const PeerKey>& peerKey)
{
    VostrelHost server(settings, classes.host, classes.creatable, peerKey);
    server.listen();
    const kv::os::PidFile pid(settings.pidFile);

    const kv::os::StopSignalWaiter waiter([&server] { server.requestStop(); });
    std::cout << "vostreld: listening on " << settings.address << ':' << server.port();
    if (!settings.unixSocket.empty()) std::cout << " and " << settings.unixSocket.string();
    std::cout << std::endl;
    server.serve();
}

} // namespace

int main(int argc, char* argv[])
{
    kv::os::BlockStopSignals();
    try {
        const HostSettings settings =
            LoadHostSettings(ParseCommandLine(argc, argv), kv::os::executablePath().parent_path());
        // The server objects read Services.Ini again on every call; a name they cannot serve under
        // stops the start here instead of failing every call.
        kv::objects::LoadObjectSettings();
        // Read and checked before anything starts: a key file open to others stops the start.
        std::shared_ptr<const PeerKey> peerKey;
        if (!settings.peerKeyFile.empty()) peerKey = std::make_shared<PeerKey>(PeerKey::fromFile(settings.peerKeyFile));
        kv::SetServerHostMode(true);
        kv::registrar::InstallExceptionRegistrar();
        HostedClasses classes = LoadHostedClasses(settings.library, settings.computerName);
        kv::objects::CoTalvoData::SetHost(classes.host);
        // Without a peer key, descriptors of other servers cannot be served from here.
        if (peerKey)
            kv::objects::CoTalvoSession::SetActivator(std::make_shared<SocketActivator>(
                peerKey, classes.host->computerName(), settings.peers,
                PeerLinkOptions{settings.connectTimeout, settings.callTimeout, settings.maxBlockBytes,
                                settings.peerWorkers}));
        serveUntilStopped(settings, classes, peerKey);
        kv::objects::CoTalvoSession::SetActivator(nullptr);
        // The pooled objects go with the host, while host mode still holds for their loggers.
        kv::objects::CoTalvoData::SetHost(nullptr);
        classes.host.reset();
        std::cout << "vostreld: stopped" << std::endl;
        return 0;
    } catch (const EHostSettings& e) {
        std::cerr << "vostreld: " << e.what() << std::endl;
        return kBadSettings;
    } catch (const kv::objects::EObjectSettings& e) {
        std::cerr << "vostreld: " << e.what() << std::endl;
        return kBadSettings;
    } catch (const std::exception& e) {
        std::cerr << "vostreld: " << e.what() << std::endl;
        return kFailure;
    }
}
