// The launcher's road as a user walks it: scripts/launcher itself, started as a child process on
// the X display xvfb-run gives (the same installation, programs and settings as a user gets), with
// the programs of this build (KOVEX_BUILD, so the script builds nothing) and a throw-away
// KOVEX_ROOT, which the first walk's start prepares and the later ones find prepared. The test
// types and clicks with real input events (xdotool), finds windows by name and program, and reads
// pictures of the whole screen. Four walks: the first run (sign-on, the maximised window, a menu
// item run with Enter, whose module program shows its window and reports the live session, Escape
// twice that keeps the launcher, "Sí" that ends it); a sign-on closed at once, which ends the script
// with status 0 and every service stopped; a wrong password that gets the log-on server's word
// before the right one signs on; a script ended by a signal, which stops everything it started.
// Pictures of every step go to KV_SHOT_DIR; a failure names its step.

#include "demo/remote/ChildProcess.h"
#include "launcher/app/tests/DesktopDriver.h"
#include "runtime/data/connection/testing/TempFolder.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace kv::launcher::road {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The first start prepares the installation (its dictionary and databases) before the dialog.
constexpr auto FirstStartLimit = 240s;
constexpr auto StepLimit = 60s;
// A window's size settles at once when it is shown as it should be.
constexpr auto SettleLimit = 15s;
constexpr const char* Password = "demo";   // the demo's public password
// Window names; the toolkit may add " — " and the program's display name.
constexpr const char* SignOnDialog = "^Iniciar sesión( — .*)?$";
constexpr const char* MainWindow = "^Talvo( — .*)?$";
const QString CloseQuestion = QStringLiteral("¿Está seguro de que desea cerrar la sesión de");
const QString WrongPassword = QStringLiteral("Usuario o clave no válidos.");
// Texts the screen may show instead of the expected one, named in a failure.
const std::vector<QString> OtherMessages{QStringLiteral("Servidor no disponible"),
                                         QStringLiteral("Se detectó una situación inesperada")};
// The status bar's first panel, in the band at the bottom of the window.
const QString StatusUser = QStringLiteral("Usuario: CENTRAL\\ana");
constexpr int StatusBarBand = 30;
// A top-level leaf of the Contabilidad tree, which ana (an accountant at Pacífico) sees first.
const QString MenuItem = QStringLiteral("Plan de cuentas");
// A click this far right of an item's label selects its row without running it.
constexpr int BesideLabel = 150;

struct StepFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

fs::path ShotFolder()
{
    const char* folder = std::getenv("KV_SHOT_DIR");
    return folder ? fs::path(folder) : fs::temp_directory_path() / "road-shots";
}

