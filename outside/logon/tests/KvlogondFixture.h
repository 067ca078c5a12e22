#pragma once
// kvlogond as a process over a throw-away demo installation served by kvsysinfod and vostreld: the
// installation, and one daemon on it with a private folder, reached through CoLogOn on its socket.

#include "demo/remote/DemoServices.h"
#include "platform/logon/CoLogOn.h"
#include "platform/logon/DispatchLogOn.h"
#include "runtime/data/connection/testing/TempFolder.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace kv::logond {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

inline constexpr const char* kInstallation = "DEMO01/001";
inline constexpr const char* kPacifico = "Distribuidora Pacífico S.A.";
inline constexpr const char* kNoPassword = "SIN_PWD";

// The installation and its services, shared by the tests of one process. `hostLimits` adds
// vostreld [Limits] lines; `signOnFailures` 0 leaves vostreld's own number of free failures.
class Installation {
public:
    explicit Installation(const std::string& hostLimits = "", int signOnFailures = 100)
    {
        demo::DemoServicesSetup setup;
        setup.root = root_.path();
        setup.sources = KV_DEMO_SOURCES;
        setup.sysinfoProgram = KV_SYSINFOD;
        setup.hostProgram = KV_VOSTRELD;
        setup.serverLibrary = KV_VOSTREL_LIBRARY;
        setup.signOnFailures = signOnFailures;   // the tests' many wrong passwords must not hold the users back
        setup.moreLimits = hostLimits;
        services_ = std::make_unique<demo::DemoServices>(setup);
    }
    const fs::path& Root() const { return root_.path(); }
    std::string SessionSocket() const { return services_->UnixSocket().socketPath; }
    demo::DaemonAddress SessionTcp() const { return services_->Tcp(); }
    pid_t SessionServerPid() const { return services_->Host().Pid(); }

private:
    kv::testing::TempFolder root_;
    std::unique_ptr<demo::DemoServices> services_;
};

// Without a display, as a daemon of a session with no desktop: the sign-on dialog is never shown.
inline const std::vector<std::string> kNoDisplay{"DISPLAY=", "WAYLAND_DISPLAY="};

// One kvlogond on `sessionSocket`, its own socket in a folder of its own under the root. `moreIni`
// adds [LogOn] lines; `environment` replaces the named variables of this process's environment.
class Daemon {
public:
    Daemon(const fs::path& root, const std::string& sessionSocket, const std::string& name = "logon",
           const std::string& moreIni = "", const std::vector<std::string>& environment = kNoDisplay)
        : folder_(root / name), socket_(folder_ / "run" / "logon.sock"), pid_(folder_ / "kvlogond.pid")
    {
        fs::create_directories(folder_);
        const fs::path ini = folder_ / "kvlogond.ini";
        std::ofstream(ini) << "[LogOn]\r\nPasswordKeyFile=" << KV_DEMO_SOURCES
                           << "/sysinfo/keys/dictionary-public.pem\r\nDomain=CENTRAL\r\n"
                           << moreIni;
        process_ = std::make_unique<demo::ChildProcess>(
            std::vector<std::string>{KV_LOGOND, "--config", ini.string(), "--session-socket", sessionSocket, "--socket",
                                     socket_.string(), "--pid-file", pid_.string()},
            folder_ / "kvlogond", environment);
        process_->WaitForOutput(std::regex("kvlogond: listening on (.*)"), 30s);
    }

    std::unique_ptr<logon::ILogOn> Connect() const
    {
        return std::make_unique<logon::DispatchLogOn>(logon::CoLogOn(socket_));
    }
    const fs::path& Socket() const { return socket_; }
    const fs::path& PidFile() const { return pid_; }
    const fs::path& Folder() const { return folder_; }
    demo::ChildProcess& Process() { return *process_; }

private:
    fs::path folder_;
    fs::path socket_;
    fs::path pid_;
    std::unique_ptr<demo::ChildProcess> process_;
};

} // namespace kv::logond
