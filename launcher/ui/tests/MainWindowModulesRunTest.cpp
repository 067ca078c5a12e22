// Running menu items from the tree and from the recent items: the program started, the recent
// items' order and file, the search mode of "Abrir buscando..." and the run error's text.

#include "MainWindowModulesTestSupport.h"

#include "launcher/ui/TMenuTreeView.h"
#include "launcher/ui/TModuleGroups.h"

#include <QAction>
#include <QCoreApplication>
#include <QListWidget>
#include <QTest>
#include <QWindow>

namespace kv::launcher::testing {
namespace {

using Numbers = std::vector<std::int32_t>;

class RunTest : public MainWindowModulesTest {
protected:
    void SetUp() override
    {
        window = ShowWindow();
        tree = Modules().TreeOf(10001);
        ASSERT_NE(tree, nullptr);
    }

    // Selects the item and presses Enter on the tree, as the user does.
    void Run(std::int32_t processNumber)
    {
        tree->SelectNode(tree->FindByProcessNumber(processNumber), false);
        QTest::keyClick(tree, Qt::Key_Return);
    }

    Numbers Recent() const
    {
        Numbers numbers;
        for (const RecentLink& link : Modules().Groups().Recent(0).Links()) numbers.push_back(link.processNumber);
        return numbers;
    }

    std::unique_ptr<TfrmMenuKovex> window;
    TMenuTreeView* tree = nullptr;
};

TEST_F(RunTest, RunningAnItemStartsItsProgramAndTopsTheRecentItems)
{
    Run(103);
    ASSERT_EQ(adapter->runs.size(), 1u);
    EXPECT_EQ(adapter->runs[0], (ProgramRun{"VENTAS.EXE", "P103", 0, false, 103})) << "the program file trimmed";
    ASSERT_EQ(Modules().Groups().Recent(0).Links().size(), 1u);
    EXPECT_EQ(Modules().Groups().Recent(0).Links()[0], (RecentLink{103, "Facturas (Facturación)", 38}))
        << "the node and its folders; the picture of its root folder";
    EXPECT_NE(SettingsText().find("[RECENTS_MODULE_10001_COMPANY_1]\r\n103=Facturas (Facturación)|38\r\n"),
              std::string::npos)
        << SettingsText();
}

TEST_F(RunTest, ASixthRecentItemDropsTheOldestAndARerunMovesWithoutACopy)
{
    for (std::int32_t number : {101, 102, 103, 104, 105, 106}) Run(number);
    EXPECT_EQ(Recent(), (Numbers{106, 105, 104, 103, 102}));
    Run(103);
    EXPECT_EQ(Recent(), (Numbers{103, 106, 105, 104, 102}));
    const std::string text = SettingsText();
    EXPECT_NE(text.find("[RECENTS_MODULE_10001_COMPANY_1]\r\n103="), std::string::npos) << text;
    EXPECT_EQ(text.find("101="), std::string::npos) << "the dropped item leaves the file";
}

TEST_F(RunTest, ARecentItemRunsWithoutReorderingAndSelectsItsNode)
{
    for (std::int32_t number : {101, 102, 103}) Run(number);
    tree->SelectNode(tree->FindByProcessNumber(107), false);
    QListWidget* links = Modules().Groups().LinksView(0);
    QTest::mouseClick(links->viewport(), Qt::LeftButton, {}, links->visualItemRect(links->item(2)).center());
    QCoreApplication::processEvents();
    ASSERT_EQ(adapter->runs.size(), 4u);
    EXPECT_EQ(adapter->runs.back().processNumber, 101);
    EXPECT_EQ(Recent(), (Numbers{103, 102, 101}));
    EXPECT_EQ(tree->SelectedNode()->Text(), "Clientes");
}

// A recent item starts on a single click; the usual double-click on it starts it once, not twice.
TEST_F(RunTest, ADoubleClickOnARecentItemStartsItOnce)
{
    for (std::int32_t number : {101, 102}) Run(number);
    QListWidget* links = Modules().Groups().LinksView(0);
    QWindow* screen = links->window()->windowHandle();
    ASSERT_NE(screen, nullptr);
    const QPoint at = links->viewport()->mapTo(links->window(), links->visualItemRect(links->item(1)).center());
    // The first click well apart from any before it; its run, queued, rebuilds the list before the
    // second click comes, as it does under a real hand.
    QTest::mouseClick(screen, Qt::LeftButton, {}, at, QTest::mouseDoubleClickInterval + 100);
    QCoreApplication::processEvents();
    ASSERT_EQ(adapter->runs.size(), 3u);
    // QTest spaces its clicks a double-click interval apart so that they never pair; a hand's second
    // click comes at once.
    QTest::lastMouseTimestamp -= QTest::mouseDoubleClickInterval;
    QTest::mouseClick(screen, Qt::LeftButton, {}, at);   // the second click of the double-click
    QCoreApplication::processEvents();
    ASSERT_EQ(adapter->runs.size(), 3u) << "the double-click started the item twice";
    EXPECT_EQ(adapter->runs.back().processNumber, 101);

    QTest::mouseClick(screen, Qt::LeftButton, {}, at, QTest::mouseDoubleClickInterval + 100);
    QCoreApplication::processEvents();
    ASSERT_EQ(adapter->runs.size(), 4u) << "a single click still starts it";
}

TEST_F(RunTest, OpenSearchingRunsInSearchModeForThatCallOnly)
{
    tree->SelectNode(tree->FindByProcessNumber(104), false);
    QAction* searching = tree->findChild<QAction*>("actAbrirBuscando");
    ASSERT_NE(searching, nullptr);
    EXPECT_EQ(searching->text(), QStringLiteral("Abrir buscando..."));
    searching->trigger();
    tree->findChild<QAction*>("actAbrir")->trigger();
    ASSERT_EQ(adapter->runs.size(), 2u);
    EXPECT_TRUE(adapter->runs[0].searchMode);
    EXPECT_FALSE(adapter->runs[1].searchMode);
}

TEST_F(RunTest, AFolderRunsNothing)
{
    tree->SelectNode(&tree->Node(3), false);   // "Facturación"
    QTest::keyClick(tree, Qt::Key_F4);
    EXPECT_TRUE(adapter->runs.empty());
    EXPECT_TRUE(adapter->messages.empty());
}

// The reason is the failure's own; the system's English words for a lost connection come in Spanish.
TEST_F(RunTest, AFailedRunShowsTheItemAndTheReason)
{
    const std::pair<std::string, std::string> reasons[] = {
        {"El sistema no puede encontrar el archivo especificado.", "El sistema no puede encontrar el archivo especificado."},
        {"Broken pipe", "se perdió la conexión con el servidor de la sesión"},
    };
    for (const auto& [error, shown] : reasons) {
        adapter->messages.clear();
        adapter->runError = error;
        Run(103);
        ASSERT_EQ(adapter->messages.size(), 1u);
        EXPECT_EQ(adapter->messages[0].text, "No es posible ejecutar C:\\Kovex\\ VENTAS.EXE  P103\r(" + shown + ")");
        EXPECT_EQ(adapter->messages[0].caption, "");
        EXPECT_EQ(adapter->messages[0].flags, 80);
        EXPECT_TRUE(Recent().empty()) << "an item that did not start is no recent item";
    }
}

} // namespace
} // namespace kv::launcher::testing