std::string ReadFile(const fs::path& file)
{
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool ProcessGone(pid_t pid)
{
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

// The throw-away installation all walks of this program share. The first start of the launcher
// prepares it when the walk that checks that runs first, as it does in the whole program; else
// (a walk run alone, or in another order) the suite prepares it beforehand as that start would.
class RoadScript : public ::testing::Test {
protected:
    static constexpr const char* FirstRunName = "FirstRunSignsOnRunsAMenuItemAndCloses";

    static void SetUpTestSuite()
    {
        root_ = new kv::testing::TempFolder;
        const ::testing::TestSuite* suite = ::testing::UnitTest::GetInstance()->current_test_suite();
        const ::testing::TestInfo* first = nullptr;
        for (int i = 0; suite && i < suite->total_test_count() && !first; ++i)
            if (suite->GetTestInfo(i)->should_run()) first = suite->GetTestInfo(i);
        if (first && std::string(first->name()) == FirstRunName && !GTEST_FLAG_GET(shuffle)) return;
        Prepare(Root());
    }
    static void TearDownTestSuite()
    {
        delete root_;
        root_ = nullptr;
    }
    static fs::path Root() { return root_->path() / "root"; }
    // Whether the installation under `root` is prepared: the preparation's last mark is there.
    static bool Prepared(const fs::path& root) { return fs::exists(root / "demo-prepared"); }
    // A fresh root beside the shared one, for the walk that must see a first start.
    static fs::path FreshRoot() { return root_->path() / "first-start"; }

private:
    // What the launcher's script does on a first start, with its output beside the root.
    static void Prepare(const fs::path& root)
    {
        fs::create_directories(root);
        kv::demo::ChildProcess prepare({KV_SOURCE_DIR "/scripts/demo", "--prepare"}, root.parent_path() / "prepare",
                                       {"KOVEX_ROOT=" + root.string(), "KOVEX_BUILD=" KV_BUILD_DIR,
                                        "ASAN_OPTIONS=new_delete_type_mismatch=0:detect_leaks=0"});
        const auto status = prepare.WaitExit(FirstStartLimit);
        if (!status) prepare.Stop(StepLimit);
        ASSERT_TRUE(status && *status == 0 && Prepared(root))
            << "the installation could not be prepared:\n" << prepare.Output() << prepare.Errors();
    }

    static kv::testing::TempFolder* root_;
};
kv::testing::TempFolder* RoadScript::root_ = nullptr;

// One run of scripts/launcher and what a person does with what it shows.
class ScriptRun {
public:
    ScriptRun(const fs::path& root, std::string name)
        : root_(root), name_(std::move(name)),
          script_({KV_SOURCE_DIR "/scripts/launcher"}, root.parent_path() / ("script-" + name_),
                  {"KOVEX_ROOT=" + root.string(), "KOVEX_BUILD=" KV_BUILD_DIR,
                   // The sanitizers' settings of this build (the web engine's own code trips them).
                   "ASAN_OPTIONS=new_delete_type_mismatch=0:detect_leaks=0"})
    {
    }
    ~ScriptRun()
    {
        if (!script_.WaitExit(0ms)) script_.Stop(30s);
    }

    // The script's output so far (both streams), for a failure's message.
    std::string Output() const { return script_.Output() + script_.Errors(); }
    std::optional<int> Ended() { return script_.WaitExit(0ms); }
    pid_t Pid() const { return script_.Pid(); }
    std::optional<int> WaitEnd(std::chrono::milliseconds limit) { return script_.WaitExit(limit); }
    // SIGTERM, as Ctrl-C or a session's end would stop it; its exit status.
    int Interrupt(std::chrono::milliseconds grace) { return script_.Stop(grace); }

    // The processes the script started that still run (its direct children).
    std::vector<pid_t> Children() const
    {
        std::vector<pid_t> children;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator("/proc", error)) {
            const std::string name = entry.path().filename().string();
            if (name.find_first_not_of("0123456789") != std::string::npos) continue;
            // "pid (program) state ppid ...": the program's name may hold blanks and parentheses.
            const std::string stat = ReadFile(entry.path() / "stat");
            const auto close = stat.rfind(')');
            if (close == std::string::npos) continue;
            std::istringstream rest(stat.substr(close + 1));
            std::string state;
            pid_t parent = 0;
            rest >> state >> parent;
            if (parent == script_.Pid() && state != "Z") children.push_back(static_cast<pid_t>(std::stoi(name)));
        }
        return children;
    }

    [[noreturn]] void Fail(const std::string& step, const std::string& what)
    {
        Shot("failed-" + step);
        std::string ended = "still running";
        if (auto status = Ended()) ended = "ended with status " + std::to_string(*status);
        throw StepFailure(name_ + ", step \"" + step + "\": " + what + " (the script " + ended + "); its output:\n" +
                          Output());
    }

    QImage Shot(const std::string& step)
    {
        QImage picture = ScreenPicture();
        KeepPicture(picture, ShotFolder(), name_ + "-" + std::to_string(++shots_) + "-" + step);
        return picture;
    }

    // Waits for a visible window named `name` while the script runs.
    WindowId WaitWindow(const std::string& step, const std::string& name, std::chrono::milliseconds limit)
    {
        WindowId found;
        PollUntil(
            [&] {
                const auto windows = VisibleWindows(name);
                if (!windows.empty()) found = windows.front();
                return !found.empty() || Ended();
            },
            limit);
        if (found.empty()) Fail(step, "no window named " + name + " showed; the screen shows " + ShownWindows());
        return found;
    }

    void WaitGone(const std::string& step, const WindowId& window, const std::string& what)
    {
        if (!PollUntil([&] { return WindowGeometry(window).isEmpty() || !Visible(window); }, StepLimit))
            Fail(step, what + " stayed on the screen");
    }

    // The names of the windows on the screen, for a failure's message.
    static std::string ShownWindows()
    {
        std::string names;
        for (const WindowId& window : AllVisibleWindows())
            if (const std::string name = WindowName(window); !name.empty()) names += "\"" + name + "\" ";
        return names.empty() ? "no window" : names;
    }

    // The visible windows of the program `pid`.
    static std::vector<WindowId> WindowsOf(pid_t pid)
    {
        std::vector<WindowId> windows;
        for (const WindowId& window : AllVisibleWindows())
            if (WindowPid(window) == pid) windows.push_back(window);
        return windows;
    }

    // Waits for a visible window of the program `pid` that is not among `before` (what it showed
    // before the key or click that should bring the new one).
    WindowId WaitNewWindow(const std::string& step, pid_t pid, const std::vector<WindowId>& before,
                           const std::string& what)
    {
        WindowId found;
        const auto isNew = [&] {
            for (const WindowId& window : WindowsOf(pid))
                if (std::find(before.begin(), before.end(), window) == before.end()) found = window;
            return !found.empty() || Ended();
        };
        if (!PollUntil(isNew, StepLimit) || found.empty())
            Fail(step, what + " did not show; the screen shows " + ShownWindows());
        return found;
    }

    // Waits until `text` shows inside `area` of the screen; the picture it shows in.
    QImage WaitText(const std::string& step, const QString& text, const QRect& area)
    {
        QImage picture;
        std::optional<QRect> found;
        PollUntil([&] { return (found = FindText(picture = ScreenPicture(), text, area)) || Ended(); },
                  StepLimit);
        KeepPicture(picture, ShotFolder(), name_ + "-" + std::to_string(++shots_) + "-" + step);
        if (!found) {
            std::string seen;
            for (const QString& other : OtherMessages)
                if (FindText(picture, other, picture.rect())) seen += " \"" + other.toStdString() + "\"";
            Fail(step, "\"" + text.toStdString() + "\" is not on the screen" +
                           (seen.empty() ? std::string() : "; the screen shows" + seen));
        }
        return picture;
    }

    // Clicks the middle of `text` where the screen shows it inside `area`, or `aside` pixels to its
    // right (a tree's row away from its label, which a click with hot tracking would run); answers
    // the point clicked.
    QPoint ClickText(const std::string& step, const QString& text, const QRect& area, int aside = 0)
    {
        const QImage picture = WaitText(step, text, area);
        const QRect found = *FindText(picture, text, area);
        const QPoint at = aside == 0 ? found.center() : QPoint(found.right() + aside, found.center().y());
        Click(at);
        return at;
    }

    // The services the script printed, with their pids ("NAME (pid N): where it listens").
    std::vector<std::pair<std::string, pid_t>> Services() const
    {
        std::vector<std::pair<std::string, pid_t>> services;
        const std::string output = script_.Output();
        static const std::regex line(R"((\w+) \(pid (\d+)\):)");
        for (auto it = std::sregex_iterator(output.begin(), output.end(), line); it != std::sregex_iterator(); ++it)
            services.emplace_back((*it)[1].str(), static_cast<pid_t>(std::stol((*it)[2].str())));
        return services;
    }

    const fs::path& Root() const { return root_; }

private:
    static bool Visible(const WindowId& window)
    {
        for (const WindowId& shown : AllVisibleWindows())
            if (shown == window) return true;
        return false;
    }

    fs::path root_;
    std::string name_;
    demo::ChildProcess script_;
    int shots_ = 0;
};

// Types the password into the log-on server's sign-on dialog and sends it with Enter.
void SignOn(ScriptRun& run, const std::string& step, const std::string& password, std::chrono::milliseconds limit)
{
    const WindowId dialog = run.WaitWindow(step, SignOnDialog, limit);
    run.Shot(step);
    Focus(dialog);
    Key({"ctrl+a"});   // a dialog that asks again may still hold the text typed before
    Type(password);
    Key({"Return"});
}

// The launcher's main window once signed on and ready (its menu tree shown, the splash gone), and
// quendal's pid.
std::pair<WindowId, pid_t> WaitMainWindow(ScriptRun& run, const std::string& step)
{
    const WindowId window = run.WaitWindow(step, MainWindow, StepLimit);
    const pid_t pid = WindowPid(window);
    if (pid == 0) run.Fail(step, "the main window names no program");
    run.WaitText(step + " (ready)", MenuItem, WindowGeometry(window));
    if (!PollUntil([&] { return ScriptRun::WindowsOf(pid) == std::vector<WindowId>{window}; }, StepLimit))
        run.Fail(step, "the launcher still shows other windows: " + ScriptRun::ShownWindows());
    return {window, pid};
}

// The windows of module programs: visible ones of a program other than the launcher, kvmodule
// installed in the installation's program folder.
std::vector<WindowId> ModuleProgramWindows(const fs::path& root, pid_t launcher)
{
    std::vector<WindowId> windows;
    for (const WindowId& window : AllVisibleWindows()) {
        const pid_t pid = WindowPid(window);
        std::error_code error;
        const fs::path program = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", error);
        if (pid != 0 && pid != launcher &&
            (program.filename() == "kvmodule" || program.string().rfind(root.string(), 0) == 0))
            windows.push_back(window);
    }
    return windows;
}

// Only what the user asked for runs: no module program shows a window now.
void ExpectNoModuleProgram(ScriptRun& run, pid_t launcher, const std::string& step)
{
    for (const WindowId& window : ModuleProgramWindows(run.Root(), launcher)) {
        const pid_t pid = WindowPid(window);
        ADD_FAILURE() << step << ": a module program runs that was not asked for: \"" << WindowName(window)
                      << "\" (pid " << pid << "; the launcher's pid " << launcher << "; its own stat "
                      << ReadFile("/proc/" + std::to_string(pid) + "/stat").substr(0, 60) << "...); the last module program's report:\n" << ReadFile(run.Root() / "module-report.txt");
        run.Shot("unasked-module-program");
        Focus(window);
        Key({"Escape"});
        run.WaitGone(step, window, "the module program's window");
    }
}

// A first run opens the window maximised, whole on the screen, its status bar at its bottom. No
// window manager runs on the virtual display to keep a maximised state, so what shows is judged:
// the window takes (nearly) the whole screen and the status bar's first panel shows at its bottom.
void CheckFirstRunWindow(ScriptRun& run, const WindowId& window)
{
    const std::string step = "first-run window";
    const QRect screen = ScreenGeometry();
    QRect geometry;
    PollUntil(
        [&] {
            geometry = WindowGeometry(window);
            return screen.contains(geometry) && geometry.height() >= screen.height() * 9 / 10;
        },
        SettleLimit);
    const QImage picture = run.Shot("main-window");
    EXPECT_TRUE(screen.contains(geometry)) << step << ": the window lies at " << geometry.x() << "," << geometry.y()
                                           << " " << geometry.width() << "x" << geometry.height()
                                           << ", outside the screen " << screen.width() << "x" << screen.height();
    EXPECT_GE(geometry.width(), screen.width() * 9 / 10) << step << ": not maximised";
    EXPECT_GE(geometry.height(), screen.height() * 9 / 10) << step << ": not maximised";
    const QRect bottom = QRect(geometry.left(), geometry.bottom() - StatusBarBand, geometry.width(), StatusBarBand + 1);
    EXPECT_TRUE(FindText(picture, StatusUser, bottom & screen))
        << step << ": the status bar (\"" << StatusUser.toStdString() << "\") does not show at the window's bottom";
}

// Escape in the menu tree asks whether to close; Escape on that question answers No. The tree's row
// is clicked where it was found before the item ran: its name now also stands among the recent
// items, where a click runs it.
void EscapeTwice(ScriptRun& run, pid_t launcher, QPoint treeRow)
{
    const std::string step = "escape";
    if (run.Ended()) run.Fail(step, "the launcher ended before Escape was pressed");
    Click(treeRow);
    const auto before = ScriptRun::WindowsOf(launcher);
    Key({"Escape"});
    const WindowId question = run.WaitNewWindow(step, launcher, before, "the closing question");
    run.WaitText(step + " (question)", CloseQuestion, WindowGeometry(question));
    Focus(question);
    Key({"Escape"});
    run.WaitGone(step + " (answered)", question, "the closing question");
    ExpectNoModuleProgram(run, launcher, step);
}

// Enter on an item of the Procesos tree (selected with a click on its row) starts its module program, whose window shows and
// whose report says it joined the live session.
QPoint RunMenuItem(ScriptRun& run, const WindowId& window, pid_t launcher)
{
    const std::string step = "menu item";
    const fs::path report = run.Root() / "module-report.txt";
    fs::remove(report);
    const QPoint row = run.ClickText(step, MenuItem, WindowGeometry(window), BesideLabel);
    Key({"Return"});
    std::string text;
    if (!PollUntil([&] { return (text = ReadFile(report)).find("\nsession=") != std::string::npos; }, StepLimit)) {
        run.Shot("no-module-report");
        ADD_FAILURE() << step << ": the module program wrote no report at " << report.string();
        return row;
    }
    EXPECT_NE(text.find("\nsession=live\n"), std::string::npos)
        << step << ": the module program did not reach the live session; its report:\n" << text;
    WindowId shown;
    PollUntil(
        [&] {
            const auto windows = ModuleProgramWindows(run.Root(), launcher);
            if (!windows.empty()) shown = windows.front();
            return !shown.empty();
        },
        StepLimit);
    run.Shot("module-window");
    if (shown.empty()) {
        ADD_FAILURE() << step << ": the module program showed no window";
        return row;
    }
    EXPECT_EQ(WindowName(shown).rfind("contab.exe", 0), 0u) << step << ": the module program's window is named \""
                                                            << WindowName(shown) << "\"";
    // The program stays until its window is closed (Escape).
    Focus(shown);
    Key({"Escape"});
    run.WaitGone(step + " (closed)", shown, "the module program's window");
    return row;
}

// "&Archivo", "&Salir", then "Sí" on the closing question of the launcher window `window`.
void AnswerCloseWithYes(ScriptRun& run, const std::string& step, const WindowId& window, pid_t launcher)
{
    Focus(window);
    auto before = ScriptRun::WindowsOf(launcher);
    Key({"alt+a"});
    const WindowId menu = run.WaitNewWindow(step, launcher, before, "the Archivo menu");
    before = ScriptRun::WindowsOf(launcher);
    run.ClickText(step + " (menu)", QStringLiteral("Salir"), WindowGeometry(menu));
    const WindowId question = run.WaitNewWindow(step, launcher, before, "the closing question");
    run.WaitText(step + " (question)", CloseQuestion, WindowGeometry(question));
    run.ClickText(step + " (Sí)", QStringLiteral("Sí"), WindowGeometry(question));
}

// "&Archivo", "&Salir", then "Sí" on the closing question: the script ends with status 0 and every
// service it started is stopped, the launcher too.
void CloseWithYes(ScriptRun& run, const WindowId& window, pid_t launcher)
{
    const std::string step = "close";
    if (run.Ended()) run.Fail(step, "the launcher ended before it was closed (after Escape on the closing question?)");
    AnswerCloseWithYes(run, step, window, launcher);
    const auto status = run.WaitEnd(StepLimit);
    if (!status) run.Fail(step, "the script did not end");
    EXPECT_EQ(*status, 0) << step << ": the script's status; its output:\n" << run.Output();
    EXPECT_TRUE(ProcessGone(launcher)) << step << ": quendal (pid " << launcher << ") still runs";
    const auto services = run.Services();
    EXPECT_EQ(services.size(), 6u) << run.Output();
    for (const auto& [name, pid] : services) EXPECT_TRUE(ProcessGone(pid)) << step << ": " << name << " still runs";
}

// The first start prepares the installation; the right password signs on; the window opens
// maximised; a menu item runs its program; Escape twice keeps the launcher; "Sí" ends the script.
TEST_F(RoadScript, FirstRunSignsOnRunsAMenuItemAndCloses)
{
    try {
        // Run after another walk, the shared installation is prepared already.
        ScriptRun run(Prepared(Root()) ? FreshRoot() : Root(), "first-run");
        SignOn(run, "sign-on", Password, FirstStartLimit);
        EXPECT_NE(run.Output().find("Instalación de demostración preparada"), std::string::npos)
            << "the first start did not prepare the installation:\n" << run.Output();
        const auto [window, launcher] = WaitMainWindow(run, "main window");
        CheckFirstRunWindow(run, window);
        const QPoint treeRow = RunMenuItem(run, window, launcher);
        EscapeTwice(run, launcher, treeRow);
        CloseWithYes(run, window, launcher);
    } catch (const StepFailure& failure) {
        FAIL() << failure.what();
    }
}

// On a prepared installation the script starts the launcher at once; closed with "Sí", the script
// ends with status 0 and nothing it started still runs.
TEST_F(RoadScript, SignedOnAndClosedTheScriptEndsWithStatusZero)
{
    try {
        ScriptRun run(Root(), "sign-on-and-close");
        SignOn(run, "sign-on", Password, FirstStartLimit);
        const auto [window, launcher] = WaitMainWindow(run, "main window");
        CloseWithYes(run, window, launcher);
        EXPECT_EQ(run.Output().find("Instalación de demostración preparada"), std::string::npos)
            << "a start on a prepared installation prepared it again:\n" << run.Output();
    } catch (const StepFailure& failure) {
        FAIL() << failure.what();
    }
}

// A wrong password in the sign-on dialog gets the log-on server's word and the dialog asks again;
// the right one then signs on.
TEST_F(RoadScript, WrongPasswordIsToldAndTheRightOneSignsOn)
{
    try {
        ScriptRun run(Root(), "wrong-password");
        SignOn(run, "wrong password", "equivocada", FirstStartLimit);
        run.WaitText("wrong password's message", WrongPassword, ScreenGeometry());
        // A box of the dialog's program over it is answered first.
        const WindowId dialog = run.WaitWindow("asked again", SignOnDialog, StepLimit);
        for (const WindowId& box : ScriptRun::WindowsOf(WindowPid(dialog))) {
            if (box == dialog) continue;
            Focus(box);
            Key({"Return"});
            run.WaitGone("asked again", box, "the message");
        }
        SignOn(run, "right password", Password, StepLimit);
        const auto [window, launcher] = WaitMainWindow(run, "main window");
        CloseWithYes(run, window, launcher);
    } catch (const StepFailure& failure) {
        FAIL() << failure.what();
    }
}

// Ended by a signal while the launcher waits in the sign-on dialog, the script stops everything it
// started (the launcher, busy signing on, too) and ends with 130; nothing of it stays on the screen.
TEST_F(RoadScript, EndedBySignalTheScriptStopsEverythingItStarted)
{
    try {
        ScriptRun run(Root(), "signal");
        run.WaitWindow("sign-on dialog", SignOnDialog, FirstStartLimit);
        const std::vector<pid_t> started = run.Children();
        EXPECT_EQ(started.size(), 7u) << "the six services and quendal; the script's output:\n" << run.Output();
        EXPECT_EQ(run.Interrupt(StepLimit), 130) << run.Output();
        for (const pid_t pid : started) EXPECT_TRUE(ProcessGone(pid)) << "pid " << pid << " still runs";
        EXPECT_TRUE(PollUntil([] { return VisibleWindows(SignOnDialog).empty(); }, StepLimit))
            << "the sign-on dialog stayed on the screen";
        run.Shot("stopped");
    } catch (const StepFailure& failure) {
        FAIL() << failure.what();
    }
}

// The parent's pid and process group of a running process; {0, 0} once it is gone.
std::pair<pid_t, pid_t> ParentAndGroup(pid_t pid)
{
    const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    const auto close = stat.rfind(')');
    if (close == std::string::npos) return {0, 0};
    std::istringstream rest(stat.substr(close + 1));
    std::string state;
    pid_t parent = 0, group = 0;
    rest >> state >> parent >> group;
    return {parent, group};
}

// What a terminal's Ctrl+C does: SIGINT to every process of the script's process group, the script
// and whatever it started that stayed in its group.
void PressCtrlC(pid_t script)
{
    const pid_t group = ParentAndGroup(script).second;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        pid_t pid = static_cast<pid_t>(std::stol(name));
        if (ParentAndGroup(pid).second != group) continue;
        for (pid_t up = pid; up > 1; up = ParentAndGroup(up).first)
            if (up == script) {
                ::kill(pid, SIGINT);
                break;
            }
    }
}

