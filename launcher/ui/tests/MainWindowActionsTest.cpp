// The main window's actions, panels and registered messages: shortcuts, text size, panel marks,
// the favourites and browser panels, the web pages, the sibling programs and the message bus.

#include "FakeBrowserView.h"
#include "MainWindowTestSupport.h"
#include "launcher/core/MessageBus.h"
#include "launcher/ui/TFrameBrowserContainer.h"
#include "launcher/ui/TFrameBrowser.h"
#include "launcher/ui/TFrameFavoritos.h"
#include "runtime/ini/IniFile.h"
#include "runtime/registry/Registry.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QToolBar>

#include <chrono>
#include <map>
#include <sys/wait.h>
#include <unistd.h>

namespace kv::launcher::testing {
namespace {

// Every key the window answers belongs to one action only; the fixed ones are where users expect them.
TEST_F(MainWindowTest, EveryShortcutBelongsToOneActionOnly)
{
    auto window = MakeWindow();
    std::map<QString, QString> owners;
    for (QAction* action : window->findChildren<QAction*>()) {
        for (const QKeySequence& key : action->shortcuts()) {
            // PortableText gives one fixed spelling per key, so the same key always meets the same
            // map entry.
            const QString text = key.toString(QKeySequence::PortableText);
            // emplace leaves the first owner in place and reports added as false, so found names
            // the action that already had the key.
            const auto [found, added] = owners.emplace(text, action->objectName());
            EXPECT_TRUE(added) << text.toStdString() << " on " << found->second.toStdString() << " and "
                               << action->objectName().toStdString();
        }
    }
    const std::pair<const char*, const char*> fixed[] = {
        {"actNuevaVentana", "Ctrl+N"}, {"actSalir", "Alt+F4"},          {"actBuscar", "F3"},
        {"actMenu", "F6"},             {"actMarvik", "F8"},             {"actBrumoLive", "F7"},             {"actLargerFonts", "Ctrl+F12"},
        {"actSmallerFonts", "Ctrl+F11"}};
    // operator[] inserts an empty name for a missing key, so an absent fixed shortcut fails the
    // comparison instead of crashing.
    for (const auto& [action, key] : fixed) EXPECT_EQ(owners[key].toStdString(), action) << key;
}

// The main menu button stays pressed; a click or F6 drops the menu bar's menus down under it.
TEST_F(MainWindowTest, TheMainMenuButtonOpensTheMainMenuAndStaysOn)
{
    auto window = MakeWindow();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    auto* bar = window->findChild<QToolBar*>("barMenu");
    ASSERT_NE(bar, nullptr);
    QWidget* button = bar->widgetForAction(window->actMenu);
    ASSERT_NE(button, nullptr);
    // Press 0 clicks the button and press 1 sends F6; both must reach the same menu with the same
    // checks.
    for (int press = 0; press < 2; ++press) {
        if (press == 0) QTest::mouseClick(button, Qt::LeftButton);
        else QTest::keyClick(window.get(), Qt::Key_F6);
        QMenu* menu = window->MainMenu();
        ASSERT_NE(menu, nullptr) << "press " << press;
        EXPECT_TRUE(menu->isVisible()) << "press " << press;
        QStringList captions;
        for (QAction* action : menu->actions()) captions << action->text();
        EXPECT_EQ(captions, (QStringList{"&Archivo", "&Ir", "&Ver", "&Herramientas", "Ay&uda"})) << "press " << press;
        EXPECT_EQ(menu->actions().at(0)->menu(), window->findChild<QMenu*>("menuArchivo"));
        // The menu drops from the button's bottom-left corner in screen coordinates; for example,
        // a button at global (10, 40) that is 30 high puts the menu at (10, 70).
        EXPECT_EQ(menu->geometry().topLeft(), button->mapToGlobal(QPoint(0, button->height())));
        EXPECT_TRUE(window->actMenu->isChecked()) << "press " << press;
        // Hidden so that the second press opens it afresh instead of finding it already visible.
        menu->hide();
    }
}

// Larger adds 2 points; smaller takes off 2 but never goes below 7, the smallest size a tree can be
// read at. The favourites and search panels take the size with the modules' trees.
TEST_F(MainWindowTest, TextSizeGrowsAndShrinksByTwoNotBelowSeven)
{
    struct Case { int start; bool larger; std::vector<int> sizes; };
    // Start 9, smaller: 9 - 2 = 7, then 7 stays. Start 8, smaller: 6 is raised to 7, then stays.
    // Start 7: stays 7. Start 8, larger: 10, then 12.
    const Case cases[] = {{9, false, {7, 7}}, {8, false, {7, 7}}, {7, false, {7}}, {8, true, {10, 12}}};
    for (const Case& c : cases) {
        // Written before each window is made, so the saved FontSize is what LoadWindowLayout
        // reads.
        WriteFile("menu_ana.ini", "[Menu]\r\nMenuNuevoInicializado.9=1\r\nMenuBars.1=1\r\nWindowState=0\r\nFontSize=" + std::to_string(c.start) + "\r\n");
        auto window = MakeWindow({}, 1280);
        window->LoadWindowLayout();
        ASSERT_EQ(window->FontSize(), c.start);
        EXPECT_EQ(window->PanelBody("dpFavoritos")->font().pointSize(), c.start) << "the saved size";
        for (int expected : c.sizes) {
            (c.larger ? window->actLargerFonts : window->actSmallerFonts)->trigger();
            EXPECT_EQ(window->FontSize(), expected) << "from " << c.start;
            for (const char* panel : {"dpFavoritos", "dpBuscar"})
                EXPECT_EQ(window->PanelBody(panel)->font().pointSize(), expected) << panel << " from " << c.start;
        }
        adapter->signOnEnded = true;   // nothing saved between the cases
    }
    // A smaller size saved before comes back as the smallest one.
    WriteFile("menu_ana.ini", "[Menu]\r\nMenuNuevoInicializado.9=1\r\nMenuBars.1=1\r\nWindowState=0\r\nFontSize=5\r\n");
    auto window = MakeWindow({}, 1280);
    window->LoadWindowLayout();
    EXPECT_EQ(window->FontSize(), 7);
    EXPECT_EQ(window->PanelBody("dpBuscar")->font().pointSize(), 7);
    adapter->signOnEnded = true;
}

// The panels' context menu names every row; "Buscar..." is in "&Ver" beside the other panels, so it
// is reached without unlocking the panels.
TEST_F(MainWindowTest, ThePanelsMenuNamesEveryRowAndTheSearchPanelIsInTheViewMenu)
{
    auto window = MakeWindow();
    window->LoadWindowLayout();
    // createPopupMenu hands its menu to the caller, so the unique_ptr deletes it.
    std::unique_ptr<QMenu> panels(window->createPopupMenu());
    ASSERT_NE(panels, nullptr);
    QStringList rows;
    for (QAction* row : panels->actions())
        if (row->isVisible() && !row->isSeparator()) {
            EXPECT_FALSE(row->text().isEmpty()) << "a blank row, checked " << row->isChecked();
            rows << row->text();
        }
    EXPECT_TRUE(rows.contains("Buscar...")) << rows.join(", ").toStdString();

    auto* view = window->findChild<QMenu*>("menuVer");
    ASSERT_NE(view, nullptr);
    const QList<QAction*> entries = view->actions();
    const auto search = entries.indexOf(window->actBuscarPanel);
    ASSERT_GE(search, 0);
    // If the search entry were first, value(-1) would give nullptr and fail the check instead of
    // reading out of range.
    EXPECT_EQ(entries.value(search - 1), window->actTablero) << "after the other panels";
    EXPECT_EQ(window->actBuscarPanel->text(), "&Buscar...");
    EXPECT_FALSE(window->actBuscarPanel->isChecked());
    // Triggering the unchecked action must both show the search panel and mark the action.
    window->actBuscarPanel->trigger();
    EXPECT_FALSE(window->Dock("dpBuscar")->isHidden());
    EXPECT_TRUE(window->actBuscarPanel->isChecked());
}

// A panel's action shows and hides it, and its mark follows the panel whoever hides it.
TEST_F(MainWindowTest, PanelActionsToggleTheirPanelsAndFollowThem)
{
    auto window = MakeWindow();
    window->LoadWindowLayout();
    window->show();
    QApplication::processEvents();
    const std::pair<QAction*, const char*> panels[] = {{window->actFavoritos, "dpFavoritos"},
                                                       {window->actBrowser, "dpNavegador"},
                                                       {window->actModulos, "dpModulos"},
                                                       {window->actProcesos, "dpProcesos"},
                                                       {window->actTablero, "dpMisIndicadores"},
                                                       {window->actBuscarPanel, "dpBuscar"}};
    for (const auto& [action, name] : panels) {
        QDockWidget* dock = window->Dock(name);
        // Shown first, so each panel starts visible with its action checked, whatever the loaded
        // layout said.
        dock->show();
        QApplication::processEvents();
        EXPECT_TRUE(action->isChecked()) << name;
        action->trigger();
        EXPECT_TRUE(dock->isHidden()) << name;
        EXPECT_FALSE(action->isChecked()) << name;
        action->trigger();
        EXPECT_FALSE(dock->isHidden()) << name;
        // Closed through the panel itself, not the action, to check that the mark follows a hide
        // from any source.
        dock->close();   // its own close button
        // Lets the panel's visibility change reach its action before the mark is read.
        QApplication::processEvents();
        EXPECT_FALSE(action->isChecked()) << name;
    }
    adapter->signOnEnded = true;
}

// With the lock on no panel can be moved, floated or closed and no bar moved; off, all can.
TEST_F(MainWindowTest, TheLockFixesPanelsAndBars)
{
    auto window = MakeWindow();
    // Locking again after an unlock checks that the lock is restored, not only set once.
    for (bool locked : {true, false, true}) {
        window->actLockPanels->setChecked(locked);
        for (const char* name : {"dpModulos", "dpProcesos", "dpFavoritos", "dpNavegador", "dpMisIndicadores"}) {
            EXPECT_EQ(window->Dock(name)->features(),
                      locked ? QDockWidget::NoDockWidgetFeatures
                             : QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable |
                                   QDockWidget::DockWidgetClosable)
                << name << " locked " << locked;
        }
        // Every bar of the window, not only a named one, must follow the lock.
        for (QToolBar* bar : window->findChildren<QToolBar*>()) {
            EXPECT_EQ(bar->isMovable(), !locked) << bar->objectName().toStdString();
            EXPECT_EQ(bar->isFloatable(), !locked) << bar->objectName().toStdString();
        }
    }
    adapter->signOnEnded = true;
}

// "Favoritos" gets its frame the first time it shows, once; "Navegador" its pages, which are saved
// when the window closes.
TEST_F(MainWindowTest, FavouritesAndBrowserPanelsFillOnFirstShowingAndThePagesAreSaved)
{
    std::vector<FakeBrowserView*> views;
    // Set before MakeWindow, so the window gets its browser views through FakeViews, which
    // collects them in views.
    adjustOptions = [&](MenuWindowOptions& options) { options.browserViewFactory = FakeViews(views); };
    auto window = MakeWindow();
    window->LoadWindowLayout();
    window->show();
    // The frame appears only after the panel first shows, so the test waits for it.
    QTRY_VERIFY_WITH_TIMEOUT(window->Favorites() != nullptr, 30000);
    TFrameFavoritos* favourites = window->Favorites();
    EXPECT_TRUE(window->PanelBody("dpFavoritos")->isAncestorOf(favourites));
    // Hiding and showing again must reuse the same frame, not build a second one.
    window->actFavoritos->trigger();
    window->actFavoritos->trigger();
    QApplication::processEvents();
    EXPECT_EQ(window->Favorites(), favourites) << "made once";

    QTRY_VERIFY_WITH_TIMEOUT(window->Browsers() != nullptr, 30000);
    EXPECT_TRUE(window->PanelBody("dpNavegador")->isAncestorOf(window->Browsers()));
    window->Browsers()->AddPage("https://intranet.example/informe");
    adapter->answers = {6};   // yes, close
    window->close();
    IniFile settings((folder / "menu_ana.ini").string());
    // Count must equal the number of pages present when the window closed, and URL_1 holds the
    // page added here.
    EXPECT_EQ(settings.readInteger("BrowsersConfig", "Count", 0), window->Browsers()->PageCount());
    EXPECT_EQ(settings.readString("BrowsersConfig", "URL_1", ""), "https://intranet.example/informe");
    adapter->signOnEnded = true;
}

// A file notification shows the hidden browser panel and opens the address in a new page, once.
TEST_F(MainWindowTest, AFileNotificationOpensItsAddressInTheBrowserPanel)
{
    std::vector<FakeBrowserView*> views;
    adjustOptions = [&](MenuWindowOptions& options) { options.browserViewFactory = FakeViews(views); };
    auto window = MakeWindow();
    window->LoadWindowLayout();
    window->show();
    // Hidden first, so the notification has to show the panel itself.
    window->Dock("dpNavegador")->hide();
    // The value name "77" matches the message's first parameter below, which is how the address is
    // found.
    auto key = RegistryKey::open(Hive::CurrentUser, "\\Software\\Kovex\\FileNotifier", RegistryKey::Mode::Create);
    ASSERT_TRUE(key);
    key->writeString("77", "https://intranet.example/aviso");
    window->HandleMessage({"FILE_NOTIFIER_MSG", 77, 0});
    EXPECT_FALSE(window->Dock("dpNavegador")->isHidden());
    ASSERT_NE(window->Browsers(), nullptr);
    ASSERT_NE(window->Browsers()->ActivePage(), nullptr);
    EXPECT_EQ(window->Browsers()->ActivePage()->GetURL(), "https://intranet.example/aviso");
    const int pages = window->Browsers()->PageCount();
    window->HandleMessage({"FILE_NOTIFIER_MSG", 77, 0});   // taken already
    // A repeated message for the same number adds no page.
    EXPECT_EQ(window->Browsers()->PageCount(), pages);
    adapter->signOnEnded = true;
}

// Sent from another process, the message returns at once and the status bar follows shortly after.
TEST_F(MainWindowTest, ARefreshSentFromAnotherProcessUpdatesTheStatusBar)
{
    // The socket sits beside the test folder, and every name maps to it so the sender and the
    // window meet.
    const auto socket = folder.parent_path() / "bus-test";
    adjustOptions = [&](MenuWindowOptions& options) {
        options.messageBusSocket = [socket](const std::string&) { return socket; };
    };
    auto window = MakeWindow();
    window->show();
    // Waits until the bus is listening, or the child's send could reach no listener.
    QTRY_VERIFY_WITH_TIMEOUT(window->Bus() != nullptr && window->Bus()->Listening(), 30000);
    // Changed only after the window exists, so just a refresh can bring the new name to the status
    // bar.
    adapter->companyName = "Norte Logística";
    const auto started = std::chrono::steady_clock::now();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child sends and leaves with _exit, so the parent's test state and exit handlers do not
    // run in the child; its exit status reports whether Send succeeded.
    if (child == 0) _exit(MessageBus::Send(socket, {"WM_REFRESHCONNECTION", 0, 0}) ? 0 : 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The send must not wait for the window to handle the refresh; 10 seconds bounds it.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10)) << "the sender waited";
    auto* company = window->findChild<QLabel*>("stbPanel1");
    QTRY_COMPARE_WITH_TIMEOUT(company->text(), QStringLiteral("Empresa: Norte Logística"), 30000);
    adapter->signOnEnded = true;
}

// The web pages are on the site the settings give for the session's country; without one they hide.
TEST_F(MainWindowTest, WebPagesOpenOnTheCountrysSiteAndHideWithoutOne)
{
    struct Case { std::string country; std::string kind; std::string expectedSite; };
    const Case cases[] = {{"AR", "", "https://ar.example"}, {"CL", "", "https://cl.example"},
                          {"UY", "", "https://cl.example"}, {"AR", "CAVEL", "https://ar.example"}};
    for (const Case& c : cases) {
        adapter->session->country = c.country;
        adapter->session->kind = c.kind;
        std::vector<QUrl> opened;
        adjustOptions = [&](MenuWindowOptions& options) {
            options.webSiteAddress = [](const std::string& country) {
                return country == "AR" ? std::string("https://ar.example/") : std::string("https://cl.example");
            };
            options.openAddress = [&](const QUrl& address) { opened.push_back(address); };
        };
        auto window = MakeWindow();
        window->show();
        QApplication::processEvents();
        ASSERT_TRUE(window->actZonaClientes->isVisible()) << c.country;
        window->actFormularioConsulta->trigger();
        window->actZonaClientes->trigger();
        window->actBrumoEnLaWeb->trigger();
        // Only the CAVEL kind adds a product path to the third page; other kinds open the site's
        // root.
        const std::string product = c.kind == "CAVEL" ? "/productos/cavel/index.html" : "";
        EXPECT_EQ(opened, (std::vector<QUrl>{QUrl(QString::fromStdString(c.expectedSite + "/servicios/formconsultas.php")),
                                             QUrl(QString::fromStdString(c.expectedSite + "/zonaclientes")),
                                             QUrl(QString::fromStdString(c.expectedSite + product))}))
            << c.country << " " << c.kind;
        adapter->signOnEnded = true;
    }
    // Without options no site address is supplied, so the three page actions must hide.
    adjustOptions = {};
    // Each loop pass set signOnEnded, so it is cleared before the last window.
    adapter->signOnEnded = false;
    auto window = MakeWindow();
    window->show();
    QApplication::processEvents();
    for (QAction* page : {window->actFormularioConsulta, window->actZonaClientes, window->actBrumoEnLaWeb})
        EXPECT_FALSE(page->isVisible()) << page->objectName().toStdString();
    adapter->signOnEnded = true;
}

// The administrator gets "0 0 <user>"; the dashboard programs no parameters; a new window NO_PARAM.
TEST_F(MainWindowTest, SiblingProgramsStartWithTheirParameters)
{
    auto window = MakeWindow();
    window->actAdministrador->trigger();
    window->actAdminTableroControl->trigger();
    window->actVisorTableroControl->trigger();
    window->actNuevaVentana->trigger();
    // One run per trigger, in trigger order: administrator, dashboard admin, dashboard viewer, new
    // window.
    ASSERT_EQ(adapter->runs.size(), 4u);
    // The user comes from the adapter's "CENTRAL\ana" without its domain part.
    EXPECT_EQ(adapter->runs[0].parameters, "0 0 ana");
    EXPECT_EQ(adapter->runs[1].parameters, "");
    EXPECT_EQ(adapter->runs[2].parameters, "");
    EXPECT_EQ(adapter->runs[3].parameters, "NO_PARAM");
    // The two dashboard programs share empty parameters, so their files must differ.
    EXPECT_NE(adapter->runs[1].programFile, adapter->runs[2].programFile);
    adapter->signOnEnded = true;
}

// Keyboard mode: a 12-point text, 32-pixel bar images and "Mostrar teclado"; otherwise it hides.
TEST_F(MainWindowTest, KeyboardModeEnlargesTextAndBarsAndShowsTheKeyboardAction)
{
    for (bool keyboard : {true, false}) {
        adjustOptions = [keyboard](MenuWindowOptions& options) {
            options.showKeyboardSetting = [keyboard](const std::string& installation) {
                // Only installation DEMO01 gets keyboard mode, so this also checks which
                // installation the window asks about.
                return keyboard && installation == "DEMO01";
            };
        };
        auto window = MakeWindow();
        window->show();
        QApplication::processEvents();
        EXPECT_EQ(window->actVerTeclado->isVisible(), keyboard);
        // 12 points in keyboard mode, 8 otherwise.
        EXPECT_EQ(window->FontSize(), keyboard ? 12 : 8);
        EXPECT_EQ(window->findChild<QToolBar*>("barMenu")->iconSize() == QSize(32, 32), keyboard);
        adapter->signOnEnded = true;
    }
}

} // namespace
} // namespace kv::launcher::testing

