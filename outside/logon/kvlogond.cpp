// kvlogond: this account's log-on server. It serves "TalvoCli.LogOn" over the socket protocol on
// the account's log-on socket, signs its callers on at the session server vostreld, and stops
// cleanly on SIGTERM or SIGINT, ending the sessions it holds.

#include "outside/logon/LogOnDaemon.h"
#include "outside/logon/LogOnSettings.h"
#include "runtime/os/PidFile.h"
#include "runtime/os/StopSignals.h"

#include <exception>
#include <iostream>

namespace {

constexpr int kBadSettings = 2;
constexpr int kFailure = 1;

void serveUntilStopped(const kv::logond::LogOnSettings& settings)
{
    kv::logond::LogOnDaemon daemon(settings);
    const kv::os::PidFile pid(settings.pidFile);
    const kv::os::StopSignalWaiter waiter([&daemon] { daemon.requestStop(); });
    std::cout << "kvlogond: listening on " << settings.socket.string() << std::endl;
    daemon.serve();
}

} // namespace

int main(int argc, char* argv[])
{
    kv::os::BlockStopSignals();
    kv::logond::LogOnSettings settings;
    try {
        settings = kv::logond::LoadLogOnSettings(kv::logond::ParseCommandLine(argc, argv));
    } catch (const std::exception& e) {
        std::cerr << "kvlogond: " << e.what() << std::endl;
        return kBadSettings;
    }
    try {
        serveUntilStopped(settings);
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "kvlogond: " << e.what() << std::endl;
        return kFailure;
    }
}