// Ctrl+C in the terminal with the launcher signed on: the launcher ends as a normal close does,
// writing the user's settings while the services still run, then the script stops every service
// and ends with 130.
TEST_F(RoadScript, CtrlCSavesTheUsersSettingsAndStopsEverything)
{
    try {
        ScriptRun run(Root(), "ctrl-c");
        SignOn(run, "sign-on", Password, FirstStartLimit);
        const auto [window, launcher] = WaitMainWindow(run, "main window");
        // The settings file of earlier walks goes: only this launcher's end can write it again.
        const fs::path settings = run.Root() / "Kovex/DEMO01-001/Trabajo/menu_ana.ini";
        fs::remove(settings);
        const std::vector<pid_t> started = run.Children();
        PressCtrlC(run.Pid());
        const auto status = run.WaitEnd(StepLimit);
        if (!status) run.Fail("ctrl-c", "the script did not end");
        EXPECT_EQ(*status, 130) << run.Output();
        EXPECT_NE(ReadFile(settings).find("WindowState="), std::string::npos)
            << "the launcher did not save the user's settings; the script's output:\n" << run.Output();
        EXPECT_TRUE(ProcessGone(launcher));
        for (const pid_t pid : started) EXPECT_TRUE(ProcessGone(pid)) << "pid " << pid << " still runs";
    } catch (const StepFailure& failure) {
        FAIL() << failure.what();
    }
}

