#pragma once
// The road from the launcher's sign-on to a running module program, served for real in a folder of
// its own (KOVEX_ROOT of this process and of every program it starts): the demo installation with
// kvsysinfod and vostreld, this account's kvlogond at its own place under the root, kvmodule
// installed under the menu's program names in the program folder kvlogond reports, and the update
// administrator in the platform client's common client files folder. The daemons are stopped by
// their pids when this goes.
//
// The whole walk of the launcher meets more programs outside the suite (RoadExtras): the dashboard
// service with the sibling programs' key pair and the viewer's pictures, the usage-ping service at
// the machine's ping address and the on-screen keyboard in the system folder, asked for by the
// client configuration.

#include "demo/remote/ChildProcess.h"
#include "demo/remote/DemoServices.h"
#include "runtime/data/connection/testing/TempFolder.h"
#include "runtime/os/testing/ListeningProcess.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace kv::launcher::road {

// The launcher's file of the self-update road: a copy of the test program (stamped with
// OwnLauncherVersion) under a name the installation's files list holds at HeldLauncherVersion.
inline constexpr const char* LauncherFileName = "quendal.exe";
inline constexpr const char* OwnLauncherVersion = "2.5.0.0";
inline constexpr const char* HeldLauncherVersion = "2.6.0.0";

// Each program left empty leaves its part out.
struct RoadExtras {
    // kvtablerod on an ephemeral port, its address in the installation's client record; the key
    // pair of demo/keys under the root's keys/ (the private one owner-only), and the installation's
    // private password key to read the password kvlogond keeps; `dashboardPictures` (the viewer's
    // GIFs) copied into the system folder.
    std::filesystem::path dashboardService;
    std::filesystem::path dashboardData;
    std::filesystem::path dashboardPictures;
    // kvpingd on an ephemeral port, logging to PingLog(), at the machine's ping address; ana's
    // client settings file in the working folder, with her consent to the ping.
    std::filesystem::path pingService;
    // kvteclado copied into the system folder, where the launcher starts it; "MostrarTeclado" on.
    std::filesystem::path keyboard;
    // kvadmprocd, the administration processes' application server, on a Unix socket under the
    // root, serving `hotFixes` (a hot-fix list file) as the installed hot fixes; kvlogond sends
    // the component "ADM_PROC" there.
    std::filesystem::path adminProcesses;
    std::filesystem::path hotFixes;
};

class RoadInstallation {
public:
    // Raises std::exception naming the step that failed.
    explicit RoadInstallation(RoadExtras extras = {});
    ~RoadInstallation();
    RoadInstallation(const RoadInstallation&) = delete;
    RoadInstallation& operator=(const RoadInstallation&) = delete;

    const std::filesystem::path& Root() const { return root_; }
    std::string SessionSocket() const { return services_->UnixSocket().socketPath; }
    // The system folder + "BIN/", where the module programs are.
    const std::filesystem::path& ProgramFolder() const { return programFolder_; }
    // The older copy of the launcher, its name as the files list holds it.
    const std::filesystem::path& OldLauncher() const { return oldLauncher_; }
    // The update administrator's request log (KOVEX_UPDATE_LOG).
    std::filesystem::path UpdateLog() const { return root_ / "update.log"; }
    // kvpingd's log: one line per ping.
    std::filesystem::path PingLog() const { return root_ / "ping.log"; }
    // The system folder (with its trailing separator), where the keyboard and the pictures lie.
    const std::filesystem::path& SystemFolder() const { return systemFolder_; }
    // Where the on-screen keyboard is installed (with the keyboard extra).
    std::filesystem::path KeyboardProgram() const;
    // Where the dashboard service and the ping service listen; 0 when they were not asked for.
    int DashboardPort() const { return dashboard_ ? dashboard_->port() : 0; }
    int PingPort() const { return ping_ ? ping_->port() : 0; }

private:
    void StartDashboardService();
    void StartPingService();
    void StartLogOnServer();
    void StartAdministrationServer();
    void InstallPrograms();

    kv::testing::TempFolder folder_;
    std::filesystem::path root_;
    RoadExtras extras_;
    std::unique_ptr<os::testing::ListeningProcess> dashboard_;
    std::unique_ptr<os::testing::ListeningProcess> ping_;
    std::unique_ptr<demo::DemoServices> services_;
    std::unique_ptr<demo::ChildProcess> logond_;
    std::unique_ptr<demo::ChildProcess> admproc_;
    std::string admprocSocket_;
    std::filesystem::path programFolder_;
    std::filesystem::path systemFolder_;
    std::filesystem::path oldLauncher_;
};

// The text of a file; empty when it cannot be read.
std::string ReadText(const std::filesystem::path& file);
// Waits, up to `limit`, until `file` exists and `done` holds for its text; the text then, or
// empty when the time ran out.
std::string WaitForText(const std::filesystem::path& file, std::chrono::milliseconds limit,
                        const std::function<bool(const std::string&)>& done);

} // namespace kv::launcher::road
