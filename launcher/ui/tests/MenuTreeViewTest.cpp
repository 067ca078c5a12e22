// The module's menu tree on screen: loading, finding nodes, running by mouse and keys, the
// pictures of folders and the factory the platform adapter is given.

#include "launcher/ui/MenuImages.h"
#include "launcher/ui/MenuPictures.h"
#include "launcher/ui/TMenuTreeView.h"
#include "uikit/ImageList.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace kv::launcher {
namespace {

// Ventas and Compras both hold an "Informes" folder; "Facturas" appears twice with process 3030.
constexpr const char* Menu = "Ventas\r\n"
                             "\tDocumentos\r\n"
                             "\t\tFacturas\r\n"
                             "\t\tRemitos\r\n"
                             "\tInformes\r\n"
                             "\t\tFacturas\r\n"
                             "Compras\r\n"
                             "\tInformes\r\n"
                             "\t\tSaldos\r\n"
                             "Importaciones\r\n";

// Gives each listed node, picked by its line index, its own item data with a program file and a
// process number text, and moves ownership into the tree; nodes not listed keep no data.
void attachProcesses(IMenuTree& tree, const std::vector<std::pair<std::size_t, const char*>>& processes)
{
    for (const auto& [index, number] : processes) {
        auto data = std::make_unique<TMenuItemData>();
        data->ProgramFile = "prog.exe";
        data->ProcessNumber = number;
        tree.Node(index).SetData(std::move(data));
    }
}

// Each test gets a fresh view for module 10001 loaded from Menu; nodes 2 and 5 both carry 3030, so
// lookups can check tree order, and node 8's number is padded with spaces.
class MenuTreeViewTest : public ::testing::Test {
protected:
    MenuTreeViewTest()
    {
        view.LoadFromLines(Menu);
        // Indices count the lines of Menu from 0: 2 is Ventas/Documentos/Facturas, 3 is Remitos, 5
        // is Ventas/Informes/Facturas and 8 is Compras/Informes/Saldos.
        attachProcesses(view, {{2, "3030"}, {3, "3031"}, {5, "3030"}, {8, " 4100 "}});
    }
    TMenuTreeView view{10001};
};

TEST_F(MenuTreeViewTest, NodesKeepTheLinesOrderAndLevels)
{
    // Ten lines give ten nodes; only Ventas, Compras and Importaciones start without a tab, hence
    // three top-level items.
    ASSERT_EQ(view.Count(), 10u);
    EXPECT_EQ(view.topLevelItemCount(), 3);
    EXPECT_EQ(view.Node(5).Text(), "Facturas");
    EXPECT_EQ(view.Node(5).Level(), 2);
    // Node 5 has two tabs and follows Informes, node 4 with one tab, so that folder is its parent.
    EXPECT_EQ(view.Node(5).Parent(), &view.Node(4));
    // ItemOf and NodeOf map a node to its widget item and back; the round trip must land on the
    // same node.
    EXPECT_EQ(view.NodeOf(view.ItemOf(view.Node(7))), &view.Node(7));
    EXPECT_TRUE(view.isHeaderHidden());
    EXPECT_EQ(view.indentation(), 19);
    EXPECT_EQ(view.editTriggers(), QAbstractItemView::NoEditTriggers);
    // Index 10 is one past the last node, and Node throws rather than return anything.
    EXPECT_THROW(view.Node(10), std::exception);
}

TEST_F(MenuTreeViewTest, FindsTheFirstNodeOfAProcessNumberInTreeOrder)
{
    // Nodes 2 and 5 both carry 3030; the earlier one in tree order wins.
    EXPECT_EQ(view.FindByProcessNumber(3030), &view.Node(2));
    EXPECT_EQ(view.FindByProcessNumber(3031), &view.Node(3));
    EXPECT_EQ(view.FindByProcessNumber(4100), &view.Node(8));   // the stored text is trimmed
    EXPECT_EQ(view.FindByProcessNumber(9999), nullptr);
    EXPECT_EQ(view.FindByProcessNumber(0), nullptr);             // folders carry no number
}

// A stored path whose deeper texts no longer exist selects the deepest node still matched.
TEST_F(MenuTreeViewTest, FindsTheDeepestNodeOfAStoredPath)
{
    // A node of -1 means no node is expected.
    struct Case { const char* path; int node; };
    for (const Case& c : std::vector<Case>{
             {"\"Ventas\"|\"Documentos\"|\"Remitos\"", 3},
             {"\"Ventas\"|\"Informes\"", 4},
             {"\"Compras\"|\"Informes\"|\"Saldos\"", 8},
             {"Compras|Informes", 7},                            // unquoted parts
             {"\"Ventas\"|\"Documentos\"|\"Notas de crédito\"", 1},
             {"\"Ventas\"|\"Pedidos\"|\"Facturas\"", 0},          // the walk stops at the first miss
             {"\"Importaciones\"", 9},
             {"\"Stock\"|\"Informes\"", -1},
             {"", -1}}) {
        // Parts are matched level by level from the top; "Ventas|Documentos|Notas de crédito"
        // matches Ventas (0), then Documentos (1), misses the third part and returns 1.
        IMenuNode* found = view.FindByPath(c.path);
        EXPECT_EQ(found, c.node < 0 ? nullptr : &view.Node(static_cast<std::size_t>(c.node))) << c.path;
    }
}

TEST(MenuTreePaths, QuotesProtectBarsAndDoubledQuotes)
{
    using Parts = std::vector<std::string>;
    // A bar inside quotes stays in the text, and a doubled quote inside quotes becomes one quote,
    // so "C""D" gives C"D.
    EXPECT_EQ(TMenuTreeView::SplitPath("\"A|B\"|\"C\"\"D\"|E"), (Parts{"A|B", "C\"D", "E"}));
    // An unclosed quote runs to the end of the string.
    EXPECT_EQ(TMenuTreeView::SplitPath("\"Ventas\"|\"Docum"), (Parts{"Ventas", "Docum"}));   // cut short
    // Two bars in a row give an empty part, kept in its place.
    EXPECT_EQ(TMenuTreeView::SplitPath("A||B"), (Parts{"A", "", "B"}));
}

TEST_F(MenuTreeViewTest, SelectingANodeMakesItCurrentAndExpanded)
{
    // With the second argument true, the selected folder ends up current and its item expanded.
    view.SelectNode(&view.Node(4), true);
    EXPECT_EQ(view.SelectedNode(), &view.Node(4));
    EXPECT_TRUE(view.ItemOf(view.Node(4))->isExpanded());
    // A null node leaves the selection as it was instead of clearing it.
    view.SelectNode(nullptr, true);
    EXPECT_EQ(view.SelectedNode(), &view.Node(4));
}

// Enter and F4 always ask to run; a double-click only on an item's picture or text.
TEST_F(MenuTreeViewTest, RunsByKeysAndByDoubleClickOnTheLabel)
{
    // The view must be shown and exposed so keys and clicks reach it and visualRect gives real
    // geometry; expandAll makes node 2 visible under its folders.
    view.resize(400, 300);
    view.expandAll();
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // Node 2, the first Facturas with process 3030, is the item the keys act on.
    view.SelectNode(&view.Node(2), false);
    QSignalSpy runs(&view, &TMenuTreeView::runRequested);
    QSignalSpy help(&view, &TMenuTreeView::helpRequested);

    QTest::keyClick(&view, Qt::Key_Return);
    QTest::keyClick(&view, Qt::Key_F4);
    // Keypad Enter counts as Enter, so three keys give three run requests.
    QTest::keyClick(&view, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(runs.count(), 3);
    // Down moves to node 3, and F1 asks for help instead of a run, so the run count stays at 3.
    QTest::keyClick(&view, Qt::Key_Down);
    QTest::keyClick(&view, Qt::Key_F1);
    EXPECT_EQ(runs.count(), 3);
    EXPECT_EQ(help.count(), 1);

    // The rectangle of node 2's row, in viewport coordinates, used to aim the clicks.
    const QRect cell = view.visualRect(view.indexFromItem(view.ItemOf(view.Node(2))));
    // Ten pixels in from the row's left edge lands on the picture or text.
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, QPoint(cell.left() + 10, cell.center().y()));
    EXPECT_EQ(runs.count(), 4);
    // Five pixels before the right edge of a 400-pixel-wide row lies past the short text.
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, QPoint(cell.right() - 5, cell.center().y()));
    EXPECT_EQ(runs.count(), 4) << "the empty part of the row";
    // Three pixels above the viewport's bottom lies under the last expanded row, so no item is
    // hit.
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, QPoint(cell.left() + 10, view.viewport()->height() - 3));
    EXPECT_EQ(runs.count(), 4) << "below the last item";
}