// The session of a process (its session leader's pid) and whether it has ended (gone, or a zombie
// nobody reaped yet).
pid_t SessionOf(pid_t pid)
{
    const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    const auto close = stat.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream rest(stat.substr(close + 1));
    std::string state;
    pid_t parent = 0, group = 0, session = 0;
    rest >> state >> parent >> group >> session;
    return state == "Z" ? 0 : session;
}

bool ProcessEnded(pid_t pid)
{
    return ProcessGone(pid) || SessionOf(pid) == 0;
}

// The live processes of the launcher's session (what it and its windows started, the web engine's
// processes among them), each as "pid program".
std::vector<std::string> SessionProcesses(pid_t launcher)
{
    std::vector<std::string> left;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const pid_t pid = static_cast<pid_t>(std::stol(name));
        if (SessionOf(pid) != launcher) continue;
        std::string program = ReadFile(entry.path() / "comm");
        if (!program.empty() && program.back() == '\n') program.pop_back();
        left.push_back(name + " " + program);
    }
    return left;
}

// Nothing of the launcher's session runs any more: neither the new window nor anything else of it.
void ExpectSessionOver(pid_t launcher, pid_t newWindow)
{
    EXPECT_TRUE(ProcessEnded(newWindow)) << "the new window outlived the session";
    const auto left = SessionProcesses(launcher);
    EXPECT_TRUE(left.empty()) << "left of the launcher's session: " << ::testing::PrintToString(left);
}

