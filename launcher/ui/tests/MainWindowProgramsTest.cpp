// The main window's sibling programs started for real from the system folder: each gets the
// arguments its program expects, a running client is brought to the front instead of started again,
// the password reaches the indicator tool only encrypted, and a failure is shown without arguments.
// Also the update tasks' log lines at the window's first showing.

#include "MainWindowTestSupport.h"
#include "platform/crypto/EncryptText.h"
#include "platform/db/HexText.h"
#include "platform/log/TLogFile.h"
#include "runtime/os/CleanSpawn.h"

#include <QAction>
#include <QApplication>
#include <QTest>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <sstream>

namespace kv::launcher::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A program that writes its arguments, one per line, and its working folder to "<itself>.args".
constexpr const char* RecordingProgram =
    "#!/bin/sh\n{ pwd; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > \"$0.tmp\" && mv \"$0.tmp\" \"$0.args\"\n";

class MainWindowPrograms : public MainWindowTest {
protected:
    MainWindowPrograms()
    {
        system = folder.parent_path() / "Sistema";
        fs::create_directories(system);
        adapter->systemDir = system.string() + "/";
        adapter->companyId = "7";
    }
    ~MainWindowPrograms() override
    {
        for (const pid_t pid : started) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }

    void Install(const std::string& name) const
    {
        std::ofstream(system / name) << RecordingProgram;
        fs::permissions(system / name, fs::perms::owner_all);
    }

    // The working folder and the arguments the program was started with; empty when it was not
    // started within the time.
    std::vector<std::string> Started(const std::string& name, std::chrono::milliseconds limit = 30s) const
    {
        const fs::path report = system / (name + ".args");
        for (const auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;) {
            if (fs::exists(report)) break;
            QTest::qWait(10);
        }
        std::ifstream in(report);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    fs::path system;
    std::vector<pid_t> started;
};

TEST_F(MainWindowPrograms, EachSiblingGetsItsArgumentsFromTheSystemFolder)
{
    adapter->commandLineUser = "CENTRAL\\o\"brien";   // a quote cannot travel: it must not split the field
    auto window = MakeWindow();
    window->show();   // F8 is on from the first showing
    QApplication::processEvents();
    struct Case { QAction* action; const char* program; std::vector<std::string> arguments; };
    const std::string folderLine = fs::canonical(system).string();
    const Case cases[] = {
        {window->actMarvik, "kvtablero-cliente.exe", {" ", "1", "ana"}},
        {window->actBrumoLive, "kvlive.exe", {" ", "1", "ana", "7"}},
        {window->actAutomatizadorListados, "kvautomatizador-listados.exe", {" ", " ", "CENTRAL\\obrien", "7"}},
        {window->actAutomatizadorTransferencias, "kvautomatizador-transferencias.exe", {" ", " ", "CENTRAL\\obrien", "7"}}};
    for (const Case& c : cases) {
        Install(c.program);
        c.action->trigger();
        std::vector<std::string> expected{folderLine};
        expected.insert(expected.end(), c.arguments.begin(), c.arguments.end());
        EXPECT_EQ(Started(c.program), expected) << c.program;
    }
    EXPECT_TRUE(adapter->messages.empty());
    adapter->signOnEnded = true;
}

// F8 with the client already on the screen: it comes to the front and no second one starts.
TEST_F(MainWindowPrograms, ARunningDashboardClientIsBroughtToTheFrontInsteadOfStartedAgain)
{
    const fs::path client = system / "kvtablero-cliente.exe";
    fs::copy_file(KV_AUX_PEER, client);
    const pid_t running = os::spawnClean(client, {client.string(), "hang", "100"}).pid;
    ASSERT_GT(running, 0);
    started.push_back(running);
    const fs::path socket = fs::path(std::getenv("KOVEX_RUNTIME_DIR")) / ("kvaux-" + std::to_string(running));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(socket); }, 30000));
    // The file now records a start: a second client would leave its arguments.
    fs::remove(client);
    Install("kvtablero-cliente.exe");

    auto window = MakeWindow();
    window->show();
    QApplication::processEvents();
    window->actMarvik->trigger();
    EXPECT_TRUE(Started("kvtablero-cliente.exe", 300ms).empty()) << "a second client started";
    EXPECT_EQ(::waitpid(running, nullptr, WNOHANG), 0) << "the running client ended";
    EXPECT_TRUE(adapter->messages.empty());
    adapter->signOnEnded = true;
}

