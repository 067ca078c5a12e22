// The launcher as a person uses it, on a real X display (the program runs inside xvfb-run): the
// start-up runs in this process with the product's own dependencies and web view, over the real
// daemons of the launcher road's installation (kvsysinfod, vostreld, this account's kvlogond,
// kvmodule under the menu's program names, the dashboard service, the ping service, the on-screen
// keyboard). From a timer inside the launcher's event loop the test signs on as ana, changes
// company through the menu and back through the company list, runs Facturas from the Ventas tree
// with Enter, then searches the menus, keeps favourites, reads the start page and the indicators,
// lets the usage ping go, opens the keyboard and the system information (EndToEndSteps.h), and
// closes the window, answering the question through the real box; then it checks what the module
// program, the settings file and the log-on server kept. Pictures of every step go to KV_SHOT_DIR.

#include "launcher/app/QuendalMain.h"
#include "launcher/app/tests/EndToEndSteps.h"
#include "launcher/app/tests/ScreenDriver.h"
#include "launcher/tests/road/RoadInstallation.h"
#include "launcher/tests/road/ShellChildren.h"
#include "launcher/ui/TKvFrmTransient.h"
#include "launcher/ui/TWebBrowserBR.h"
#include "launcher/ui/TMenuTreeView.h"
#include "launcher/ui/TModuleGroups.h"
#include "launcher/ui/TfrmCompanySelect.h"
#include "launcher/ui/TfrmMenuKovex.h"
#include "uikit/GradientPanel.h"
#include "uikit/Office11Colors.h"

#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace kv::launcher {
namespace {

using namespace e2e;
namespace fs = std::filesystem;

constexpr const char* Andes = "Comercial Andes Ltda.";
constexpr const char* Pacifico = "Distribuidora Pacífico S.A.";
constexpr std::int32_t Sales = 10002;
// Every step has its own limit; this one ends a walk that went wrong in a way no step saw.
constexpr auto WalkLimit = 5min;
// Where the splash draws its logo (the caption strip lies below it).
const QRect SplashLogo(0, 0, 360, 90);
// ana administers Andes: every module of its list (Andes is a head office: no consolidation).
const std::vector<std::string> AndesModules{"Contabilidad", "Ventas", "Inventario", "Sucursales", "Administración"};

std::string Expected(const std::string& name, const fs::path& root)
{
    std::string text = road::ReadText(fs::path(KV_ROAD_EXPECTED) / name);
    for (auto at = text.find("{ROOT}"); at != std::string::npos; at = text.find("{ROOT}", at + root.string().size()))
        text.replace(at, 6, root.string());
    return text;
}

// The arguments a module program reported ("arg.N=" lines), in order.
std::vector<std::string> ReportedArguments(const std::string& report)
{
    std::vector<std::string> arguments;
    std::istringstream lines(report);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("arg.", 0) == 0) arguments.push_back(line.substr(line.find('=') + 1));
    return arguments;
}

QString StatusPanel(const TfrmMenuKovex& window, int index)
{
    const auto* panel = window.findChild<QLabel*>(QStringLiteral("stbPanel%1").arg(index));
    return panel ? panel->text() : QString();
}

TModuleGroups* Groups(const TfrmMenuKovex& window)
{
    return window.findChild<TModuleGroups*>("moduleGroups");
}

std::vector<std::string> GroupCaptions(const TfrmMenuKovex& window)
{
    std::vector<std::string> captions;
    if (const TModuleGroups* groups = Groups(window))
        for (int i = 0; i < groups->GroupCount(); ++i) captions.push_back(groups->Group(i).caption);
    return captions;
}

// One run of the launcher, driven from its own event loop.
class LauncherWalk {
public:
    explicit LauncherWalk(road::RoadInstallation& installation) : installation_(installation) {}

    void OnStep(std::string_view step)
    {
        if (step == "splash") CheckSplash();
        if (step == "message loop") {
            QTimer::singleShot(0, qApp, [this] { Walk(); });
            QTimer::singleShot(WalkLimit, qApp, [] {
                ADD_FAILURE() << "the walk did not end";
                QApplication::exit(1);
            });
        }
    }