// Ctrl+N in the launcher window `window`: the new launcher window (another quendal, named as the
// first) once it shows its menu tree, and its pid.
std::pair<WindowId, pid_t> OpenNewWindow(ScriptRun& run, const std::string& step, const WindowId& window,
                                         const std::vector<pid_t>& launchers)
{
    Focus(window);
    Key({"ctrl+n"});
    WindowId found;
    pid_t pid = 0;
    PollUntil(
        [&] {
            for (const WindowId& shown : VisibleWindows(MainWindow))
                if (pid = WindowPid(shown); pid != 0 && std::find(launchers.begin(), launchers.end(), pid) == launchers.end())
                    found = shown;
            return !found.empty() || run.Ended();
        },
        StepLimit);
    if (found.empty()) run.Fail(step, "no new launcher window showed; the screen shows " + ScriptRun::ShownWindows());
    run.WaitText(step + " (ready)", MenuItem, WindowGeometry(found));
    return {found, pid};
}

// The web engine's English notices ("Sandboxing disabled by user." as root, at every start and
// for each new window) stay out of the user's terminal.
void ExpectNoEngineNotices(ScriptRun& run)
{
    EXPECT_EQ(run.Output().find("Sandboxing disabled"), std::string::npos) << "the script's output:\n" << run.Output();
}

