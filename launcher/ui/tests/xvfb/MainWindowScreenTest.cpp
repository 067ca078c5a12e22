// The main window on a real X display with no window manager, as a bare virtual display or a kiosk
// gives it: maximised on the first run and when saved so, a normal window back at its place and
// always wholly on the screen, the status bar inside the screen, the built-in panel sizes, and the
// panel separators dragged with the mouse. Pictures go to KV_SHOT_DIR.

#include "../MainWindowTestSupport.h"

#include "runtime/ini/IniFile.h"

#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QGuiApplication>
#include <QImage>
#include <QDeadlineTimer>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTest>

namespace kv::launcher::testing {
namespace {

QRect ScreenArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }

// What the display shows now.
QImage ScreenPicture(const char* name)
{
    QApplication::processEvents();
    const QImage picture = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    if (const QByteArray dir = qgetenv("KV_SHOT_DIR"); !dir.isEmpty()) {
        QDir().mkpath(QString::fromLocal8Bit(dir));
        picture.save(QString::fromLocal8Bit(dir) + "/" + name + ".png");
    }
    return picture;
}

// The share of the widget's pixels that the display shows as the widget draws them: 1 when the
// widget is wholly on the screen and uncovered.
double ShareOnScreen(const QImage& screen, QWidget* widget)
{
    const QImage own = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QPoint origin = widget->mapToGlobal(QPoint(0, 0));
    qint64 same = 0;
    for (int y = 0; y < own.height(); ++y)
        for (int x = 0; x < own.width(); ++x) {
            const QPoint at = origin + QPoint(x, y);
            if (screen.rect().contains(at) && screen.pixel(at) == own.pixel(x, y)) ++same;
        }
    return own.isNull() ? 0.0 : double(same) / (qint64(own.width()) * own.height());
}

// The share of the widget the display shows once it has caught up with the window: the X server
// paints in its own turn, late on a loaded machine, so the picture is taken again until the widget
// shows wholly (bounded).
double ShareShown(QWidget* widget, const char* picture)
{
    double share = 0;
    for (QDeadlineTimer end(30000); (share = ShareOnScreen(ScreenPicture(picture), widget)) <= 0.95 && !end.hasExpired();)
        QTest::qWait(20);
    return share;
}

void Drag(QWidget* window, QPoint from, QPoint by)
{
    QTest::mouseMove(window, from);
    QTest::mousePress(window, Qt::LeftButton, {}, from);
    constexpr int Steps = 5;
    for (int step = 1; step <= Steps; ++step) {
        QTest::mouseMove(window, from + by * step / Steps);
        QTest::qWait(10);
    }
    QTest::mouseRelease(window, Qt::LeftButton, {}, from + by);
    QApplication::processEvents();
}

class MainWindowScreenTest : public MainWindowTest {
protected:
    // The window as the launcher makes and shows it: the toolkit's first size, the user's layout.
    std::unique_ptr<TfrmMenuKovex> ShowAsTheLauncherDoes()
    {
        auto window = MakeWindow();
        window->setGeometry(0, 0, 640, 480);
        window->LoadWindowLayout();
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // A maximised window gets the screen's size from the display in its own turn: the panels
        // are laid out for it only then.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return !(window->windowState() & Qt::WindowMaximized) || window->frameGeometry() == ScreenArea();
        }, 30000)) << "the display never gave the maximised window the screen";
        QApplication::processEvents();
        return window;
    }

    void ExpectMaximisedOnTheScreen(TfrmMenuKovex& window, const char* picture)
    {
        EXPECT_TRUE(window.windowState() & Qt::WindowMaximized);
        EXPECT_EQ(window.frameGeometry(), ScreenArea()) << "the screen's free area, title and edges included";
        EXPECT_GT(ShareShown(window.statusBar(), picture), 0.95) << "the status bar shows at the bottom";
        EXPECT_EQ(window.statusBar()->mapToGlobal(QPoint(0, window.statusBar()->height())).y(),
                  ScreenArea().bottom() + 1);
        EXPECT_GT(ShareShown(window.Dock("dpNavegador"), picture), 0.95) << "the browser panel shows";
    }
};

TEST_F(MainWindowScreenTest, TheFirstRunOpensMaximisedWithTheBuiltInPanels)
{
    auto window = ShowAsTheLauncherDoes();
    ExpectMaximisedOnTheScreen(*window, "main-window-first-run");
    EXPECT_EQ(window->Dock("dpModulos")->width(), 254);
    EXPECT_GE(window->Dock("dpProcesos")->width(), 327);
    EXPECT_EQ(window->Dock("dpFavoritos")->width(), 174);
    EXPECT_EQ(window->Dock("dpMisIndicadores")->width(), 206);
    EXPECT_EQ(window->Dock("dpNavegador")->height(), 140);
    EXPECT_GT(window->Dock("dpProcesos")->height(), 500) << "the middle row takes the height";
}