// A single click runs only with hot tracking on, and only on an item's picture or text.
TEST_F(MenuTreeViewTest, WithHotTrackingASingleClickOnTheLabelRuns)
{
    view.resize(400, 300);
    view.expandAll();
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QSignalSpy runs(&view, &TMenuTreeView::runRequested);
    const QRect cell = view.visualRect(view.indexFromItem(view.ItemOf(view.Node(2))));
    const QPoint label(cell.left() + 10, cell.center().y());

    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, label);
    EXPECT_EQ(runs.count(), 0) << "hot tracking is off by default";
    view.SetHotTrack(true);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, label);
    EXPECT_EQ(runs.count(), 1);
    // The click also selects node 2, so the run request refers to the clicked item.
    EXPECT_EQ(view.SelectedNode(), &view.Node(2)) << "the clicked item is the one run";
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(cell.right() - 5, cell.center().y()));
    QTest::mouseClick(view.viewport(), Qt::RightButton, {}, label);
    EXPECT_EQ(runs.count(), 1) << "the empty part of the row, the right button";
}

// First-level folders get their picture; the second level only in module 10007.
TEST(MenuTreeBranchImages, FoldersOfTheFirstLevelShowTheirPicture)
{
    // A 16-pixel list filled with the folder pictures in index order, so a branch image number is
    // also an index into this list.
    uikit::TImageList branches(16, 16);
    for (int i = 0; i < FolderImageCount; ++i) branches.Add(FolderPicture(i, 16));
    // Both modules are checked because the second-level rule differs between them.
    for (std::int32_t module : {10001, 10007}) {
        TMenuTreeView view(module);
        // Nodes are 0 Archivos, 1 Informes, 2 Consultas and 3 Ventas; Ventas is top-level but has
        // no children and gets no picture.
        view.LoadFromLines("Archivos\n\tInformes\n\t\tConsultas\nVentas\n");
        view.ApplyBranchImages(branches);
        EXPECT_EQ(view.BranchImageOf(view.Node(0)), 2);
        EXPECT_FALSE(view.ItemOf(view.Node(0))->icon(0).isNull());
        // Only in module 10007 does the second-level folder get image 11, and the item's icon
        // follows that index.
        EXPECT_EQ(view.BranchImageOf(view.Node(1)), module == 10007 ? 11 : NoFolderImage) << module;
        EXPECT_EQ(view.ItemOf(view.Node(1))->icon(0).isNull(), module != 10007);
        EXPECT_EQ(view.BranchImageOf(view.Node(2)), NoFolderImage);
        EXPECT_EQ(view.BranchImageOf(view.Node(3)), NoFolderImage);
        // RootOf climbs from Consultas through Informes to the top-level Archivos.
        EXPECT_EQ(&TMenuTreeView::RootOf(view.Node(2)), &view.Node(0));
    }
}