// Archivo > Nueva Ventana (Ctrl+N) on the user's first run: the new window opens as the first one
// did, maximised on the screen; closed, it leaves the user's settings as they were; a second new
// window then ends with the session when "Sí" closes the first one, its web engine's processes
// too, and the first window's settings are the ones kept.
TEST_F(RoadScript, ANewWindowOpensAsTheFirstAndEndsWithTheSession)
{
    try {
        const fs::path settings = Root() / "Kovex/DEMO01-001/Trabajo/menu_ana.ini";
        fs::remove(settings);   // ana's first run
        ScriptRun run(Root(), "new-window");
        SignOn(run, "sign-on", Password, FirstStartLimit);
        const auto [window, launcher] = WaitMainWindow(run, "main window");
        const auto [second, secondPid] = OpenNewWindow(run, "new window", window, {launcher});
        CheckFirstRunWindow(run, second);

        // Nothing of the window is saved yet on a first run; the new window's close saves none of it,
        // its browser pages neither (its trees' last positions and recent items are the user's, as in
        // any window).
        AnswerCloseWithYes(run, "close the new window", second, secondPid);
        if (!PollUntil([&] { return ProcessEnded(secondPid); }, StepLimit))
            run.Fail("close the new window", "the new window's quendal still runs");
        for (const char* key : {"WindowState=", "WLeft=", "FontSize=", "LockedPanels=", "Count="})
            EXPECT_EQ(ReadFile(settings).find(key), std::string::npos) << "the new window saved " << key;
        for (const char* file : {"menu_ana_dock.ini", "menu_ana_bars.ini"})
            EXPECT_FALSE(fs::exists(settings.parent_path() / file)) << "the new window wrote " << file;

        const auto [third, thirdPid] = OpenNewWindow(run, "another new window", window, {launcher, secondPid});
        run.Shot("two-windows");
        CloseWithYes(run, window, launcher);
        ExpectSessionOver(launcher, thirdPid);
        EXPECT_NE(ReadFile(settings).find("WindowState=2"), std::string::npos) << ReadFile(settings);
        ExpectNoEngineNotices(run);
    } catch (const StepFailure& failure) {
        FAIL() << failure.what();
    }
}

