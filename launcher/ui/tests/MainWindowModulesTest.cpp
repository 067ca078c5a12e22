// The window's module list: groups in the user's order, the active group kept per company, each
// module's menu loaded once, an unknown module and an empty module list.

#include "MainWindowModulesTestSupport.h"

#include "launcher/ui/TMenuTreeView.h"
#include "launcher/ui/TModuleGroups.h"
#include "runtime/core/Exceptions.h"
#include "runtime/ini/IniFile.h"

#include <QAction>
#include <QDir>
#include <QDockWidget>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QTest>
#include <QTimer>

namespace kv::launcher::testing {
namespace {

std::vector<std::int32_t> GroupNumbers(const TModuleGroups& groups)
{
    std::vector<std::int32_t> numbers;
    for (int i = 0; i < groups.GroupCount(); ++i) numbers.push_back(groups.Group(i).number);
    return numbers;
}

QStringList ActionTexts(const QMenu& menu)
{
    QStringList texts;
    for (const QAction* action : menu.actions()) texts << action->text();
    return texts;
}

QString ProcessCaption(const TfrmMenuKovex& window)
{
    return window.Dock("dpProcesos")->findChild<QLabel*>("dpProcesosTituloCaption")->text();
}

TEST_F(MainWindowModulesTest, BuildsTheGroupsInTheUsersOrderAndOpensTheStoredGroup)
{
    WriteSettings("[Menu]\r\nCurrentModulesOrder=10011,10001\r\n"
                  "[LAST_POSITION_COMPANY_1]\r\nActiveGroupIndex=1\r\nModule_10001=104\r\n"
                  "[RECENTS_MODULE_10001_COMPANY_1]\r\n103=Facturas (Facturación)|38\r\n");
    auto window = ShowWindow();

    EXPECT_EQ(GroupNumbers(Modules().Groups()), (std::vector<std::int32_t>{10011, 10001, 10005}))
        << "the user's modules first, the others as the platform listed them";
    EXPECT_EQ(Modules().ModuleOrder(), (std::vector<std::int32_t>{10011, 10001, 10005}));
    EXPECT_EQ(Modules().Groups().ActiveGroupIndex(), 1);
    EXPECT_EQ(window->CurrentModule(), 10001);
    EXPECT_EQ(ProcessCaption(*window), QStringLiteral("  Módulo: Ventas"));
    EXPECT_EQ(ActionTexts(*window->GoMenu()), (QStringList{"Sueldos", "Ventas", "Stock"}));
    EXPECT_EQ(ActionTexts(*window->ModulesHelpMenu()), (QStringList{"Sueldos", "Ventas", "Stock"}));

    TMenuTreeView* tree = Modules().TreeOf(10001);
    ASSERT_NE(tree, nullptr);
    EXPECT_TRUE(tree->isVisible());
    // The window's focus widget, which the tree gets when the window is activated: keyboard focus
    // itself needs an active window, which a bare X server without a window manager never gives.
    EXPECT_EQ(window->focusWidget(), static_cast<QWidget*>(tree));
    ASSERT_NE(tree->SelectedNode(), nullptr);
    EXPECT_EQ(tree->SelectedNode()->Text(), "Notas de crédito") << "the last position of the module";
    const QListWidget* links = Modules().Groups().LinksView(1);
    ASSERT_EQ(links->count(), 1) << "the stored recent items are read with the menu";
    EXPECT_EQ(links->item(0)->text(), QStringLiteral("Facturas (Facturación)"));
    EXPECT_FALSE(Modules().TreeOf(10011)->isVisible());
}

TEST_F(MainWindowModulesTest, WithoutStoredValuesTheFirstGroupAndTheTopNodeAreShown)
{
    auto window = ShowWindow();
    EXPECT_EQ(window->CurrentModule(), 10001);
    ASSERT_NE(Modules().TreeOf(10001)->SelectedNode(), nullptr);
    EXPECT_EQ(Modules().TreeOf(10001)->SelectedNode()->Text(), "Archivos");
}

TEST_F(MainWindowModulesTest, AModulesMenuIsLoadedOnlyTheFirstTimeItIsShown)
{
    auto window = ShowWindow();
    auto pick = [&](const char* caption) {
        for (QAction* action : window->GoMenu()->actions())
            if (action->text() == QString::fromUtf8(caption)) action->trigger();
    };
    pick("Stock");
    EXPECT_EQ(window->CurrentModule(), 10005);
    EXPECT_EQ(ProcessCaption(*window), QStringLiteral("  Módulo: Stock"));
    EXPECT_TRUE(Modules().TreeOf(10005)->isVisible());
    EXPECT_FALSE(Modules().TreeOf(10001)->isVisible());
    pick("Ventas");
    pick("Stock");
    EXPECT_EQ(adapter->menuLoads, (std::map<std::int32_t, int>{{10001, 1}, {10005, 1}}));
}

TEST_F(MainWindowModulesTest, AnUnknownModuleIsShownAsInvalidAndRaised)
{
    auto window = ShowWindow();
    adapter->messages.clear();
    try {
        Modules().ShowModule(77);
        FAIL() << "an unknown module must raise";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), "No se encontró el módulo 77");
    }
    ASSERT_EQ(adapter->messages.size(), 1u);
    EXPECT_EQ(adapter->messages[0].text, "Identificador de módulo (77) no válido");
    EXPECT_EQ(adapter->messages[0].flags, 80);
}

