// The walk's steps that reach past the window: the usage ping, the on-screen keyboard and the
// system-information dialog's hot fixes.

#include "launcher/app/tests/EndToEndSteps.h"
#include "launcher/app/tests/ScreenDriver.h"
#include "launcher/core/TAdministraProcesos.h"
#include "launcher/core/TPingClientThread.h"
#include "launcher/core/UsagePing.h"
#include "launcher/tests/road/ShellChildren.h"
#include "launcher/ui/TfrmInfoSistema.h"
#include "launcher/ui/TfrmMenuKovex.h"
#include "launcher/ui/UsagePingTimer.h"

#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

namespace kv::launcher::e2e {
namespace {

namespace fs = std::filesystem;

// How many pixels differ between two pictures of the same place.
int ChangedPixels(const QImage& before, const QImage& after)
{
    if (before.size() != after.size()) return before.width() * before.height();
    int changed = 0;
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x)
            if (before.pixel(x, y) != after.pixel(x, y)) ++changed;
    return changed;
}

// The running children of this process started from `program`.
std::vector<pid_t> ChildrenRunning(const fs::path& program)
{
    std::vector<pid_t> found;
    for (const pid_t pid : road::RunningChildren()) {
        std::error_code error;
        if (fs::equivalent(fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", error), program, error))
            found.push_back(pid);
    }
    return found;
}

// The system-information dialog once its showing has filled it: it runs pending events while it
// fills (its window locked against repainting), before its own loop runs; a click then would close
// it before that loop starts, which would then wait for good.
QWidget* ShownInfoSistema()
{
    auto* dialog = VisibleTopLevel<TfrmInfoSistema>();
    return dialog && dialog->updatesEnabled() && !dialog->laCarpetaInst->text().isEmpty() ? dialog : nullptr;
}

} // namespace

// The ping goes when the window's ping timer fires (half a minute after the window shows); the walk
// does not wait that long and lets it fire now. ana's consent is on in her client settings file.
bool PingUsage(TfrmMenuKovex& window, const road::RoadInstallation& installation)
{
    const fs::path settings = fs::path(window.Adapter().GetWorkingDir()) / "Cliente_ana.ini";
    // Half a minute may have gone already: then the ping went on its own.
    if (!RunningUsagePing(*window.TimerPing)) window.TimerPing->start(0);
    std::string log;
    WaitUntil([&] { return !(log = road::ReadText(installation.PingLog())).empty(); });
    if (log.empty()) {
        const TPingClientThread* ping = RunningUsagePing(*window.TimerPing);
        ADD_FAILURE() << "the ping service got no ping: "
                      << (!ping ? std::string("no ping was started")
                                : ping->Succeeded() ? std::string("the ping went elsewhere") : ping->ErrorMessage());
        return false;
    }
    EXPECT_NE(log.find(" ping version="), std::string::npos) << log;
    EXPECT_NE(log.find(" keys=TERMINAL,RAM,SO_NAME,SO_VERSION,SO_SERVICEPACK,SO_LANGUAGE,CPU_DESC,CPU_IDENT\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << "one ping per run of the launcher";
    // A ping that got through is kept, so the next run does not ping again today.
    EXPECT_TRUE(WaitUntil([&] { return ReadPingSettings(settings).lastDay == TodayDayNumber(); }, 10s))
        << road::ReadText(settings);
    EXPECT_TRUE(WaitUntil([&] { return !window.TimerPing->isActive(); }, 5s)) << "the ping timer keeps running";
    return true;
}

// "Ver" / "Mostrar teclado": the keyboard program of the system folder starts, answers on its
// control socket and shows on the screen.
bool OpenKeyboard(TfrmMenuKovex& window, const road::RoadInstallation& installation)
{
    auto* view = window.findChild<QMenu*>("menuVer");
    if (!view || !window.actVerTeclado->isVisible()) {
        ADD_FAILURE() << "\"Mostrar teclado\" is not offered with MostrarTeclado on";
        return false;
    }
    const QImage before = ScreenImage(window);
    if (!OpenMenuBarMenu(window, "&Ver") || !ClickMenuAction(*view, "Mostrar teclado")) {
        ADD_FAILURE() << "the view menu has no \"Mostrar teclado\"";
        return false;
    }
    const fs::path program = installation.KeyboardProgram();
    std::vector<pid_t> keyboards;
    if (!WaitUntil([&] { return !(keyboards = ChildrenRunning(program)).empty(); }, 20s)) {
        ADD_FAILURE() << "kvteclado did not start from " << program;
        return false;
    }
    EXPECT_TRUE(TAdministraProcesos::IsWindowAlive(keyboards.front())) << "the keyboard's control socket does not answer";
    QImage after;
    const bool shown = WaitUntil([&] {
        after = ScreenImage(window);
        return ChangedPixels(before, after) > 20000;
    }, 20s);
    KeepShot(after, "keyboard");
    EXPECT_TRUE(shown) << "the keyboard's window is not on the screen";
    // A second press while it runs starts nothing.
    window.actVerTeclado->trigger();
    EXPECT_EQ(ChildrenRunning(program), keyboards);
    return true;
}

// "Ayuda" / "Información del Sistema...": the "HotFix instalados" page asks the application server,
// through the log-on server, for what is installed: kvlogond sends the component ADM_PROC to
// kvadmprocd, which answers the demo's list of four hot fixes.
constexpr bool HotFixesServed = true;

bool ShowHotFixes(TfrmMenuKovex& window)
{
    auto* help = window.findChild<QMenu*>("menuAyuda");
    QString hotFixes, version, folder;
    bool loaded = false;
    BoxSeen error;
    ModalAnswer answer(ShownInfoSistema, [&](QWidget& shown) {
        auto& dialog = static_cast<TfrmInfoSistema&>(shown);
        WaitShown(dialog, 10s);
        KeepShot(ScreenImage(dialog), "system-information");
        version = dialog.laVersion->text();
        folder = dialog.laCarpetaInst->text();
        const auto box = AnswerMessageBox("Aceptar", error, "hot-fix-error");
        QTabBar* tabs = dialog.pcPaginas->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
        WaitUntil([&] { return dialog.HotFixesLoaded() || !error.text.empty(); }, 30s);
        loaded = dialog.HotFixesLoaded();
        hotFixes = dialog.MemoHotFix->toPlainText();
        KeepShot(ScreenImage(dialog), "hot-fixes");
        QTest::mouseClick(dialog.findChild<QPushButton*>("btnCerrar"), Qt::LeftButton);
    });
    if (!help || !OpenMenuBarMenu(window, "Ay&uda") || !ClickMenuAction(*help, "Información del Sistema...")) {
        ADD_FAILURE() << "the help menu has no \"Información del Sistema...\"";
        return false;
    }
    if (!WaitUntil([&] { return answer.Answered() || answer.TimedOut(); }) || !answer.Answered()) {
        ADD_FAILURE() << "the system-information dialog did not show";
        return false;
    }
    EXPECT_FALSE(version.isEmpty()) << "the dialog shows no platform version";
    EXPECT_EQ(folder.toStdString(), std::string(window.Adapter().GetSystemDir()));
    EXPECT_TRUE(loaded || !error.text.empty()) << "the hot fix page asked nothing";
    if (!HotFixesServed) return true;
    EXPECT_TRUE(error.text.empty()) << "the hot fixes ended in an error: " << error.text;
    EXPECT_TRUE(loaded);
    EXPECT_FALSE(hotFixes.trimmed().isEmpty()) << "the hot fix page is empty";
    // A heading and the four hot fixes of the demo's list, one to a line, in the list's order.
    const QStringList lines = hotFixes.split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lines.size(), 5) << hotFixes.toStdString();
    EXPECT_EQ(lines.value(0).toStdString(), "HotFix   Fecha       Descripción");
    EXPECT_EQ(lines.value(1).toStdString(), "HF-0012  03/02/2026  Redondeo del IVA con descuento");
    EXPECT_EQ(lines.value(4).toStdString(), "HF-0031  21/07/2026  Nuevas alícuotas de retención");
    return loaded;
}

} // namespace kv::launcher::e2e

