// The main window's life: creation, first showing, the user's arrangement, closing and the error
// box, over a fake platform adapter and a fresh working folder.

#include "DialogTestSupport.h"
#include "MainWindowTestSupport.h"

#include "dashboard/viewer/TVisorIndicadores.h"
#include "launcher/ui/TfrmChangePassword.h"
#include "platform/result/TVarResult.h"
#include "runtime/ini/IniFile.h"

#include <QAbstractButton>
#include <QAction>
#include <QDockWidget>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QApplication>
#include <QTest>

#include "uikit/GradientPanel.h"
#include "uikit/Office11Colors.h"

#include <cstdlib>
#include <set>

namespace kv::launcher::testing {
namespace {

// The six docked panels that the strip and picture checks walk; the title panel dpTitulo is looked
// up on its own.
const char* const DockNames[] = {"dpModulos", "dpProcesos", "dpFavoritos", "dpNavegador", "dpMisIndicadores",
                                 "dpBuscar"};

// isHidden rather than isVisible, so a dock counts as shown even while the window itself is not
// yet on screen.
bool Shown(QWidget* widget) { return !widget->isHidden(); }

TEST_F(MainWindowTest, CreationMakesTheDocksBarsAndIdleTimers)
{
    auto window = MakeWindow();
    // Each panel's window title and its strip label, named after the dock plus "TituloCaption",
    // must carry the same caption.
    const std::pair<const char*, const char*> captions[] = {
        {"dpModulos", "Módulos"},   {"dpProcesos", "Procesos"},         {"dpFavoritos", "Favoritos"},
        {"dpNavegador", "Navegador"}, {"dpMisIndicadores", "Mis Indicadores"}, {"dpBuscar", "Buscar..."}};
    for (const auto& [name, caption] : captions) {
        QDockWidget* dock = window->Dock(name);
        ASSERT_NE(dock, nullptr) << name;
        EXPECT_EQ(dock->windowTitle(), QString::fromUtf8(caption));
        auto* strip = dock->findChild<QLabel*>(QString(name) + "TituloCaption");
        ASSERT_NE(strip, nullptr) << name;
        EXPECT_EQ(strip->text(), QString::fromUtf8(caption));
        EXPECT_NE(window->PanelBody(name), nullptr);
    }
    EXPECT_FALSE(Shown(window->Dock("dpBuscar")));
    EXPECT_EQ(window->TimerBuscar->interval(), 500);
    EXPECT_EQ(window->TimerPing->interval(), 30000);
    // Both timers get their intervals at creation, but neither runs before the first showing,
    // which starts the ping.
    EXPECT_FALSE(window->TimerBuscar->isActive());
    EXPECT_FALSE(window->TimerPing->isActive());
    // 10000 on the default fake platform; the next test shows the other platform gives 0.
    EXPECT_EQ(window->ModuleBase(), 10000);
    EXPECT_TRUE(std::filesystem::is_directory(folder)) << "the working folder is made";
    EXPECT_TRUE(window->actLockPanels->isChecked());
}

TEST_F(MainWindowTest, TheOtherPlatformHasNoModuleBaseAndMakesNoFolder)
{
    // With talvoPlatform false, the window neither sets a module base nor creates the working
    // folder.
    adapter->talvoPlatform = false;
    auto window = MakeWindow();
    EXPECT_EQ(window->ModuleBase(), 0);
    EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST_F(MainWindowTest, OnlyAWholeNumberAsParameter6MeansSingleModuleMode)
{
    struct Case { const char* parameter; bool single; };
    // Only all-digit text turns on single-module mode: "12" does, while "12a", "(demo)" and an
    // empty parameter do not. In that mode the modules panel and the Go menu are hidden.
    for (const auto& c : std::vector<Case>{{"12", true}, {"(demo)", false}, {"", false}, {"12a", false}}) {
        auto window = MakeWindow({"DEMO01/001", "S", "ana", "1", "", c.parameter});
        EXPECT_EQ(window->SingleModuleMode(), c.single) << c.parameter;
        EXPECT_EQ(Shown(window->Dock("dpModulos")), !c.single) << c.parameter;
        EXPECT_EQ(window->GoMenu()->menuAction()->isVisible(), !c.single) << c.parameter;
        adapter->signOnEnded = true;   // nothing to save
    }
}

TEST_F(MainWindowTest, TheFirstRunMaximisesAndDeletesOnlyTheUsersFiles)
{
    // Three of the fake user's files, plus one for a user whose name only begins the same, so
    // deletion must match whole names.
    for (const char* name : {"menu_ana.ini", "menu_ana_dock.ini", "menu_ana_bars.ini", "menu_anabel.ini"})
        WriteFile(name, "[Menu]\r\nFontSize=12\r\n");
    auto window = MakeWindow();
    // With no first-run markers in the settings, loading the layout counts as a first run.
    window->LoadWindowLayout();
    EXPECT_TRUE(window->windowState() & Qt::WindowMaximized);
    // The dock and bar files are gone, the user's settings file is left holding the first-run
    // markers, and the other user's file stays.
    EXPECT_EQ(FolderFiles(), (std::vector<std::string>{"menu_ana.ini", "menu_anabel.ini"}));
    const IniFile settings(File("menu_ana.ini"));
    EXPECT_TRUE(settings.readBool("Menu", "MenuNuevoInicializado.9", false));
    EXPECT_TRUE(settings.readBool("Menu", "MenuBars.1", false));
    // The FontSize of 12 written before is not kept: the first run resets the size to 8.
    EXPECT_EQ(window->FontSize(), 8);
    for (const char* name : {"dpModulos", "dpProcesos", "dpFavoritos", "dpMisIndicadores", "dpNavegador"})
        EXPECT_TRUE(Shown(window->Dock(name))) << name;
    EXPECT_EQ(window->dockWidgetArea(window->Dock("dpModulos")), Qt::LeftDockWidgetArea);
    EXPECT_EQ(window->dockWidgetArea(window->Dock("dpProcesos")), Qt::LeftDockWidgetArea);
    EXPECT_EQ(window->dockWidgetArea(window->Dock("dpFavoritos")), Qt::RightDockWidgetArea);
    EXPECT_EQ(window->dockWidgetArea(window->Dock("dpNavegador")), Qt::BottomDockWidgetArea);
    EXPECT_FALSE(Shown(window->Dock("dpBuscar")));
}

TEST_F(MainWindowTest, TheBuiltInLayoutGivesThePanelsTheirSizes)
{
    auto window = MakeWindow();
    // The built-in layout is applied after showing and the layout is activated, so the sizes are
    // the ones Qt settled on: exact for the side and bottom panels, and only a lower bound for the
    // middle one, which absorbs the remaining width.
    window->resize(1400, 800);
    window->show();
    window->LoadBuiltInLayout();
    window->layout()->activate();
    EXPECT_EQ(window->Dock("dpModulos")->width(), 254);
    EXPECT_GE(window->Dock("dpProcesos")->width(), 327) << "the middle panel takes what the others leave";
    EXPECT_EQ(window->Dock("dpFavoritos")->width(), 174);
    EXPECT_EQ(window->Dock("dpNavegador")->height(), 140);
}

// The first run lays the panels out for the maximised window, not for the window's size before it.
TEST_F(MainWindowTest, TheFirstRunsPanelsKeepTheirSizesInTheMaximisedWindow)
{
    auto window = MakeWindow();
    window->LoadWindowLayout();
    window->show();
    QApplication::processEvents();
    ASSERT_TRUE(window->windowState() & Qt::WindowMaximized);
    // The test screen (800 x 600) is smaller than the panels add up to: Qt scales them, roughly alike.
    EXPECT_GT(window->Dock("dpModulos")->width(), window->Dock("dpFavoritos")->width());
    // A 15-pixel tolerance allows for Qt's scaling and still catches the bottom panel taking the
    // maximised window's extra height.
    EXPECT_NEAR(window->Dock("dpNavegador")->height(), 140, 15) << "the bottom panel did not take the growth";
    EXPECT_GT(window->Dock("dpProcesos")->height(), 2 * window->Dock("dpNavegador")->height());
}

TEST_F(MainWindowTest, TheTitlePanelShowsByDefaultOnScreensWiderThan800)
{
    // 800 is the boundary: the title panel is on by default only when the screen is wider, so 800
    // gives hidden and 801 shown.
    for (const int width : {800, 801}) {
        // Each round starts without settings, so the default decides, not a saved choice.
        std::filesystem::remove_all(folder);
        auto window = MakeWindow({}, width);
        window->LoadWindowLayout();
        EXPECT_EQ(window->actVerPanelTitulo->isChecked(), width > 800) << width;
        EXPECT_EQ(Shown(window->findChild<QDockWidget*>("dpTitulo")), width > 800) << width;
        // signOnEnded is raised only around the reset, so destruction asks nothing and saves
        // nothing, then lowered for the next round.
        adapter->signOnEnded = true;
        window.reset();
        adapter->signOnEnded = false;
    }
}

TEST_F(MainWindowTest, TheArrangementIsSavedAtDestructionAndRestored)
{
    {
        auto window = MakeWindow();
        window->LoadWindowLayout();
        window->show();
        QApplication::processEvents();
        // Hiding a panel and unlocking the panels before destruction gives the saved files
        // something to restore.
        window->Dock("dpFavoritos")->hide();
        window->actLockPanels->setChecked(false);
    }
    // Destruction writes three files: the main settings, the bar layout and the dock layout.
    EXPECT_EQ(FolderFiles(), (std::vector<std::string>{"menu_ana.ini", "menu_ana_bars.ini", "menu_ana_dock.ini"}));
    const IniFile settings(File("menu_ana.ini"));
    for (const char* key : {"WLeft", "WTop", "WWidth", "WHeight", "WindowState", "LockedPanels", "VerPanelTitulo",
                            "CurrentModulesOrder", "FontSize"})
        EXPECT_TRUE(settings.valueExists("Menu", key)) << key;
    // Compared as stored text, so a change in how the state or the lock is written shows here.
    EXPECT_EQ(settings.readString("Menu", "WindowState", ""), "2");
    EXPECT_EQ(settings.readString("Menu", "LockedPanels", ""), "0");

    // The second start restores both files and shows the window on them.
    auto window = MakeWindow();
    window->LoadWindowLayout();
    window->show();
    QApplication::processEvents();
    EXPECT_FALSE(Shown(window->Dock("dpFavoritos")));
    EXPECT_TRUE(Shown(window->Dock("dpProcesos")));
    EXPECT_FALSE(window->actLockPanels->isChecked());
    EXPECT_EQ(window->toolBarArea(window->findChild<QToolBar*>("barSistema")), Qt::TopToolBarArea);
}

// Without the docks' file the bar file still places the bars, and a bar it hides stays hidden.
TEST_F(MainWindowTest, TheBarFilePlacesAndHidesTheBars)
{
    {
        auto window = MakeWindow();
        window->LoadWindowLayout();
    }
    std::filesystem::remove(File("menu_ana_dock.ini"));
    // Each bar record holds the name, the area as an int and a visibility flag; barMenu is written
    // false and must end hidden, barSistema true and on the left.
    MenuSettings::WriteBarLayout(File("menu_ana_bars.ini"), {{"barMenu", int(Qt::TopToolBarArea), false},
                                                             {"barSistema", int(Qt::LeftToolBarArea), true}});
    auto window = MakeWindow();
    window->LoadWindowLayout();
    window->show();
    QApplication::processEvents();
    EXPECT_EQ(window->toolBarArea(window->findChild<QToolBar*>("barSistema")), Qt::LeftToolBarArea);
    EXPECT_TRUE(window->findChild<QToolBar*>("barMenu")->isHidden());
    EXPECT_TRUE(Shown(window->Dock("dpProcesos"))) << "the built-in arrangement of the docks";
}

TEST_F(MainWindowTest, NoRestoreIgnoresTheLayoutFilesButReadsTheMenuSection)
{
    {
        auto window = MakeWindow();
        window->LoadWindowLayout();
        window->Dock("dpFavoritos")->hide();
    }
    // The menu section is edited after the first window saved, and the dock state is captured, so
    // the test can prove NoRestore still reads FontSize and LockedPanels while leaving the layout
    // files alone.
    IniFile(File("menu_ana.ini")).writeInteger("Menu", "FontSize", 11);
    IniFile(File("menu_ana.ini")).writeBool("Menu", "LockedPanels", false);
    const std::string dockBefore = IniFile(File("menu_ana_dock.ini")).readString("Layout", "State", "");

    // The seventh parameter, "NoRestore", turns off restoring the layout files.
    auto window = MakeWindow({"DEMO01/001", "S", "ana", "1", "", "", "NoRestore"});
    window->LoadWindowLayout();
    EXPECT_TRUE(Shown(window->Dock("dpFavoritos"))) << "the saved arrangement is not used";
    EXPECT_EQ(window->FontSize(), 11);
    EXPECT_FALSE(window->actLockPanels->isChecked());
    // LoadWindowLayout under NoRestore neither rewrites the dock state nor deletes the bar file.
    EXPECT_EQ(IniFile(File("menu_ana_dock.ini")).readString("Layout", "State", ""), dockBefore);
    EXPECT_TRUE(std::filesystem::exists(File("menu_ana_bars.ini")));
}

TEST_F(MainWindowTest, AnUnreadableSavedLayoutFallsBackToTheBuiltInOne)
{
    // The markers mark a run after the first, so the fallback to the built-in arrangement comes
    // only from the dock state that fails to restore, and the window keeps the stored unmaximised
    // state.
    WriteFile("menu_ana.ini", "[Menu]\r\nMenuNuevoInicializado.9=1\r\nMenuBars.1=1\r\nWindowState=0\r\n");
    WriteFile("menu_ana_dock.ini", "[Layout]\r\nState=AAAABBBB\r\n");
    auto window = MakeWindow();
    window->LoadWindowLayout();
    for (const char* name : {"dpModulos", "dpProcesos", "dpFavoritos", "dpMisIndicadores", "dpNavegador"})
        EXPECT_TRUE(Shown(window->Dock(name))) << name;
    EXPECT_FALSE(window->windowState() & Qt::WindowMaximized);
}

TEST_F(MainWindowTest, ClosingAsksAndGoesOnOnlyForYes)
{
    struct Case { std::deque<std::int32_t> answers; bool closed; };
    // Answer 6 lets the close go on and 7 cancels it; with no queued answer the close also goes
    // on. The question is asked exactly once in every case.
    for (const auto& c : std::vector<Case>{{{6}, true}, {{7}, false}, {{}, true}}) {
        adapter->answers = c.answers;
        adapter->messages.clear();
        auto window = MakeWindow();
        window->show();
        EXPECT_EQ(window->close(), c.closed) << "answers " << c.answers.size();
        ASSERT_EQ(adapter->messages.size(), 1u);
        EXPECT_EQ(adapter->messages[0].text, "¿Está seguro de que desea cerrar la sesión de BRUMO?");
        EXPECT_EQ(adapter->messages[0].caption, "BRUMO");
        EXPECT_EQ(adapter->messages[0].flags, 36);
        adapter->signOnEnded = true;
        window.reset();
        adapter->signOnEnded = false;
    }
}

TEST_F(MainWindowTest, AnEndedSignOnClosesWithoutAskingAndSavesNothing)
{
    // With the sign-on ended, close() succeeds without a question and destruction writes nothing.
    // The folder is removed inside the scope to prove destruction does not recreate it.
    adapter->signOnEnded = true;
    {
        auto window = MakeWindow();
        window->LoadWindowLayout();
        EXPECT_TRUE(window->close());
        std::filesystem::remove_all(folder);
    }
    EXPECT_TRUE(adapter->messages.empty());
    EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST_F(MainWindowTest, AUserNameWithASlashNeverReachesAFile)
{
    // Both a parent-relative and a nested name are refused: the window reports a settings error,
    // uses the built-in arrangement and writes no file, at destruction included.
    for (const char* user : {"../ana", "x/ana"}) {
        std::filesystem::remove_all(folder);
        adapter->userName = user;
        {
            auto window = MakeWindow();
            window->LoadWindowLayout();
            window->show();
            EXPECT_FALSE(window->SettingsError().empty()) << user;
            EXPECT_TRUE(Shown(window->Dock("dpProcesos"))) << "the built-in arrangement is used";
            std::filesystem::remove_all(folder);
        }
        EXPECT_FALSE(std::filesystem::exists(folder)) << user;
        EXPECT_FALSE(std::filesystem::exists(folder.parent_path() / "ana.ini")) << user;
    }
}

// A signed-on user is named with the domain ("CENTRAL\\ana"); the user's files are named by the
// account alone.
TEST_F(MainWindowTest, TheUsersFilesAreNamedWithoutTheDomain)
{
    // Only the part after the backslash names the files, as the next checks show.
    adapter->userName = "CENTRAL\\ana";
    {
        auto window = MakeWindow();
        window->LoadWindowLayout();
        window->show();
        EXPECT_TRUE(window->SettingsError().empty());
    }
    EXPECT_TRUE(std::filesystem::exists(folder / "menu_ana.ini"));
    EXPECT_FALSE(std::filesystem::exists(folder / "menu_CENTRAL\\ana.ini"));
}

TEST_F(MainWindowTest, TheEditionGivesTitleLogoAndCaptions)
{
    // Shown, the window's texts pass through the country wording: in Chile the commercial edition is
    // called Talvo, and the platform's product name is written "Talvo" whatever its case. An
    // action's hint is no text the wording reaches.
    struct Case {
        const char* kind; const char* country; const char* title; const char* logo; const char* about;
        const char* aboutHint; const char* web;
    };
    // A set kind names everything. Without one, the country picks the wording regardless of case,
    // the logo needs the exact upper-case code, and the tooltip is never reworded, so it keeps the
    // spelling given.
    for (const auto& c : std::vector<Case>{
             {"CAVEL", "CL", "CAVEL", "imgCavel", "Acerca de CAVEL", "Acerca de CAVEL", "CAVEL en la Web..."},
             {"", "CL", "Talvo", "imgTalvo", "Acerca de Talvo", "Acerca de TALVO", "Talvo en la Web..."},
             {"", "AR", "BRUMO", "imgBrumo", "Acerca de BRUMO", "Acerca de BRUMO", "BRUMO en la Web..."},
             {"", "cl", "Talvo", "imgBrumo", "Acerca de Talvo", "Acerca de BRUMO", "Talvo en la Web..."}}) {
        adapter->session->kind = c.kind;
        adapter->session->country = c.country;
        auto window = MakeWindow();
        window->show();
        EXPECT_EQ(window->windowTitle(), c.title) << c.kind << c.country;
        EXPECT_EQ(window->actMenu->text(), QString(c.title) + " (F6)");
        EXPECT_EQ(window->actAbout->text(), c.about);
        EXPECT_EQ(window->actAbout->toolTip(), c.aboutHint);
        EXPECT_EQ(window->actBrumoEnLaWeb->text(), c.web);
        for (const char* logo : {"imgCavel", "imgTalvo", "imgBrumo"})
            EXPECT_EQ(Shown(window->findChild<QLabel*>(logo)), std::string(logo) == c.logo) << logo;
        auto* title = window->findChild<QLabel*>("lblTitulo");
        EXPECT_TRUE(Shown(title));
        // The company title carries three leading spaces in every edition.
        EXPECT_EQ(title->text(), "   Distribuidora del Sur");
        adapter->signOnEnded = true;
        window.reset();
        adapter->signOnEnded = false;
    }
}

// The "Mis Indicadores" panel gets its viewer from the queue once it shows, for the user and
// company signed on, inside the panel; a new company gets a new viewer.
TEST_F(MainWindowTest, TheIndicatorPanelGetsItsViewerOnceShownAndANewOneForANewCompany)
{
    std::vector<std::string> companies;
    // Records the company each call is for and builds a viewer with an idle source, so the panel
    // gets a viewer without a dashboard service.
    indicatorViewerFactory = [&](QWidget* panel, IMenuPlatformAdapter& made) {
        companies.push_back(made.GetCompany()->CompanyName());
        const auto source = [](const std::string&, const std::string&, const std::string&, const std::string&) {
            return std::unique_ptr<dashboard::IndicatorSource>(std::make_unique<IdleIndicatorSource>());
        };
        return std::make_unique<dashboard::TVisorIndicadores>(
            panel, "", made.GetInstallationId(), made.GetUser()->UserName(), made.GetUser()->EncryptedPassword(),
            made.GetSystemDir(), made.GetCompany()->CompanyName(),
            dashboard::VisorPaths{folder / "DefConIM.ini", folder / "Plantillas"}, source);
    };
    auto window = MakeWindow();
    window->show();
    QTRY_VERIFY_WITH_TIMEOUT(window->IndicatorViewer() != nullptr, 30000);
    EXPECT_TRUE(window->PanelBody("dpMisIndicadores")->isAncestorOf(window->IndicatorViewer()->browser()));
    // Events run once more before counting, so a second creation queued by the same showing would
    // show up here.
    QApplication::processEvents();
    EXPECT_EQ(companies, std::vector<std::string>{"Distribuidora del Sur"}) << "one viewer for one showing";
    // A company change builds the new viewer at once: the count is 2 right after the call.
    window->CompanyChanged();
    EXPECT_EQ(companies.size(), 2u);
    EXPECT_NE(window->IndicatorViewer(), nullptr);
    adapter->signOnEnded = true;
}

// A network account signed on without a password, which the dashboard service needs: the panel
// says so in Spanish and no viewer asks the service.
TEST_F(MainWindowTest, TheIndicatorPanelOfANetworkAccountSaysWhyItShowsNoIndicators)
{
    int made = 0;
    // Counts calls and returns no viewer; for an account without a password the count must stay 0.
    indicatorViewerFactory = [&](QWidget*, IMenuPlatformAdapter&) {
        ++made;
        return std::unique_ptr<dashboard::TVisorIndicadores>();
    };
    adapter->platformAccount = false;
    auto window = MakeWindow();
    window->show();
    QLabel* notice = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            notice = window->PanelBody("dpMisIndicadores")->findChild<QLabel*>("lblIndicadoresNoDisponibles");
            return notice != nullptr;
        },
        30000))
        << "the panel says nothing";
    EXPECT_EQ(notice->text(), QStringLiteral("Los indicadores no están disponibles para un usuario de red: el servicio "
                                             "del tablero de control reconoce a cada usuario por su contraseña, y esta "
                                             "sesión se inició sin contraseña."));
    EXPECT_TRUE(notice->isVisible());
    // Neither a company change nor an explicit CreateIndicatorViewer builds a viewer or adds a
    // second notice.
    window->CompanyChanged();
    window->CreateIndicatorViewer();
    EXPECT_EQ(made, 0);
    EXPECT_EQ(window->PanelBody("dpMisIndicadores")->findChildren<QLabel*>("lblIndicadoresNoDisponibles").size(), 1);
    adapter->signOnEnded = true;
}

TEST_F(MainWindowTest, FirstShowingFillsTheStatusBarFreesTheSplashAndStartsThePing)
{
    auto window = MakeWindow();
    // Showing twice proves the first-showing work runs once: the splash is freed exactly once.
    window->show();
    window->hide();
    window->show();
    EXPECT_EQ(splashFreed, 1);
    EXPECT_TRUE(window->TimerPing->isActive());
    EXPECT_FALSE(window->TimerBuscar->isActive());
    EXPECT_TRUE(window->PanelsReady());
    EXPECT_EQ(window->CurrentModule(), -1);
    EXPECT_TRUE(window->actMenu->isChecked());
    EXPECT_TRUE(window->actCambiarPassword->isEnabled());
    EXPECT_TRUE(window->actMarvik->isVisible());
    EXPECT_EQ(window->findChild<QLabel*>("stbPanel0")->text(), "Usuario: ana");
    EXPECT_EQ(window->findChild<QLabel*>("stbPanel1")->text(), "Empresa: Distribuidora del Sur");
    EXPECT_EQ(window->findChild<QLabel*>("stbPanel1")->toolTip(), "Empresa 1");
    EXPECT_TRUE(window->findChild<QLabel*>("stbPanel3")->text().startsWith(QString::fromUtf8("Versión: ")));
    // Without a saved order, the window takes the built-in module order.
    EXPECT_EQ(window->ModuleOrder(), BuiltInModuleOrder(true));
}

TEST_F(MainWindowTest, TheTitleStripsTakeTheNavigationPaneHeaderColours)
{
    auto window = MakeWindow();
    window->show();
    // The expected colours come from the window's own palette, so the check holds under any style.
    const uikit::TdxOffice11Colors colours(window->palette());
    for (const char* name : {"pnlTitulo", "dpProcesosTitulo", "dpNavegadorTitulo", "dpFavoritosTitulo",
                             "dpMisIndicadoresTitulo"}) {
        auto* strip = window->findChild<uikit::TGradientPanel*>(name);
        ASSERT_NE(strip, nullptr) << name;
        EXPECT_EQ(strip->Color1(), uikit::VclColor::fromQColor(colours.Office11NavPaneHeaderColor1)) << name;
        EXPECT_EQ(strip->Color2(), uikit::VclColor::fromQColor(colours.Office11NavPaneHeaderColor2)) << name;
        // The strip's plain colour starts equal to its first gradient colour.
        EXPECT_EQ(strip->Color(), strip->Color1()) << name;
    }
}

TEST_F(MainWindowTest, ANewPaletteRepaintsTheStripsInItsHeaderColours)
{
    auto window = MakeWindow();
    window->show();
    // The palette changes after showing, so the strips must recompute their header colours from
    // the new Window and Highlight colours.
    QPalette dark = window->palette();
    dark.setColor(QPalette::Window, QColor(40, 44, 52));
    dark.setColor(QPalette::Highlight, QColor(200, 90, 20));
    window->setPalette(dark);
    const uikit::TdxOffice11Colors colours(dark);
    auto* strip = window->findChild<uikit::TGradientPanel*>("dpProcesosTitulo");
    EXPECT_EQ(strip->Color1(), uikit::VclColor::fromQColor(colours.Office11NavPaneHeaderColor1));
    EXPECT_EQ(strip->Color2(), uikit::VclColor::fromQColor(colours.Office11NavPaneHeaderColor2));
}

TEST_F(MainWindowTest, ErrorResultsShowWithTheirFlagsAfterAReconnectWhenNeeded)
{
    struct Case { std::int32_t code; std::int32_t helpContext; std::int32_t flags; int reconnects; };
    // Codes 1014 and 164 reconnect once before the box and 1000 does not. The expected flags are
    // 20 without a help context and 0x4000 more with one.
    for (const auto& c : std::vector<Case>{{1014, 0, 16 + 4, 1}, {164, 77, 16 + 0x4000 + 4, 1}, {1000, 0, 20, 0}}) {
        adapter->reconnects = 0;
        adapter->messages.clear();
        // One answer is queued for the single box each case shows.
        adapter->answers = {1};
        auto window = MakeWindow();
        TVarResult result(16, "Comp", "Metodo", c.code, "Error", "Se perdió la conexión", "", "", c.helpContext, 4,
                          'T');
        window->ShowResultError(result);
        EXPECT_EQ(adapter->reconnects, c.reconnects) << c.code;
        ASSERT_EQ(adapter->messages.size(), 1u);
        EXPECT_EQ(adapter->messages[0].flags, c.flags) << c.code;
        EXPECT_EQ(adapter->messages[0].text, "Se perdió la conexión");
        EXPECT_EQ(adapter->messages[0].caption, "Error");
        adapter->signOnEnded = true;
        window.reset();
        adapter->signOnEnded = false;
    }
}

// Each panel's gradient strip is its title bar, so its caption shows once; unlocked, the strip also
// carries the float and close buttons, and the panel moves.
TEST_F(MainWindowTest, TheStripIsThePanelsTitleBarWithCaptionButtonsOnlyWhenUnlocked)
{
    auto window = MakeWindow();
    window->show();
    for (const bool locked : {true, false}) {
        // Locking clears every dock feature and hides the Flotar and Cerrar buttons inside the
        // strip; unlocking brings both back, and the strip stays the title bar either way.
        window->actLockPanels->setChecked(locked);
        for (const char* name : DockNames) {
            QDockWidget* dock = window->Dock(name);
            ASSERT_NE(dock->titleBarWidget(), nullptr) << name;
            EXPECT_EQ(dock->titleBarWidget()->objectName(), QString(name) + "Titulo");
            EXPECT_EQ(dock->features() == QDockWidget::NoDockWidgetFeatures, locked) << name;
            for (const char* button : {"Flotar", "Cerrar"}) {
                auto* widget = dock->findChild<QWidget*>(QString(name) + button);
                ASSERT_NE(widget, nullptr) << name << button;
                // isVisibleTo(dock) checks the button against its dock alone, whatever the
                // window's own state.
                EXPECT_EQ(widget->isVisibleTo(dock), !locked) << name << button;
            }
        }
    }
    // The loop ended unlocked, so the close button is visible and clicking it hides its dock.
    window->findChild<QAbstractButton*>("dpFavoritosCerrar")->click();
    EXPECT_TRUE(window->Dock("dpFavoritos")->isHidden());
}

TEST_F(MainWindowTest, AChangedPasswordIsConfirmed)
{
    // The queued answer closes the confirmation box shown after the change.
    adapter->answers = {1};
    auto window = MakeWindow();
    window->show();
    // The dialog is filled and accepted from the hook when it appears, and the change is recorded
    // before trigger() returns.
    whenDialogShows("kv::launcher::TfrmChangePassword", [](QWidget* shown) {
        auto* dialog = static_cast<TfrmChangePassword*>(shown);
        dialog->edtOldPswd->setText("vieja");
        dialog->edtNewPswd->setText("nueva");
        dialog->edtNewPswdAgain->setText("nueva");
        dialog->btnOk->click();
    });
    window->actCambiarPassword->trigger();
    ASSERT_EQ(adapter->passwordChanges.size(), 1u);
    EXPECT_EQ(adapter->passwordChanges[0], (std::pair<std::string, std::string>{"vieja", "nueva"}));
    ASSERT_FALSE(adapter->messages.empty());
    EXPECT_EQ(adapter->messages.back().text, "La contraseña se actualizó exitosamente.");
    EXPECT_EQ(adapter->messages.back().flags, 80);
}

TEST_F(MainWindowTest, EscapeClosesTheWindow)
{
    // The queued 6 lets the close asked for by Escape go on; activateWindow gives the key press a
    // target.
    adapter->answers = {6};
    auto window = MakeWindow();
    window->show();
    window->activateWindow();
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(adapter->messages.size(), 1u);
}

// The window's picture, locked and unlocked (kept with KV_SHOT_DIR for review): every shown title
// strip shows the navigation pane's header colour at its top, and the status bar lies whole inside
// the picture with its panels' texts on it.
void CheckWindowPicture(TfrmMenuKovex& window, const char* name)
{
    QApplication::processEvents();
    const QImage shot = window.grab().toImage();
    // Saved only when KV_SHOT_DIR is set; the folder is not created here.
    if (const char* dir = std::getenv("KV_SHOT_DIR")) shot.save(QString(dir) + "/" + name + ".png");
    const uikit::TdxOffice11Colors colours(window.palette());
    int strips = 0;
    for (auto* strip : window.findChildren<uikit::TGradientPanel*>()) {
        // Hidden strips and strips under 4 pixels wide are skipped, because the sample point sits
        // 3 pixels in from the right edge.
        if (!strip->isVisibleTo(&window) || strip->width() < 4) continue;
        ++strips;
        const QPoint top = strip->mapTo(&window, QPoint(strip->width() - 3, 0));
        EXPECT_EQ(QColor(shot.pixel(top)), colours.Office11NavPaneHeaderColor1)
            << name << ": " << strip->objectName().toStdString() << " shows " << QColor(shot.pixel(top)).name().toStdString();
    }
    // At least four strips must be sampled, so a picture with the strips missing fails.
    EXPECT_GE(strips, 4) << name << ": the title strips are not shown";
    QStatusBar* status = window.statusBar();
    const QRect band(status->mapTo(&window, QPoint(0, 0)), status->size());
    ASSERT_TRUE(status->isVisible()) << name;
    EXPECT_TRUE(shot.rect().contains(band)) << name << ": the status bar lies outside the window";
    std::set<QRgb> seen;
    // Counts the distinct colours in the status bar's band; more than 8 is taken as drawn text
    // rather than a flat background.
    for (int y = band.top(); y <= band.bottom() && y < shot.height(); ++y)
        for (int x = band.left(); x <= band.right() && x < shot.width(); ++x) seen.insert(shot.pixel(x, y));
    EXPECT_GT(seen.size(), 8u) << name << ": the status bar shows no text";
}

TEST_F(MainWindowTest, WindowPicture)
{
    // The Chilean country code makes the picture show that edition's logo and wording.
    adapter->session->country = "CL";
    auto window = MakeWindow({}, 1280);
    window->LoadWindowLayout();
    // The first-run layout maximises the window, so it is put back to a normal state at a fixed
    // size, shown, and given the built-in layout for that size.
    window->setWindowState(Qt::WindowNoState);
    window->resize(1100, 700);
    window->show();
    window->LoadBuiltInLayout();
    // Shown explicitly so its strip is among those checked.
    window->findChild<QDockWidget*>("dpTitulo")->show();
    for (const char* name : DockNames) EXPECT_NE(window->Dock(name), nullptr);
    CheckWindowPicture(*window, "main-window");
    // The same checks run unlocked, where the strips also carry their buttons.
    window->actLockPanels->setChecked(false);
    CheckWindowPicture(*window, "main-window-unlocked");
}

} // namespace
} // namespace kv::launcher::testing
