// The main window under a window manager (openbox, started by the test on the virtual display and
// stopped by its pid): the first run and a window saved maximised open in the window manager's
// maximised state (_NET_WM_STATE, as xprop reads it), frame and title bar on the screen; the normal
// place the user had before maximising is the one saved and the one the window goes back to.
// Pictures go to KV_SHOT_DIR.

#include "../MainWindowTestSupport.h"

#include "launcher/ui/WindowProgress.h"
#include "runtime/ini/IniFile.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QMainWindow>
#include <QProcess>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <QWindow>

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace kv::launcher::testing {
namespace {

constexpr int Limit = 30000;   // ms

QRect ScreenArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }

QString Output(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(Limit);
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

// The window manager's word on the window: both maximised states in _NET_WM_STATE.
bool ManagedMaximised(const QWidget& window)
{
    const QString state = Output("xprop", {"-id", QString::number(window.winId()), "_NET_WM_STATE"});
    return state.contains("_NET_WM_STATE_MAXIMIZED_VERT") && state.contains("_NET_WM_STATE_MAXIMIZED_HORZ");
}

// The share of the widget's pixels the display shows as the widget draws them, once the display has
// caught up (bounded); the picture is kept.
double ShareShown(QWidget* widget, const char* name)
{
    double share = 0;
    for (QDeadlineTimer end(Limit); share <= 0.95 && !end.hasExpired(); QTest::qWait(20)) {
        QApplication::processEvents();
        const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        if (const QByteArray dir = qgetenv("KV_SHOT_DIR"); !dir.isEmpty()) {
            QDir().mkpath(QString::fromLocal8Bit(dir));
            screen.save(QString::fromLocal8Bit(dir) + "/" + name + ".png");
        }
        const QImage own = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QPoint origin = widget->mapToGlobal(QPoint(0, 0));
        qint64 same = 0;
        for (int y = 0; y < own.height(); ++y)
            for (int x = 0; x < own.width(); ++x)
                if (const QPoint at = origin + QPoint(x, y); screen.rect().contains(at) && screen.pixel(at) == own.pixel(x, y))
                    ++same;
        share = own.isNull() ? 0.0 : double(same) / (qint64(own.width()) * own.height());
    }
    return share;
}

// The launcher's first showing loads the company's menus under the window's progress text, letting
// the display's events through before the window is on the screen; the display's word on the window
// not yet shown may then say it is not maximised, as this filter does.
class StateLostWhileShowing : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            auto* window = static_cast<QMainWindow*>(watched);
            WindowProgress progress(*window, "Cargando...");
            window->windowHandle()->setWindowStates(Qt::WindowNoState);
            QApplication::processEvents();
        }
        return false;
    }
};

class MainWindowManagedScreenTest : public MainWindowTest {
protected:
    // openbox on the display, ready once it announces itself on the root window.
    static void SetUpTestSuite()
    {
        char program[] = "openbox", option[] = "--sm-disable";
        char* argv[] = {program, option, nullptr};
        if (::posix_spawnp(&windowManager_, program, nullptr, nullptr, argv, environ) != 0) windowManager_ = 0;
        QDeadlineTimer end(Limit);
        while (windowManager_ && !end.hasExpired() &&
               !Output("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).contains("window id"))
            QTest::qWait(20);
    }
    static void TearDownTestSuite()
    {
        if (!windowManager_) return;
        ::kill(windowManager_, SIGTERM);
        ::waitpid(windowManager_, nullptr, 0);
        windowManager_ = 0;
    }
    void SetUp() override { ASSERT_NE(windowManager_, 0) << "openbox could not be started (scripts/setup installs it)"; }

    // As the launcher makes and shows it: the toolkit's first size, the native window made before it
    // shows (the sign-on's boxes name it as their owner), the user's layout, the display's events let
    // through while it is being shown.
    std::unique_ptr<TfrmMenuKovex> ShowAsTheLauncherDoes()
    {
        auto window = MakeWindow();
        window->setGeometry(0, 0, 640, 480);
        window->winId();
        window->LoadWindowLayout();
        StateLostWhileShowing events;
        window->installEventFilter(&events);
        window->show();
        window->removeEventFilter(&events);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return window;
    }

    void ExpectManagedMaximised(TfrmMenuKovex& window, const char* picture)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return ManagedMaximised(window); }, Limit))
            << "the window manager does not hold the window maximised";
        EXPECT_TRUE(QTest::qWaitFor([&] { return window.frameGeometry().height() > ScreenArea().height() * 9 / 10; }, Limit));
        EXPECT_TRUE(window.windowState() & Qt::WindowMaximized);
        EXPECT_TRUE(ScreenArea().contains(window.frameGeometry()))
            << "frame and title bar on the screen; the frame lies at " << window.frameGeometry().y();
        EXPECT_GT(ShareShown(window.statusBar(), picture), 0.95) << "the status bar shows at the bottom";
    }

private:
    static pid_t windowManager_;
};
pid_t MainWindowManagedScreenTest::windowManager_ = 0;

TEST_F(MainWindowManagedScreenTest, TheFirstRunOpensMaximisedByTheWindowManager)
{
    auto window = ShowAsTheLauncherDoes();
    ExpectManagedMaximised(*window, "managed-first-run");
}

// A new window (Archivo > Nueva Ventana) opened on the user's first run, before the first window
// saved anything, opens as the first one did: maximised by the window manager, its title bar on
// the screen.
TEST_F(MainWindowManagedScreenTest, ANewWindowOnTheFirstRunOpensMaximisedByTheWindowManager)
{
    auto first = ShowAsTheLauncherDoes();
    auto second = ShowAsTheLauncherDoes();
    ExpectManagedMaximised(*second, "managed-new-window");
}

// The user's normal place, maximised through the window manager: the end saves the maximised state
// and that normal place; the next start opens maximised again and, un-maximised, the window leaves
// the screen's whole area.
TEST_F(MainWindowManagedScreenTest, AMaximisedWindowComesBackMaximisedAndKeepsTheNormalPlace)
{
    WriteFile("menu_ana.ini", "[Menu]\r\nMenuNuevoInicializado.9=1\r\nMenuBars.1=1\r\nWindowState=0\r\n"
                              "WLeft=60\r\nWTop=50\r\nWWidth=1100\r\nWHeight=700\r\n");
    {
        auto window = ShowAsTheLauncherDoes();
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->size() == QSize(1100, 700); }, Limit));
        window->setWindowState(Qt::WindowMaximized);   // as the title bar's button asks the window manager
        EXPECT_TRUE(QTest::qWaitFor([&] { return ManagedMaximised(*window); }, Limit));
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->width() > 1100; }, Limit));
    }
    const IniFile saved(File("menu_ana.ini"));
    EXPECT_EQ(saved.readString("Menu", "WindowState", ""), "2");
    EXPECT_EQ(saved.readString("Menu", "WWidth", ""), "1100");
    EXPECT_EQ(saved.readString("Menu", "WHeight", ""), "700");

    auto window = ShowAsTheLauncherDoes();
    ExpectManagedMaximised(*window, "managed-second-run");
    window->setWindowState(Qt::WindowNoState);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !ManagedMaximised(*window); }, Limit));
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->height() < ScreenArea().height() * 9 / 10; }, Limit))
        << "un-maximised, the window still covers the screen";
    EXPECT_TRUE(ScreenArea().contains(window->frameGeometry()));
}

} // namespace
} // namespace kv::launcher::testing