// Ctrl+C in the terminal ends every window of the session, a new window's too.
TEST_F(RoadScript, CtrlCEndsEveryWindowOfTheSession)
{
    try {
        ScriptRun run(Root(), "ctrl-c-new-window");
        SignOn(run, "sign-on", Password, FirstStartLimit);
        const auto [window, launcher] = WaitMainWindow(run, "main window");
        const auto [second, secondPid] = OpenNewWindow(run, "new window", window, {launcher});
        PressCtrlC(run.Pid());
        const auto status = run.WaitEnd(StepLimit);
        if (!status) run.Fail("ctrl-c", "the script did not end");
        EXPECT_EQ(*status, 130) << run.Output();
        ExpectSessionOver(launcher, secondPid);
    } catch (const StepFailure& failure) {
        FAIL() << failure.what();
    }
}

// The log-on server gone (and the session with it), the launcher's windows say so in Spanish and
// end by themselves; the script then ends with the launcher's status and stops the rest.
TEST_F(RoadScript, AWindowWhoseSessionIsGoneSaysSoAndEnds)
{
    try {
        ScriptRun run(Root(), "session-gone");
        SignOn(run, "sign-on", Password, FirstStartLimit);
        const auto [window, launcher] = WaitMainWindow(run, "main window");
        const auto [second, secondPid] = OpenNewWindow(run, "new window", window, {launcher});
        pid_t logon = 0;
        for (const auto& [name, pid] : run.Services())
            if (name == "kvlogond") logon = pid;
        ASSERT_NE(logon, 0) << run.Output();
        ::kill(logon, SIGKILL);
        run.WaitText("notice", QStringLiteral("Se perdió la conexión con el servidor de la sesión"), ScreenGeometry());
        const auto status = run.WaitEnd(StepLimit);
        if (!status) run.Fail("session gone", "the launcher did not end");
        EXPECT_EQ(*status, 1) << run.Output();
        ExpectSessionOver(launcher, secondPid);
    } catch (const StepFailure& failure) {
        FAIL() << failure.what();
    }
}

} // namespace
} // namespace kv::launcher::road

// The pictures are taken through a Qt application on the X display xvfb-run gives.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "run under xvfb-run: no DISPLAY\n");
        return 1;
    }
    int qtArgc = 3;
    char program[] = "launcher_road_script_tests", option[] = "-platform", platform[] = "xcb";
    char* qtArgv[] = {program, option, platform, nullptr};
    QGuiApplication application(qtArgc, qtArgv);
    return RUN_ALL_TESTS();
}
