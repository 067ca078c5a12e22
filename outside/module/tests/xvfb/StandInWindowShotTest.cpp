// The stand-in window on a real X11 display: every text on the picture and none cut, in the window
// drawn here and in the one the module program itself puts on the screen, which Escape closes.

#include "outside/module/ModuleReport.h"
#include "outside/module/StandInWindow.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace kv::module {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

void KeepShot(const QImage& image, const char* name)
{
    const char* folder = std::getenv("KV_SHOT_DIR");
    if (!folder || !*folder) return;
    QDir().mkpath(QString::fromLocal8Bit(folder));
    image.save(QDir(QString::fromLocal8Bit(folder)).filePath(QString::fromUtf8(name) + ".png"), "PNG");
}

// Pixels dark enough to be text on the window's light background.
int DarkPixels(const QImage& image, const QRect& area)
{
    int dark = 0;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            dark += qGray(image.pixel(x, y)) < 110 ? 1 : 0;
    return dark;
}

StandInFacts LongFacts()
{
    const std::vector<std::string> args{" ", "A", "Administrador de la Distribuidora", "1", "812", " ", " ", "/facturas"};
    return ModuleWindowFacts("ventas.exe", args, ParseModuleCommandLine(args),
                             {false, "No hay una sesión abierta del usuario en la empresa.", false, ""});
}

// Each label lies inside the window, has at least the room its text asks for, and its text is
// drawn: dark pixels where it stands on the picture taken from the screen.
TEST(StandInWindowShot, EveryTextIsOnThePictureAndNoneIsCut)
{
    StandInWindow window(LongFacts());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::processEvents();
    const QImage picture = window.screen()->grabWindow(window.winId()).toImage();
    KeepShot(picture, "kvmodule-window");
    ASSERT_FALSE(picture.isNull());
    EXPECT_TRUE(window.screen()->geometry().contains(window.frameGeometry())) << "the window is not wholly on the screen";
    const auto labels = window.findChildren<QLabel*>();
    ASSERT_GE(labels.size(), 20);
    std::string previous;
    for (const QLabel* label : labels) {
        const std::string text = label->text().toStdString();
        ASSERT_TRUE(label->isVisible()) << text;
        const QRect area(label->mapTo(&window, QPoint(0, 0)), label->size());
        EXPECT_TRUE(window.rect().contains(area)) << text << " leaves the window";
        EXPECT_GE(label->width(), label->sizeHint().width()) << text << " is cut";
        EXPECT_GE(label->height(), label->sizeHint().height()) << text << " is cut";
        EXPECT_FALSE(label->text().trimmed().isEmpty()) << "an empty text after " << previous;
        EXPECT_GT(DarkPixels(picture, area), 3 * label->text().trimmed().size()) << text << " is not on the picture";
        previous = text;
    }
}

// Runs a program with `args`, its output in `output` when given; the child's pid.
pid_t Start(const std::vector<std::string>& args, int output = -1)
{
    std::vector<char*> argv;
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (output >= 0) posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// The exit status of `pid` once it ends, the event loop running meanwhile; nothing when it is
// still running after `limit` (looked at once at least).
std::optional<int> WaitExit(pid_t pid, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (std::chrono::steady_clock::now() >= end) return std::nullopt;
        QTest::qWait(20);
    }
}

// A started program, ended by force if a failed check leaves it running.
struct Child {
    pid_t pid = -1;
    bool reaped = false;
    std::optional<int> Ended(std::chrono::milliseconds limit)
    {
        const auto status = WaitExit(pid, limit);
        reaped = reaped || status.has_value();
        return status;
    }
    ~Child()
    {
        if (pid > 0 && !reaped) ::kill(pid, SIGKILL), ::waitpid(pid, nullptr, 0);
    }
};

// xdotool's answer (its standard output) and exit status.
std::pair<int, std::string> XdoTool(const std::vector<std::string>& args)
{
    char path[] = "/tmp/kv-xdotool-XXXXXX";
    const int fd = ::mkstemp(path);
    std::vector<std::string> command{"xdotool"};
    command.insert(command.end(), args.begin(), args.end());
    const pid_t pid = Start(command, fd);
    const auto status = pid > 0 ? WaitExit(pid, 10s) : std::nullopt;
    ::close(fd);
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    ::unlink(path);
    return {status.value_or(-1), text.str()};
}

bool HaveXdoTool()
{
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');)
        if (!folder.empty() && ::access((fs::path(folder) / "xdotool").c_str(), X_OK) == 0) return true;
    return false;
}

// The module program on the display: it writes its report, then its window shows the reason it
// found no session, until Escape closes it and the program ends with its failure status.
TEST(StandInWindowShot, TheModuleProgramShowsItsWindowUntilEscapeClosesIt)
{
    if (!HaveXdoTool()) GTEST_SKIP() << "xdotool is not installed (scripts/setup installs it)";
    char folder[] = "/tmp/kv-standin-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const fs::path program = fs::path(folder) / "ventas.exe";
    fs::copy_file(KV_MODULE, program);
    const fs::path report = fs::path(folder) / "report";
    ::setenv("KOVEX_MODULE_REPORT", report.c_str(), 1);
    ::setenv("KOVEX_LOGON_SOCKET", (fs::path(folder) / "none.sock").c_str(), 1);
    Child child{Start({program.string(), " ", "A", "ana", "1", "812", " ", " ", "/facturas"})};
    ::unsetenv("KOVEX_MODULE_REPORT");
    ::unsetenv("KOVEX_LOGON_SOCKET");
    ASSERT_GT(child.pid, 0);

    std::string id;
    std::optional<int> ended;
    for (const auto end = std::chrono::steady_clock::now() + 30s; id.empty() && !ended && std::chrono::steady_clock::now() < end;) {
        const auto [status, found] = XdoTool({"search", "--onlyvisible", "--name", "^ventas\\.exe - Programa de m"});
        if (status == 0 && !found.empty()) id = found.substr(0, found.find('\n'));
        else ended = child.Ended(50ms);
    }
    ASSERT_FALSE(id.empty()) << "the program showed no window; it ended with " << ended.value_or(-2);
    // Grabs again until the window's text shows (its first painting comes a moment after the map).
    const WId window = static_cast<WId>(std::stoul(id));
    const auto grab = [window] { return QGuiApplication::primaryScreen()->grabWindow(window).toImage(); };
    QImage picture = grab();
    for (const auto end = std::chrono::steady_clock::now() + 30s;
         DarkPixels(picture, picture.rect()) <= 2000 && std::chrono::steady_clock::now() < end;) {
        QTest::qWait(50);
        picture = grab();
    }
    KeepShot(picture, "kvmodule-program");
    EXPECT_GT(picture.width(), 300);
    EXPECT_GT(picture.height(), 300);
    EXPECT_GT(DarkPixels(picture, picture.rect()), 2000) << "no text on the program's window";
    std::ifstream in(report);
    const std::string reported{std::istreambuf_iterator<char>(in), {}};
    EXPECT_NE(reported.find("session=none\n"), std::string::npos) << reported;

    EXPECT_FALSE(child.Ended(0ms)) << "the program ended while its window was up";
    EXPECT_EQ(XdoTool({"windowfocus", "--sync", id}).first, 0);
    EXPECT_EQ(XdoTool({"key", "Escape"}).first, 0);
    EXPECT_EQ(child.Ended(30s), std::optional<int>(1)) << "Escape did not close the window";
    fs::remove_all(folder);
}

} // namespace
} // namespace kv::module
