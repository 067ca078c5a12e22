// The main window's place and panels as the user's settings bring them back: a saved place always
// wholly on a screen, the bottom panel keeping its height when the window grows or shrinks, the reset
// giving the built-in panels back. On the offscreen platform and its one screen (the separators
// dragged with the mouse and the window on a real display: tests/xvfb/MainWindowScreenTest.cpp).

#include "MainWindowTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <fstream>
#include <sstream>

namespace kv::launcher::testing {
namespace {

constexpr const char* PlacedSettings = "[Menu]\r\nMenuNuevoInicializado.9=1\r\nMenuBars.1=1\r\nWindowState=0\r\n";

QRect ScreenArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }

std::string FileText(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(MainWindowTest, ASavedPlaceComesBackWhollyOnTheScreen)
{
    const QRect area = ScreenArea();
    ASSERT_EQ(area.topLeft(), QPoint(0, 0));
    struct Case { QRect saved; QRect restored; };
    const Case cases[] = {
        {{100, 80, 500, 400}, {100, 80, 500, 400}},     // on the screen: exactly as saved
        {{-5000, 100, 500, 400}, {0, 100, 500, 400}},   // left of every screen
        {{area.width() - 100, area.height() - 50, 500, 400},
         {area.width() - 500, area.height() - 400, 500, 400}},   // past the right and bottom edges
        {{10, 10, 4000, 3000}, area},                   // larger than the screen
    };
    for (const Case& c : cases) {
        WriteFile("menu_ana.ini", std::string(PlacedSettings) + "WLeft=" + std::to_string(c.saved.x()) +
                                      "\r\nWTop=" + std::to_string(c.saved.y()) + "\r\nWWidth=" +
                                      std::to_string(c.saved.width()) + "\r\nWHeight=" +
                                      std::to_string(c.saved.height()) + "\r\n");
        auto window = MakeWindow();
        window->setMinimumSize(0, 0);
        window->LoadWindowLayout();
        EXPECT_FALSE(window->windowState() & Qt::WindowMaximized);
        EXPECT_EQ(window->geometry(), c.restored) << "saved " << c.saved.x() << "," << c.saved.y();
        adapter->signOnEnded = true;   // nothing to save
        window.reset();
        adapter->signOnEnded = false;
    }
}

// The saved maximised state comes back as the screen's free area, and the window keeps its normal
// place for later: un-maximised it goes there, and that place is what is saved.
TEST_F(MainWindowTest, AMaximisedWindowComesBackOnTheScreenAndKeepsItsNormalPlace)
{
    WriteFile("menu_ana.ini", "[Menu]\r\nMenuNuevoInicializado.9=1\r\nMenuBars.1=1\r\nWindowState=2\r\n");
    auto window = MakeWindow();
    window->move(-3000, 4000);
    window->LoadWindowLayout();
    EXPECT_TRUE(window->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(window->geometry(), ScreenArea());
    window->show();
    QApplication::processEvents();
    window->setWindowState(Qt::WindowNoState);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->size() != ScreenArea().size(); }, 30000));
    EXPECT_TRUE(ScreenArea().contains(window->frameGeometry()));
    EXPECT_NE(window->geometry(), ScreenArea()) << "the normal place is not the maximised one";
}

// Docks share the window around an empty centre: the middle row takes the window's growth, the
// bottom panel keeps its height.
TEST_F(MainWindowTest, AGrowingWindowKeepsTheBottomPanelsHeight)
{
    auto window = MakeWindow();
    window->resize(1100, 600);
    window->show();
    window->LoadBuiltInLayout();
    QApplication::processEvents();
    ASSERT_EQ(window->Dock("dpNavegador")->height(), 140);
    for (const int height : {900, 500, 700}) {
        window->resize(1100, height);
        QApplication::processEvents();
        EXPECT_EQ(window->Dock("dpNavegador")->height(), 140) << "window " << height << " high";
    }
    EXPECT_EQ(window->Dock("dpModulos")->width(), 254);
}