// In the window's list the folder pictures follow the module pictures.
TEST(MenuTreeBranchImages, PicturesAreTakenAfterTheModulePictures)
{
    uikit::TImageList images(16, 16);
    AppendMenuPictures(images);
    TMenuTreeView view(10001);
    view.LoadFromLines("Archivos\n");
    // With ModuleImageCount as the offset, branch image 2 is read after the module pictures, so
    // the icon must match folder picture 2 and not module picture 2.
    view.ApplyBranchImages(images, ModuleImageCount);
    // Converting to one pixel format makes the comparison depend only on the pixels.
    const QImage shown = view.ItemOf(view.Node(0))->icon(0).pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(shown, FolderPicture(2, 16).toImage().convertToFormat(QImage::Format_ARGB32));
    EXPECT_NE(shown, ModulePicture(2, 16).toImage().convertToFormat(QImage::Format_ARGB32));
}

// The module owns its tree, the panel its widget: either may go first.
TEST(MenuTreeFactory, MakesHiddenViewsInThePanelThatEitherOwnerMayDestroy)
{
    // The panel is held in a unique_ptr so the test can destroy it while a module still holds its
    // tree.
    auto panel = std::make_unique<QWidget>();
    QFont font = panel->font();
    font.setPointSize(13);
    panel->setFont(font);
    std::vector<TMenuTreeView*> connected;
    // The callback records each view the factory makes, in the order made.
    MenuTreeFactory factory = MakeMenuTreeFactory(panel.get(), [&](TMenuTreeView& view) { connected.push_back(&view); });

    TModuleObject first("Ventas", "", 10001), second("Compras", "", 10002);
    first.MenuTree = factory(first);
    second.MenuTree = factory(second);
    TMenuTreeView* view = MenuTreeViewOf(first);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(connected, (std::vector<TMenuTreeView*>{view, MenuTreeViewOf(second)}));
    EXPECT_EQ(view->parentWidget(), panel.get());
    EXPECT_TRUE(view->isHidden());
    EXPECT_EQ(view->ModuleNumber(), 10001);
    // The view takes the panel's 13-point font.
    EXPECT_EQ(view->font().pointSize(), 13);
    // Loading through the module's tree interface fills the widget it wraps.
    first.MenuTree->LoadFromLines("Ventas\n\tFacturas\n");
    EXPECT_EQ(view->topLevelItemCount(), 1);

    // Dropping the first module's tree removes its widget from the panel, leaving only the second.
    first.MenuTree.reset();
    EXPECT_EQ(panel->findChildren<TMenuTreeView*>().size(), 1u);
    // Destroying the panel destroys the remaining widget while the second module still holds its
    // tree; that tree then has no widget, counts zero nodes and throws on load.
    panel.reset();
    EXPECT_EQ(MenuTreeViewOf(second), nullptr);
    EXPECT_EQ(second.MenuTree->Count(), 0u);
    EXPECT_THROW(second.MenuTree->LoadFromLines("A\n"), std::exception);
}

} // namespace
} // namespace kv::launcher