// The indicator tool: two blanks, the user, the company and the password encrypted for the
// service; without the key nothing starts and the reason is shown.
TEST_F(MainWindowPrograms, TheIndicatorToolGetsThePasswordOnlyEncrypted)
{
    adapter->encryptedPassword = TextToHex("secreta");
    Install("kvtablero-config");
    const std::string keys = std::string(KV_DEMO_KEYS);
    ::setenv("KOVEX_SIBLING_KEY", (keys + "/sibling-public.pem").c_str(), 1);
    auto window = MakeWindow();
    window->actConfigMisIndicadores->trigger();
    const auto lines = Started("kvtablero-config");
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end() - 1),
              (std::vector<std::string>{" ", " ", "ana", "Distribuidora del Sur"}));
    EXPECT_NE(lines.back().find_first_not_of(" "), std::string::npos);
    EXPECT_EQ(lines.back().find("secreta"), std::string::npos);
    EXPECT_EQ(DecryptText(lines.back(), keys + "/sibling-private.pem"), "secreta");

    fs::remove(system / "kvtablero-config.args");
    ::setenv("KOVEX_SIBLING_KEY", (folder / "no-key.pem").c_str(), 1);
    adapter->answers = {1};
    window->actConfigMisIndicadores->trigger();
    ::unsetenv("KOVEX_SIBLING_KEY");
    EXPECT_TRUE(Started("kvtablero-config", 300ms).empty());
    ASSERT_EQ(adapter->messages.size(), 1u);
    adapter->signOnEnded = true;
}

// A program that is not there is reported by its file, never with its arguments.
TEST_F(MainWindowPrograms, AMissingProgramIsShownWithoutItsArguments)
{
    adapter->answers = {1};
    auto window = MakeWindow();
    window->actAutomatizadorListados->trigger();
    ASSERT_EQ(adapter->messages.size(), 1u);
    EXPECT_EQ(adapter->messages[0].text.rfind("Fallo al Ejecutar el Programa \r\n", 0), 0u) << adapter->messages[0].text;
    EXPECT_NE(adapter->messages[0].text.find("kvautomatizador-listados"), std::string::npos);
    EXPECT_EQ(adapter->messages[0].text.find("ana"), std::string::npos);
    adapter->signOnEnded = true;
}

// The configuration applet comes from the installation's settings; without one its action hides.
TEST_F(MainWindowPrograms, TheConfigurationAppletShowsOnlyWhenTheSettingsNameOne)
{
    for (const std::string program : {"", "panel.exe"}) {
        adjustOptions = [program](MenuWindowOptions& options) {
            options.controlPanelProgram = [program](const std::string&) { return program; };
        };
        auto window = MakeWindow();
        window->show();
        QApplication::processEvents();
        EXPECT_EQ(window->actVerControlPanel->isVisible(), !program.empty()) << program;
        if (!program.empty()) {
            Install(program);
            window->actVerControlPanel->trigger();
            EXPECT_EQ(Started(program), std::vector<std::string>{fs::canonical(system).string()});
        }
        adapter->signOnEnded = true;
    }
}

// The window's first showing runs the update tasks and says so in the log; a task that fails is
// logged with its reason and the window shows all the same.
TEST_F(MainWindowPrograms, TheUpdateTasksAreLoggedAtTheFirstShowing)
{
    TLogFile& log = LogFile();
    log.SetFileName("ventana.log");
    auto& properties = log.TextWriter().Properties();
    properties.SetPath(folder.parent_path().string() + "/");
    properties.SetLevel(0xFFFF);
    const auto logText = [this] {
        std::ifstream in(folder.parent_path() / "ventana.log");
        return std::string{std::istreambuf_iterator<char>(in), {}};
    };
    struct Case { std::optional<std::string> error; std::vector<std::string> lines; };
    const Case cases[] = {
        {std::nullopt,
         {"T_AUDI | TfrmMenu.DoDeleteObsoleteFiles\r\n", "T_AUDI | TfrmMenu.DoDeleteObsoleteFiles OK",
          "TfrmMenu.DoConvertAllShortcuts\r\n", "TfrmMenu.DoConvertAllShortcuts terminó ok"}},
        {"disco lleno",
         {"#FALLA | Error borrando archivos en TfrmMenu.DoDeleteObsoleteFiles: disco lleno",
          "TfrmMenu.DoConvertAllShortcuts\r\n"}}};
    for (const Case& c : cases) {
        fs::remove(folder.parent_path() / "ventana.log");
        adapter->obsoleteFilesError = c.error;
        auto window = MakeWindow();
        window->show();
        QApplication::processEvents();
        EXPECT_TRUE(window->isVisible());
        const std::string text = logText();
        for (const std::string& line : c.lines) EXPECT_NE(text.find(line), std::string::npos) << line << " missing in\n" << text;
        EXPECT_EQ(text.find("DoDeleteObsoleteFiles OK") != std::string::npos, !c.error) << text;
        adapter->signOnEnded = true;
    }
}

} // namespace
} // namespace kv::launcher::testing