// "Restablecer disposición de los paneles", answered yes, gives the built-in panels back.
TEST_F(MainWindowTest, TheResetGivesTheBuiltInPanelSizes)
{
    auto window = MakeWindow();
    window->resize(1200, 800);
    window->show();
    window->LoadBuiltInLayout();
    QApplication::processEvents();
    window->resizeDocks({window->Dock("dpNavegador")}, {400}, Qt::Vertical);
    window->resizeDocks({window->Dock("dpModulos"), window->Dock("dpFavoritos")}, {120, 300}, Qt::Horizontal);
    window->Dock("dpMisIndicadores")->setFloating(true);
    QApplication::processEvents();
    adapter->answers = {6};
    window->actResetLayout->trigger();
    QApplication::processEvents();
    EXPECT_FALSE(window->Dock("dpMisIndicadores")->isFloating());
    EXPECT_EQ(window->Dock("dpNavegador")->height(), 140);
    EXPECT_EQ(window->Dock("dpModulos")->width(), 254);
    EXPECT_EQ(window->Dock("dpFavoritos")->width(), 174);
    EXPECT_EQ(window->Dock("dpMisIndicadores")->width(), 206);
    EXPECT_GE(window->Dock("dpProcesos")->width(), 327);
}

// The reset's built-in arrangement keeps every panel's mark true to what shows (the title panel
// shows on a wide screen, as on a first start) and the captions in the country's wording.
TEST_F(MainWindowTest, TheResetKeepsMarksTrueToThePanelsAndTheCaptionsAsAtStart)
{
    adapter->session->country = "CL";
    WriteFile("menu_ana.ini", std::string(PlacedSettings) + "VerPanelTitulo=0\r\n");
    auto window = MakeWindow({}, 1280);
    window->LoadWindowLayout();
    window->show();
    QApplication::processEvents();
    const QStringList captions{window->windowTitle(), window->actMenu->text(), window->actAbout->text()};
    ASSERT_EQ(captions, (QStringList{"Talvo", "Talvo (F6)", "Acerca de Talvo"}));
    ASSERT_FALSE(window->actVerPanelTitulo->isChecked());
    adapter->answers = {6};
    window->actResetLayout->trigger();
    QApplication::processEvents();
    EXPECT_EQ((QStringList{window->windowTitle(), window->actMenu->text(), window->actAbout->text()}), captions);
    EXPECT_TRUE(window->actVerPanelTitulo->isChecked());
    EXPECT_TRUE(window->findChild<QDockWidget*>("dpTitulo")->isVisible()) << "the built-in title panel";
    const std::pair<QAction*, const char*> marks[] = {
        {window->actModulos, "dpModulos"}, {window->actProcesos, "dpProcesos"},
        {window->actFavoritos, "dpFavoritos"}, {window->actBrowser, "dpNavegador"},
        {window->actTablero, "dpMisIndicadores"}, {window->actBuscarPanel, "dpBuscar"}};
    for (const auto& [mark, dock] : marks) EXPECT_EQ(mark->isChecked(), !window->Dock(dock)->isHidden()) << dock;
}

// A second window of the user (Archivo > Nueva Ventana) opens as the first one would: maximised on
// the screen while the user has no saved state, on a first run too. Whatever it does, it writes none
// of the user's window settings (place, state, text size, panels, bars); the first window's close
// saves its own, whichever closes first.
TEST_F(MainWindowTest, ASecondWindowOpensAsTheFirstAndLeavesTheUsersSettingsAlone)
{
    auto first = MakeWindow();
    first->LoadWindowLayout();   // the user's first run
    auto second = MakeWindow();
    second->setMinimumSize(0, 0);
    second->setGeometry(0, 0, 640, 480);
    second->LoadWindowLayout();
    EXPECT_TRUE(second->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(second->geometry(), ScreenArea());

    const std::vector<std::string> files = FolderFiles();
    const std::string settings = FileText(File("menu_ana.ini"));
    second->actLargerFonts->trigger();
    second->setWindowState(Qt::WindowNoState);
    second->setGeometry(10, 20, 640, 480);
    second.reset();
    EXPECT_EQ(FolderFiles(), files);
    EXPECT_EQ(FileText(File("menu_ana.ini")), settings);

    first.reset();
    const std::string saved = FileText(File("menu_ana.ini"));
    EXPECT_NE(saved.find("WindowState=2"), std::string::npos) << saved;
    EXPECT_NE(saved.find("FontSize=8"), std::string::npos) << saved;
    EXPECT_TRUE(std::filesystem::exists(File("menu_ana_dock.ini")));
}

} // namespace
} // namespace kv::launcher::testing
