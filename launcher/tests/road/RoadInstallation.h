#pragma once
// The road from the launcher's sign-on to a running module program, served for real in a folder of
// its own (KOVEX_ROOT of this process and of every program it starts): the demo installation with
// kvsysinfod and vostreld, this account's kvlogond at its own place under the root, kvmodule
// installed under the menu's program names in the program folder kvlogond reports, and the update
// administrator in the platform client's common client files folder. The daemons are stopped by
// their pids when this goes.

#include "demo/remote/ChildProcess.h"
#include "demo/remote/DemoServices.h"
#include "runtime/data/connection/testing/TempFolder.h"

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

class RoadInstallation {
public:
    // Raises std::exception naming the step that failed.
    RoadInstallation();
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

private:
    void StartLogOnServer();
    void InstallPrograms();

    kv::testing::TempFolder folder_;
    std::filesystem::path root_;
    std::unique_ptr<demo::DemoServices> services_;
    std::unique_ptr<demo::ChildProcess> logond_;
    std::filesystem::path programFolder_;
    std::filesystem::path oldLauncher_;
};

// The text of a file; empty when it cannot be read.
std::string ReadText(const std::filesystem::path& file);
// Waits, up to `limit`, until `file` exists and `done` holds for its text; the text then, or
// empty when the time ran out.
std::string WaitForText(const std::filesystem::path& file, std::chrono::milliseconds limit,
                        const std::function<bool(const std::string&)>& done);

} // namespace kv::launcher::road
