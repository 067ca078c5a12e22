#pragma once
// The demo installation served for real in a folder of its own, for the tests and the load driver:
// its files under the root (KOVEX_ROOT of this process and of the services), its dictionary (with
// a network user when asked), its companies' databases marked sound, the server's files, the
// system-information service kvsysinfod on an ephemeral port and the server host daemon vostreld
// on an ephemeral loopback port and a Unix socket in the root. Both services are stopped by their
// pids when this goes.

#include "demo/remote/ChildProcess.h"
#include "demo/remote/RemoteSession.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace kv {
class Connection;
}

namespace kv::demo {

struct DemoServicesSetup {
    std::filesystem::path root;           // an empty folder
    std::filesystem::path sources;        // the repository's demo/ folder (install.sh, keys)
    std::filesystem::path sysinfoProgram; // kvsysinfod
    std::filesystem::path hostProgram;    // vostreld
    std::filesystem::path serverLibrary;  // libvostrel
    std::string networkUser;              // added to the dictionary when not empty (NetworkUser.h)
    // Runs on the dictionary once its rows are in, before the services start.
    std::function<void(Connection&)> amendDictionary;
    int workers = 8;                      // vostreld [Limits] Workers
    int maxConnections = 64;              // vostreld [Limits] MaxConnections
    std::string moreLimits;               // more vostreld [Limits] lines, "Key=value\n" each
    int signOnFailures = 0;               // Services.Ini [Vostrel] SignOnFailures when not 0
};

class DemoServices {
public:
    static constexpr const char* Installation = "DEMO01/001";

    // Raises std::exception naming what failed, with the service's output when one does not start.
    explicit DemoServices(const DemoServicesSetup& setup);
    ~DemoServices();
    DemoServices(const DemoServices&) = delete;
    DemoServices& operator=(const DemoServices&) = delete;

    DaemonAddress UnixSocket() const;
    DaemonAddress Tcp() const;
    ChildProcess& Host() { return *host_; }

private:
    void PrepareInstallation(const DemoServicesSetup& setup);
    void StartSysInfo(const DemoServicesSetup& setup);
    void StartHost(const DemoServicesSetup& setup);

    std::filesystem::path root_;
    std::unique_ptr<ChildProcess> sysinfo_;
    std::unique_ptr<ChildProcess> host_;
    int hostPort_ = 0;
};

} // namespace kv::demo