TEST_F(MainWindowModulesTest, AnEmptyModuleListTellsTheUserAndEndsTheApplication)
{
    adapter->modules.clear();
    auto window = ShowWindow();
    ASSERT_EQ(adapter->messages.size(), 1u);
    EXPECT_EQ(adapter->messages[0].text, "No tiene acceso a ningún proceso. Verifique sus permisos asignados.");
    EXPECT_EQ(adapter->messages[0].caption, "Atención");
    EXPECT_EQ(adapter->messages[0].flags, 48);
    EXPECT_EQ(endings, 1);
    EXPECT_THROW(Modules().BuildModuleList(), Exception) << "the same text reaches the caller";
}

TEST_F(MainWindowModulesTest, LastPositionsAndTheActiveGroupAreSavedPerCompany)
{
    auto window = ShowWindow();
    Modules().Groups().SetActiveGroupIndex(1);   // Stock: its top node is a folder, nothing to keep
    TMenuTreeView* sales = Modules().TreeOf(10001);
    sales->SelectNode(sales->FindByProcessNumber(105), false);
    Modules().SaveLastPositions();
    const std::string text = SettingsText();
    EXPECT_NE(text.find("[LAST_POSITION_COMPANY_1]\r\nModule_10001=105\r\nActiveGroupIndex=1\r\n"),
              std::string::npos)
        << text;
}

// A module picked while "Procesos" is hidden changes only the panel's caption; shown again, the
// panel shows that module's tree, not the one it showed before.
TEST_F(MainWindowModulesTest, ProcesosShownAgainShowsTheCurrentModule)
{
    auto window = ShowWindow();
    QDockWidget* procesos = window->Dock("dpProcesos");
    procesos->hide();
    Modules().Groups().SetActiveGroupIndex(Modules().Groups().GroupIndexOfModule(10005));
    ASSERT_EQ(window->CurrentModule(), 10005);
    window->actProcesos->trigger();
    ASSERT_TRUE(procesos->isVisible());
    EXPECT_EQ(ProcessCaption(*window), QStringLiteral("  Módulo: Stock"));
    ASSERT_NE(Modules().TreeOf(10005), nullptr) << "the module's menu is loaded when shown";
    EXPECT_TRUE(Modules().TreeOf(10005)->isVisible());
    EXPECT_FALSE(Modules().TreeOf(10001)->isVisible()) << "the previous module's tree is hidden";
}