    // Kept for the checks after the launcher has gone.
    BoxSeen closeBox;
    std::string invoicesReport;
    fs::path settingsFile;

private:
    void CheckSplash()
    {
        auto* splash = VisibleTopLevel<TKvFrmTransient>();
        ASSERT_NE(splash, nullptr) << "no splash on the screen";
        ASSERT_TRUE(WaitShown(*splash));
        // The display paints in its own turn: the picture is taken again until the logo is there.
        QImage image;
        WaitUntil([&] { return ColourCount(image = ScreenImage(*splash), SplashLogo) > 50; }, 30s);
        KeepShot(image, "splash");
        // The demo installation is Chilean.
        EXPECT_TRUE(splash->imgTalvo->isVisible());
        EXPECT_GT(ColourCount(image, SplashLogo), 50) << "the splash's logo region is blank";
    }

    void Walk()
    {
        auto* window = VisibleTopLevel<TfrmMenuKovex>();
        if (!window) {
            ADD_FAILURE() << "the main window is not on the screen";
            QApplication::exit(1);
            return;
        }
        // A step that fails ends the road to the module program; the steps after it do not build on
        // each other, so each runs whatever the others did. The window is closed all the same.
        if (Maximise(*window) && CheckWindow(*window) && ChangeCompanyFromMenu(*window) &&
            ChangeCompanyFromList(*window) && RunInvoices(*window)) {
            SearchAndOpen(*window);
            KeepFavourites(*window, installation_);
            ShowStartPage(*window);
            ShowIndicators(*window);
            PingUsage(*window, installation_);
            OpenKeyboard(*window, installation_);
            ShowHotFixes(*window);
        }
        Close(*window);
    }

    // A first run opens the window maximised. No window manager runs on the virtual display, so the
    // test does what one does for such a window: gives it the screen's available area.
    bool Maximise(TfrmMenuKovex& window)
    {
        if (!WaitShown(window)) {
            ADD_FAILURE() << "the main window did not show";
            return false;
        }
        EXPECT_TRUE(window.isMaximized()) << "a first run opens the window maximised";
        const QRect screen = window.screen()->availableGeometry();
        // Through the platform window, as the window manager's resize arrives: the state stays.
        window.windowHandle()->setGeometry(screen);
        if (!WaitUntil([&] { return window.geometry() == screen; })) {
            ADD_FAILURE() << "the window kept its size";
            return false;
        }
        EXPECT_TRUE(window.isMaximized());
        return true;
    }

    bool CheckWindow(TfrmMenuKovex& window)
    {
        if (!WaitShown(window) || !WaitUntil([&] { return window.PanelsReady() && !GroupCaptions(window).empty(); })) {
            ADD_FAILURE() << "the window did not show its modules";
            return false;
        }
        EXPECT_EQ(VisibleTopLevel<TKvFrmTransient>(), nullptr) << "the splash stayed";
        EXPECT_EQ(window.windowTitle(), "Talvo") << "the edition's title in the Chilean wording";
        EXPECT_EQ(GroupCaptions(window), AndesModules);
        EXPECT_EQ(StatusPanel(window, 0), "Usuario: CENTRAL\\ana");
        EXPECT_EQ(StatusPanel(window, 1), QString("Empresa: ") + Andes);
        settingsFile = fs::path(window.Adapter().GetWorkingDir()) / "menu_ana.ini";
        CheckTitleStrips(window);
        return true;
    }

    // The display paints in its own turn: the picture is taken again until the strips show right.
    void CheckTitleStrips(TfrmMenuKovex& window)
    {
        QImage image;
        std::vector<std::string> faults;
        WaitUntil([&] { return (faults = TitleStripFaults(window, image = ScreenImage(window))).empty(); }, 30s);
        KeepShot(image, "main-window");
        EXPECT_EQ(faults, std::vector<std::string>{});
    }