TEST_F(MainWindowScreenTest, TheSavedMaximisedWindowAndItsPanelsComeBack)
{
    int browserHeight = 0;
    {
        auto window = ShowAsTheLauncherDoes();
        const int gap = window->style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent, nullptr, window.get());
        const QRect browser = window->Dock("dpNavegador")->geometry();
        Drag(window.get(), QPoint(browser.center().x(), browser.top() - gap / 2 - 1), QPoint(0, -120));
        browserHeight = window->Dock("dpNavegador")->height();
        EXPECT_NEAR(browserHeight, 260, 2) << "the separator above the browser panel moves";
    }
    EXPECT_EQ(IniFile(File("menu_ana.ini")).readString("Menu", "WindowState", ""), "2");
    auto window = ShowAsTheLauncherDoes();
    ExpectMaximisedOnTheScreen(*window, "main-window-second-run");
    EXPECT_EQ(window->Dock("dpNavegador")->height(), browserHeight);
}

TEST_F(MainWindowScreenTest, ANormalWindowComesBackAtItsPlaceAlwaysOnTheScreen)
{
    struct Case { QRect saved; bool exact; };
    const Case cases[] = {{{100, 80, 900, 600}, true}, {{-3000, 2000, 900, 600}, false}, {{400, 700, 900, 600}, false}};
    for (const Case& c : cases) {
        WriteFile("menu_ana.ini", "[Menu]\r\nMenuNuevoInicializado.9=1\r\nMenuBars.1=1\r\nWindowState=0\r\n"
                                  "WLeft=" + std::to_string(c.saved.x()) + "\r\nWTop=" + std::to_string(c.saved.y()) +
                                  "\r\nWWidth=900\r\nWHeight=600\r\n");
        auto window = ShowAsTheLauncherDoes();
        const std::string name = "(" + std::to_string(c.saved.x()) + "," + std::to_string(c.saved.y()) + ")";
        EXPECT_FALSE(window->windowState() & Qt::WindowMaximized) << name;
        EXPECT_EQ(window->size(), QSize(900, 600)) << name;
        if (c.exact) {
            EXPECT_EQ(window->geometry(), c.saved);
        }
        EXPECT_TRUE(ScreenArea().contains(window->frameGeometry())) << name;
        EXPECT_GT(ShareShown(window->statusBar(), "main-window-normal"), 0.95) << name;
        adapter->signOnEnded = true;   // nothing to save
        window.reset();
        adapter->signOnEnded = false;
    }
}

// Every separator between panels moves with the mouse, the panels locked as they are by default.
TEST_F(MainWindowScreenTest, EveryPanelSeparatorMovesWithTheMouse)
{
    auto window = ShowAsTheLauncherDoes();
    ASSERT_TRUE(window->actLockPanels->isChecked());
    const int gap = window->style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent, nullptr, window.get());
    struct Case { const char* dock; bool vertical; bool before; int by; };
    // Each separator named by a panel beside it: above "Navegador"; right of "Módulos", of
    // "Procesos" and of "Favoritos"; left of "Favoritos". Each moves as far as it is dragged.
    const Case cases[] = {{"dpNavegador", true, true, -100}, {"dpNavegador", true, true, 60},
                          {"dpModulos", false, false, 50},   {"dpProcesos", false, false, -60},
                          {"dpProcesos", false, false, 40},  {"dpFavoritos", false, false, 30},
                          {"dpFavoritos", false, true, -40}};
    for (const Case& c : cases) {
        QDockWidget* dock = window->Dock(c.dock);
        const auto edge = [&] {
            const QRect place = dock->geometry();
            return c.vertical ? place.top() : c.before ? place.left() : place.right();
        };
        const QRect place = dock->geometry();
        const int before = edge();
        const QPoint at = c.vertical ? QPoint(place.center().x(), place.top() - gap / 2 - 1)
                                     : QPoint(c.before ? place.left() - gap / 2 - 1 : place.right() + gap / 2 + 1,
                                              place.center().y());
        Drag(window.get(), at, c.vertical ? QPoint(0, c.by) : QPoint(c.by, 0));
        EXPECT_NEAR(edge() - before, c.by, 2) << c.dock << (c.before ? " before, by " : " after, by ") << c.by;
    }
    ScreenPicture("main-window-separators-moved");
}

} // namespace
} // namespace kv::launcher::testing
