// The suite's other programs, installed by outside/module/install-sibling-programs, are where the
// main window and its indicator panel start them: every action and page link that starts one
// starts an installed copy, and no failure is shown. The names and folders come from the window's
// own starts, so renaming a program on one side only fails here.

#include "MainWindowTestSupport.h"
#include "dashboard/viewer/TVisorIndicadores.h"
#include "dashboard/viewer/VisorPages.h"
#include "launcher/core/RunProgram.h"
#include "platform/db/HexText.h"
#include "runtime/os/CleanSpawn.h"
#include "runtime/os/ShellExecute.h"

#include <QAction>
#include <QApplication>
#include <QTest>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <regex>

namespace kv::launcher::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Stands in for every program: leaves "<itself>.ran" holding the file it was started as.
constexpr const char* MarkingProgram = "#!/bin/sh\necho \"$0\" > \"$0.tmp\" && mv \"$0.tmp\" \"$0.ran\"\n";

class SiblingPlaces : public MainWindowTest {
protected:
    SiblingPlaces()
    {
        system = folder.parent_path() / "Sistema";
        fs::create_directories(system);
        const fs::path marker = folder.parent_path() / "marcador";
        std::ofstream(marker) << MarkingProgram;
        fs::permissions(marker, fs::perms::owner_all);
        const int quiet = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        os::SpawnOptions options;
        options.standardOutput = quiet;
        const pid_t pid = os::spawnClean(KV_INSTALL_SIBLING_PROGRAMS,
                                         {KV_INSTALL_SIBLING_PROGRAMS, system.string(), marker.string()}, options).pid;
        ::close(quiet);
        int status = -1;
        if (pid > 0) ::waitpid(pid, &status, 0);
        installed = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        adapter->systemDir = system.string() + "/";
        adapter->encryptedPassword = TextToHex("secreta");
        ::setenv("KOVEX_SIBLING_KEY", (std::string(KV_DEMO_KEYS) + "/sibling-public.pem").c_str(), 1);
        indicatorViewerFactory = [this](QWidget* panel, IMenuPlatformAdapter& made) {
            const auto source = [](const std::string&, const std::string&, const std::string&, const std::string&) {
                return std::unique_ptr<dashboard::IndicatorSource>(std::make_unique<IdleIndicatorSource>());
            };
            return std::make_unique<dashboard::TVisorIndicadores>(
                panel, "", made.GetInstallationId(), made.GetUser()->UserName(), made.GetUser()->EncryptedPassword(),
                made.GetSystemDir(), made.GetCompany()->CompanyName(),
                dashboard::VisorPaths{folder / "DefConIM.ini", folder / "Plantillas"}, source);
        };
    }
    ~SiblingPlaces() override { ::unsetenv("KOVEX_SIBLING_KEY"); }

    // The file a program was started as while `start` ran; empty when none started within the time.
    std::string Started(const std::function<void()>& start) const
    {
        for (const auto& entry : fs::recursive_directory_iterator(system))
            if (entry.path().extension() == ".ran") fs::remove(entry.path());
        start();
        for (const auto end = std::chrono::steady_clock::now() + 30s; std::chrono::steady_clock::now() < end;
             QTest::qWait(10))
            for (const auto& entry : fs::recursive_directory_iterator(system))
                if (entry.path().extension() == ".ran") {
                    std::ifstream in(entry.path());
                    std::string file;
                    std::getline(in, file);
                    return file;
                }
        return {};
    }

    fs::path system;
    bool installed = false;
};

// Whether `file` (as a program was started) lies in `folder`.
bool In(const std::string& file, const fs::path& folder)
{
    std::error_code error;
    return !file.empty() && fs::equivalent(fs::path(file).parent_path(), folder, error);
}

TEST_F(SiblingPlaces, EveryProgramTheWindowStartsIsInstalledWhereItLooks)
{
    ASSERT_TRUE(installed);
    auto window = MakeWindow();
    window->show();
    QTRY_VERIFY_WITH_TIMEOUT(window->IndicatorViewer() != nullptr, 30000);
    QApplication::processEvents();

    // Started by the window itself from the system folder.
    for (QAction* action : {window->actMarvik, window->actBrumoLive, window->actAutomatizadorListados,
                            window->actAutomatizadorTransferencias, window->actConfigMisIndicadores}) {
        const std::string file = Started([action] { action->trigger(); });
        EXPECT_TRUE(In(file, system)) << action->objectName().toStdString() << " started [" << file << "]";
    }
    // Started through the log-on session, which the test's adapter stands for: the file the window
    // names, from the log-on server's program folder (the system folder's BIN, as kvlogond answers).
    const fs::path programFolder = system / "BIN";
    for (QAction* action : {window->actAdministrador, window->actAdminTableroControl, window->actVisorTableroControl}) {
        adapter->runs.clear();
        action->trigger();
        ASSERT_EQ(adapter->runs.size(), 1u) << action->objectName().toStdString();
        const std::string name = adapter->runs[0].programFile;
        std::intptr_t result = 0;
        const std::string file = Started([&] {
            result = ShellExecuteProgram(0, "open", (programFolder / name).string(), "DEMO01/001", os::Show,
                                         programFolder.string(), "");
        });
        EXPECT_GT(result, 32) << name;
        EXPECT_TRUE(In(file, programFolder)) << name << " started [" << file << "]";
    }
    // The indicator panel's page links and its "Configurar".
    dashboard::TVisorIndicadores* viewer = window->IndicatorViewer();
    const std::string page = dashboard::builtInTemplate();
    const std::regex link("href=\"(EXECBR:[^\"]+|EXEC:[^\"]+)\"");
    int links = 0;
    for (auto it = std::sregex_iterator(page.begin(), page.end(), link); it != std::sregex_iterator(); ++it, ++links) {
        const std::string href = (*it)[1];
        const std::string file = Started([&] { viewer->HotSpotClick(href); });
        EXPECT_TRUE(In(file, system)) << href << " started [" << file << "]";
    }
    EXPECT_EQ(links, 3);
    EXPECT_TRUE(In(Started([&] { viewer->RunConfigurationTool(); }), system));
    EXPECT_TRUE(adapter->messages.empty()) << adapter->messages[0].text;
    adapter->signOnEnded = true;
}

} // namespace
} // namespace kv::launcher::testing
