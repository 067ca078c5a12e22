// The window's item actions: "Ejecutar" runs the current module's selected item and "Ay&uda" (F1)
// shows its help while the module's tree has the focus; a module's help without a help viewer says
// which setting is missing instead of looking for files.

#include "MainWindowModulesTestSupport.h"

#include "launcher/ui/HtmlHelpBinding.h"
#include "launcher/ui/TMenuTreeView.h"
#include "runtime/registry/tests/ScopedEnv.h"

#include <QAction>
#include <QMenu>
#include <QTest>

#include <fstream>

namespace kv::launcher::testing {
namespace {

class ItemActionsTest : public MainWindowModulesTest {
protected:
    void SetUp() override
    {
        window = ShowWindow();
        tree = Modules().TreeOf(10001);
        ASSERT_NE(tree, nullptr);
        run = window->findChild<QAction*>("actMenuItem");
        help = window->findChild<QAction*>("actContenidoEIndice");
        ASSERT_NE(run, nullptr);
        ASSERT_NE(help, nullptr);
    }

    std::unique_ptr<TfrmMenuKovex> window;
    TMenuTreeView* tree = nullptr;
    QAction* run = nullptr;
    QAction* help = nullptr;
};

TEST_F(ItemActionsTest, EjecutarRunsTheSelectedItemAndNothingForAFolder)
{
    EXPECT_EQ(run->text(), QStringLiteral("Ejecutar"));
    tree->SelectNode(tree->FindByProcessNumber(103), false);
    run->trigger();
    ASSERT_EQ(adapter->runs.size(), 1u);
    EXPECT_EQ(adapter->runs[0].processNumber, 103);
    tree->SelectNode(&tree->Node(0), false);   // a folder
    run->trigger();
    EXPECT_EQ(adapter->runs.size(), 1u);
}

TEST_F(ItemActionsTest, AyudaIsF1AndShowsTheItemsHelpWhileItsTreeHasTheFocus)
{
    EXPECT_EQ(help->shortcut(), QKeySequence(Qt::Key_F1));
    std::ofstream(folder / "ventas.chm") << "help";
    adapter->moduleHelpFile = "ventas.chm";
    tree->Node(4).Data()->HelpContext = 55;   // "Facturas"
    tree->SelectNode(&tree->Node(4), false);
    tree->setFocus();
    help->trigger();
    ASSERT_EQ(helps.size(), 1u);
    EXPECT_EQ(helps[0].file, (folder / "ventas.chm").string());
    EXPECT_EQ(helps[0].command, HH_HELP_CONTEXT);
    EXPECT_EQ(helps[0].data, 55u);

    window->findChild<QAction*>("actBuscar")->trigger();   // the focus in the search box
    ASSERT_FALSE(tree->hasFocus());
    help->trigger();
    EXPECT_EQ(helps.size(), 1u);
}

// The product's help edges, without a viewer configured: the module's help from the help menu says
// so (and names the setting), even when the module has no help file at all.
TEST_F(MainWindowModulesTest, ModuleHelpWithoutAViewerSaysWhichSettingIsMissing)
{
    const testfs::ScopedEnv noViewer("KOVEX_HELP_VIEWER", std::nullopt);
    MenuWindowOptions options;
    options.adapterFactory = [this] { return adapter; };
    options.parameters = std::vector<std::string>{};
    options.screenWidth = [] { return 1280; };
    MainWindowModulesEdges edges;
    edges.endApplication = [] {};
    options.modulesFactory = MakeMainWindowModules(edges);
    TfrmMenuKovex window(std::move(options));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    for (const char* file : {"", "ventas.chm"}) {
        adapter->moduleHelpFile = file;
        adapter->messages.clear();
        ASSERT_FALSE(window.ModulesHelpMenu()->actions().isEmpty());
        window.ModulesHelpMenu()->actions().constFirst()->trigger();
        ASSERT_EQ(adapter->messages.size(), 1u) << file;
        EXPECT_EQ(adapter->messages[0].text, NoHelpViewerText) << file;
    }
}

} // namespace
} // namespace kv::launcher::testing