namespace kv::launcher::testing {
namespace {

// The reset asks first (flags 36, "Atención"); only a yes deletes the saved arrangement and brings
// every panel of the built-in one back.
TEST_F(MainWindowTest, ResettingThePanelsAsksAndOnYesDropsTheSavedArrangement)
{
    for (const std::int32_t answer : {7, 6}) {
        // Rewritten on each pass, because a yes deletes both files.
        WriteFile("menu_ana_dock.ini", "[Layout]\r\nState=AAAABBBB\r\n");
        WriteFile("menu_ana_bars.ini", "[Bars]\r\nbarMenu=4,0\r\n");
        auto window = MakeWindow();
        // Hidden so a yes can be seen bringing the built-in arrangement back, and a no seen
        // leaving the panel as it was.
        window->Dock("dpFavoritos")->hide();
        // Cleared so that only the reset's own question is counted.
        adapter->messages.clear();
        adapter->answers = {answer};
        window->actResetLayout->trigger();
        ASSERT_EQ(adapter->messages.size(), 1u);
        EXPECT_EQ(adapter->messages[0].text,
                  "¿Desea restablecer la posición de los paneles y menues a su ubicación original?");
        EXPECT_EQ(adapter->messages[0].caption, "Atención");
        // The flags are compared as the exact number the window passes.
        EXPECT_EQ(adapter->messages[0].flags, 36);
        const bool yes = answer == 6;
        EXPECT_EQ(std::filesystem::exists(File("menu_ana_dock.ini")), !yes);
        EXPECT_EQ(std::filesystem::exists(File("menu_ana_bars.ini")), !yes);
        // After a no, the hidden panel stays hidden; after a yes, it shows again.
        EXPECT_EQ(window->Dock("dpFavoritos")->isHidden(), !yes);
        if (yes) {
            EXPECT_TRUE(window->actFavoritos->isChecked());
        }
        adapter->signOnEnded = true;
    }
}

} // namespace
} // namespace kv::launcher::testing
