// kvadmprocd: the application server of the administration processes. It serves
// "KvAdmProc.Procesos" over the socket protocol on a Unix socket and stops cleanly on SIGTERM or
// SIGINT.

#include "outside/admproc/AdmProcDaemon.h"
#include "outside/admproc/AdmProcSettings.h"
#include "runtime/os/PidFile.h"
#include "runtime/os/StopSignals.h"

#include <exception>
#include <iostream>

namespace {

constexpr int kBadSettings = 2;
constexpr int kFailure = 1;

void serveUntilStopped(const kv::admproc::AdmProcSettings& settings)
{
    kv::admproc::AdmProcDaemon daemon(settings);
    const kv::os::PidFile pid(settings.pidFile);
    const kv::os::StopSignalWaiter waiter([&daemon] { daemon.requestStop(); });
    std::cout << "kvadmprocd: listening on " << settings.socket.string() << std::endl;
    daemon.serve();
}

} // namespace

int main(int argc, char* argv[])
{
    kv::os::BlockStopSignals();
    kv::admproc::AdmProcSettings settings;
    try {
        settings = kv::admproc::LoadAdmProcSettings(kv::admproc::ParseCommandLine(argc, argv));
    } catch (const std::exception& e) {
        std::cerr << "kvadmprocd: " << e.what() << std::endl;
        return kBadSettings;
    }
    try {
        serveUntilStopped(settings);
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "kvadmprocd: " << e.what() << std::endl;
        return kFailure;
    }
}