    // The strips' bands run from the navigation pane's first header colour at the top to (nearly)
    // the second at the bottom; the title panel shows the TALVO logo. What the picture shows wrong.
    static std::vector<std::string> TitleStripFaults(TfrmMenuKovex& window, const QImage& image)
    {
        std::vector<std::string> faults;
        const uikit::TdxOffice11Colors colours(window.palette());
        const QPoint origin = window.frameGeometry().topLeft();
        for (const char* name : {"pnlTitulo", "dpModulosTitulo", "dpProcesosTitulo", "dpFavoritosTitulo",
                                 "dpMisIndicadoresTitulo", "dpNavegadorTitulo"}) {
            auto* strip = window.findChild<uikit::TGradientPanel*>(name);
            if (!strip) {
                faults.push_back(std::string("no ") + name);
                continue;
            }
            if (!strip->isVisible()) continue;
            // The right end: the caption's text is at the left.
            const QPoint top = strip->mapToGlobal(QPoint(strip->width() - 3, 0)) - origin;
            const QPoint bottom = strip->mapToGlobal(QPoint(strip->width() - 3, strip->height() - 1)) - origin;
            if (ChannelDistance(image.pixel(top), colours.Office11NavPaneHeaderColor1) != 0)
                faults.push_back(std::string(name) + " top " + RgbText(image.pixel(top)));
            if (ChannelDistance(image.pixel(bottom), colours.Office11NavPaneHeaderColor2) > 8)
                faults.push_back(std::string(name) + " bottom " + RgbText(image.pixel(bottom)));
        }
        auto* logo = window.findChild<QLabel*>("imgTalvo");
        if (!logo || !logo->isVisible()) {
            faults.push_back("the title panel's logo does not show");
            return faults;
        }
        const QRect area(logo->mapToGlobal(QPoint(0, 0)) - origin, logo->size());
        if (ColourCount(image, area) <= 20) faults.push_back("the title panel's logo is blank");
        return faults;
    }

    // "&Archivo", "&Cambiar Empresa", then the company.
    QMenu* OpenCompanyMenu(TfrmMenuKovex& window)
    {
        auto* file = window.findChild<QMenu*>("menuArchivo");
        if (!file || !OpenMenuBarMenu(window, "&Archivo") || !ClickMenuAction(*file, "&Cambiar Empresa") ||
            !WaitShown(*window.CompanyMenu(), 10s)) {
            ADD_FAILURE() << "the company menu did not open";
            return nullptr;
        }
        return window.CompanyMenu();
    }

    bool ChangeCompanyFromMenu(TfrmMenuKovex& window)
    {
        QMenu* companies = OpenCompanyMenu(window);
        if (!companies) return false;
        KeepShot(ScreenImage(*companies), "company-menu");
        QAction* current = ActionNamed(*companies, Andes);
        QAction* other = ActionNamed(*companies, Pacifico);
        EXPECT_TRUE(current && !current->isEnabled()) << "the current company is not disabled";
        EXPECT_TRUE(ActionNamed(*companies, "Lista de &Empresas...") != nullptr);
        if (!other || !ClickMenuAction(*companies, Pacifico)) {
            ADD_FAILURE() << "no company to change to in the menu";
            return false;
        }
        if (!WaitUntil([&] { return StatusPanel(window, 1) == QString("Empresa: ") + Pacifico; })) {
            ADD_FAILURE() << "the company did not change: " << StatusPanel(window, 1).toStdString();
            return false;
        }
        // ana is an accountant at Pacífico: the accounting module only.
        EXPECT_EQ(GroupCaptions(window), (std::vector<std::string>{"Contabilidad"}));
        KeepShot(ScreenImage(window), "main-window-pacifico");
        return true;
    }

    bool ChangeCompanyFromList(TfrmMenuKovex& window)
    {
        std::vector<std::string> rows;
        std::string selected;
        ModalAnswer answer([] { return VisibleTopLevel<TfrmCompanySelect>(); },
                           [&](QWidget& shown) {
                               auto& list = static_cast<TfrmCompanySelect&>(shown);
                               WaitShown(list, 10s);
                               KeepShot(ScreenImage(list), "company-list");
                               for (int i = 0; i < list.lvSelect->topLevelItemCount(); ++i)
                                   rows.push_back(list.lvSelect->topLevelItem(i)->text(0).toStdString());
                               if (QTreeWidgetItem* current = list.lvSelect->currentItem())
                                   selected = current->text(0).toStdString();
                               if (QTreeWidgetItem* andes = ChildNamed(*list.lvSelect, nullptr, Andes))
                                   ClickRow(*list.lvSelect, *andes);
                               QTest::mouseClick(list.btnOk, Qt::LeftButton);
                           });
        QMenu* companies = OpenCompanyMenu(window);
        if (!companies || !ClickMenuAction(*companies, "Lista de &Empresas...")) return false;
        if (!WaitUntil([&] { return answer.Answered() || answer.TimedOut(); }) || !answer.Answered()) {
            ADD_FAILURE() << "the company list did not show";
            return false;
        }
        EXPECT_EQ(rows, (std::vector<std::string>{Andes, Pacifico}));
        EXPECT_EQ(selected, Pacifico);
        if (!WaitUntil([&] { return StatusPanel(window, 1) == QString("Empresa: ") + Andes; })) {
            ADD_FAILURE() << "the company list did not change back: " << StatusPanel(window, 1).toStdString();
            return false;
        }
        EXPECT_EQ(GroupCaptions(window), AndesModules);
        return true;
    }