// Single-module mode keeps the module's last position in the company's section as the normal mode
// does, and leaves the normal mode's active group alone.
TEST_F(MainWindowModulesTest, SingleModuleModeRestoresAndSavesTheLastPosition)
{
    WriteSettings("[LAST_POSITION_COMPANY_1]\r\nActiveGroupIndex=2\r\nModule_10001=104\r\n");
    {
        auto window = ShowWindow({"DEMO01/001", "S", "ana", "1", "", "10001"});
        TMenuTreeView* sales = Modules().TreeOf(10001);
        ASSERT_NE(sales, nullptr);
        ASSERT_NE(sales->SelectedNode(), nullptr);
        EXPECT_EQ(sales->SelectedNode(), sales->FindByProcessNumber(104)) << "the stored position is selected";
        sales->SelectNode(sales->FindByProcessNumber(102), false);
    }
    const IniFile settings(SettingsFile());
    EXPECT_EQ(settings.readString("LAST_POSITION_COMPANY_1", "Module_10001", ""), "102");
    EXPECT_EQ(settings.readString("LAST_POSITION_COMPANY_1", "ActiveGroupIndex", ""), "2");
}

// Single-module mode with a module the company lacks: the user is told, and the showing's other
// steps still run: the splash goes, the status bar is filled, the ping starts.
TEST_F(MainWindowModulesTest, AFailedModuleAtShowingSkipsNoOtherShowingStep)
{
    auto window = ShowWindow({"DEMO01/001", "S", "ana", "1", "", "77"});
    ASSERT_FALSE(adapter->messages.empty());
    EXPECT_EQ(adapter->messages[0].text, "Identificador de módulo (77) no válido");
    EXPECT_EQ(splashFreed, 1);
    EXPECT_EQ(window->findChild<QLabel*>("stbPanel0")->text(), "Usuario: ana");
    EXPECT_TRUE(window->PanelsReady());
    EXPECT_TRUE(window->actMarvik->isVisible());
    EXPECT_TRUE(window->TimerPing->isActive());
}

// A picture of the window with its modules and a menu shown (kept with KV_SHOT_DIR for review):
// every row of the expanded tree has its text drawn where the tree shows it.
TEST_F(MainWindowModulesTest, WindowPictureShowsModulesAndMenu)
{
    WriteSettings("[RECENTS_MODULE_10001_COMPANY_1]\r\n103=Facturas (Facturación)|38\r\n"
                  "101=Clientes (Archivos)|32\r\n");
    auto window = ShowWindow();
    window->LoadBuiltInLayout();
    Modules().TreeOf(10001)->expandAll();
    QTest::qWait(50);
    const QImage shot = window->grab().toImage();
    if (const QByteArray dir = qgetenv("KV_SHOT_DIR"); !dir.isEmpty()) {
        QDir().mkpath(QString::fromLocal8Bit(dir));
        shot.save(QString::fromLocal8Bit(dir) + "/window-modules.png");
    }
    TMenuTreeView* tree = Modules().TreeOf(10001);
    ASSERT_TRUE(tree->isVisible());
    int rows = 0;
    for (QTreeWidgetItem* item = tree->topLevelItem(0); item; item = tree->itemBelow(item)) {
        const QRect row = tree->visualItemRect(item);
        if (!tree->viewport()->rect().contains(row)) continue;   // scrolled out of the tree
        ++rows;
        const QRect drawn = QRect(tree->viewport()->mapTo(window.get(), row.topLeft()), row.size()) & shot.rect();
        int ink = 0;
        for (int y = drawn.top(); y <= drawn.bottom(); ++y)
            for (int x = drawn.left(); x <= drawn.right(); ++x) ink += qGray(shot.pixel(x, y)) < 128 ? 1 : 0;
        EXPECT_GT(ink, 20) << item->text(0).toStdString() << " shows no text";
    }
    EXPECT_GT(rows, 2) << "the expanded tree shows no rows";
}

} // namespace
} // namespace kv::launcher::testing
