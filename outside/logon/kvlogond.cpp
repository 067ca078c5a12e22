// kvlogond: this account's log-on server. It serves "TalvoCli.LogOn" over the socket protocol on
// the account's log-on socket, signs its callers on at the session server vostreld, and stops
// cleanly on SIGTERM or SIGINT, ending the sessions it holds.

#include "outside/logon/LogOnDaemon.h"
#include "outside/logon/LogOnSettings.h"
#include "server/host/PidFile.h"

#include <pthread.h>
#include <signal.h>

#include <unistd.h>

#include <atomic>
#include <exception>
#include <iostream>
#include <thread>

namespace {

constexpr int kBadSettings = 2;
constexpr int kFailure = 1;

sigset_t stopSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    return set;
}

// The stop signals go to one thread that waits for them; every other thread has them blocked.
void serveUntilStopped(const kv::logond::LogOnSettings& settings)
{
    kv::logond::LogOnDaemon daemon(settings);
    const kv::host::PidFile pid(settings.pidFile);
    std::atomic<bool> signalled{false};
    std::thread waiter([&] {
        const sigset_t set = stopSignals();
        int signal = 0;
        sigwait(&set, &signal);
        signalled = true;
        daemon.requestStop();
    });
    std::cout << "kvlogond: listening on " << settings.socket.string() << std::endl;
    try {
        daemon.serve();
    } catch (...) {
        if (!signalled) ::kill(::getpid(), SIGTERM);   // wakes the waiter before it is joined
        waiter.join();
        throw;
    }
    waiter.join();
}

} // namespace

int main(int argc, char* argv[])
{
    const sigset_t set = stopSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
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