    // "&Ir", "Ventas"; Documentos opened with the right arrow key, Facturas clicked, Enter.
    bool RunInvoices(TfrmMenuKovex& window)
    {
        if (!OpenMenuBarMenu(window, "&Ir") || !ClickMenuAction(*window.GoMenu(), "Ventas")) {
            ADD_FAILURE() << "the go menu has no Ventas";
            return false;
        }
        TMenuTreeView* tree = nullptr;
        if (!WaitUntil([&] { return (tree = TreeOf(window, Sales)) && tree->isVisible(); })) {
            ADD_FAILURE() << "the Ventas tree did not show";
            return false;
        }
        const auto* caption = window.findChild<QLabel*>("dpProcesosTituloCaption");
        EXPECT_EQ(caption ? caption->text() : QString(), "  Módulo: Ventas");
        QTreeWidgetItem* documents = ChildNamed(*tree, nullptr, "Documentos");
        QTreeWidgetItem* invoices = documents ? ChildNamed(*tree, documents, "Facturas") : nullptr;
        if (!invoices) {
            ADD_FAILURE() << "no Documentos / Facturas in the Ventas tree";
            return false;
        }
        ClickRow(*tree, *documents);
        QTest::keyClick(tree, Qt::Key_Right);
        EXPECT_TRUE(documents->isExpanded());
        ClickRow(*tree, *invoices);
        EXPECT_EQ(tree->currentItem(), invoices);
        KeepShot(ScreenImage(window), "menu-tree");

        const fs::path report = installation_.Root() / "facturas.report";
        // The module program reports and ends without its window: the road test of the script
        // looks at that window.
        ::setenv("KOVEX_MODULE_REPORT", report.c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        QTest::keyClick(tree, Qt::Key_Return);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        ::unsetenv("KOVEX_MODULE_REPORT");
        WaitUntil([&] { return road::ReadText(report).find("companies=") != std::string::npos; });
        invoicesReport = road::ReadText(report);
        EXPECT_EQ(invoicesReport, Expected("Facturas.report", installation_.Root()));

        TModuleGroups* groups = Groups(window);
        QListWidget* links = groups->LinksView(groups->GroupIndexOfModule(Sales));
        EXPECT_TRUE(links && links->count() > 0 && links->item(0)->text() == "Facturas (Documentos)")
            << "Facturas does not top the recent items";
        const std::string settings = road::ReadText(settingsFile);
        EXPECT_NE(settings.find("[RECENTS_MODULE_10002_COMPANY_1]\r\n3030=Facturas (Documentos)|"), std::string::npos)
            << settings;
        return true;
    }

    void Close(TfrmMenuKovex& window)
    {
        const auto answer = AnswerMessageBox("Sí", closeBox, "close-question");
        window.close();
        if (window.isVisible()) {
            ADD_FAILURE() << "the window stayed open";
            QApplication::exit(1);
        }
    }

    road::RoadInstallation& installation_;
};

// quendalMain takes its arguments as the kernel lays them out: back to back in one block.
int RunLauncher(std::vector<std::string> arguments, StartUpDependencies dependencies)
{
    arguments.insert(arguments.begin(), "quendal");
    std::string memory;
    for (const auto& argument : arguments) memory.append(argument).push_back('\0');
    std::vector<char*> argv;
    for (std::size_t at = 0; at < memory.size(); at += std::strlen(&memory[at]) + 1) argv.push_back(&memory[at]);
    argv.push_back(nullptr);
    return quendalMain(static_cast<int>(argv.size() - 1), argv.data(), std::move(dependencies));
}

road::RoadExtras Extras()
{
    road::RoadExtras extras;
    extras.dashboardService = KV_TABLEROD;
    extras.dashboardData = KV_TABLEROD_DATA;
    extras.dashboardPictures = KV_VIEWER_PICTURES;
    extras.pingService = KV_PINGD;
    extras.keyboard = KV_TECLADO;
    extras.adminProcesses = KV_ADMPROCD;
    extras.hotFixes = KV_ADMPROC_HOTFIXES;
    return extras;
}

TEST(QuendalEndToEnd, WalksTheLauncherOverEveryServiceOnAnX11Display)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under xvfb-run";
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    // The virtual display has no GPU (the program's own start-up deals with root and the sandbox).
    ::setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu", 0);
    // The daemons run without a display, as services do: the log-on server then refuses a program
    // that finds no session at once instead of asking someone to type a password.
    const std::string display = std::getenv("DISPLAY");
    ::unsetenv("DISPLAY");
    road::RoadInstallation installation(Extras());
    ::setenv("DISPLAY", display.c_str(), 1);
    const std::vector<pid_t> daemons = road::RunningChildren();

    LauncherWalk walk(installation);
    // As the program's main does: the engine's set-up before the application object is made.
    PrepareWebBrowserBR();
    StartUpDependencies dependencies = SystemStartUpDependencies();
    dependencies.browserViewFactory = MakeWebBrowserBR();
    dependencies.onStep = [&walk](std::string_view step) { walk.OnStep(step); };
    EXPECT_EQ(RunLauncher({"DEMO01/001", "A", "ana", Andes, "", "(demo)"}, std::move(dependencies)), 0);

    EXPECT_EQ(walk.closeBox.caption, "TALVO");
    EXPECT_EQ(walk.closeBox.text, "¿Está seguro de que desea cerrar la sesión de TALVO?");
    EXPECT_EQ(walk.closeBox.clicked, "Sí");
    // The window's going saved the arrangement: maximised, the modules in the bar's order.
    const std::string settings = road::ReadText(walk.settingsFile);
    for (const char* line : {"[Menu]\r\n", "WindowState=2\r\n", "CurrentModulesOrder=10001,10002,10003,10010,50\r\n"})
        EXPECT_NE(settings.find(line), std::string::npos) << line << " missing in\n" << settings;

    // Signed off: the log-on server holds no session for the module program to join.
    ASSERT_FALSE(walk.invoicesReport.empty());
    std::vector<std::string> program{"/usr/bin/env", "-C", installation.ProgramFolder().string(),
                                     (installation.ProgramFolder() / "ventas.exe").string()};
    for (const std::string& argument : ReportedArguments(walk.invoicesReport)) program.push_back(argument);
    const fs::path report = installation.Root() / "rechazado.report";
    demo::ChildProcess refused(program, installation.Root() / "rechazado", {"KOVEX_MODULE_REPORT=" + report.string(), "QT_QPA_PLATFORM=offscreen"});
    EXPECT_EQ(refused.WaitExit(StepLimit), 1) << refused.Errors();
    EXPECT_EQ(road::ReadText(report), Expected("Refused.report", installation.Root()));

    // The web engine's helper processes live as long as this process: they are not the launcher's.
    std::vector<pid_t> keep = daemons;
    std::string children;
    for (const pid_t pid : road::RunningChildren()) {
        std::error_code error;
        const fs::path program = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", error);
        children += " " + std::to_string(pid) + "=" + program.string();
        if (program.filename() == "QtWebEngineProcess") keep.push_back(pid);
    }
    EXPECT_EQ(road::EndShellChildren(keep, 10s), std::vector<pid_t>{})
        << "module programs still running were killed; the children were" << children;
}

} // namespace
} // namespace kv::launcher

// The engine's own code frees some objects through a base of another size, which the address
// checker would stop on; that is inside the engine's library, not ours. No leak check either: the
// engine's start leaves blocks in libraries unloaded by the time the check runs (unknown modules no
// suppression can name); the offscreen tests check our own windows for leaks.
extern "C" const char* __asan_default_options()
{
    return "new_delete_type_mismatch=0:detect_leaks=0";
}
