// The tool bar's menu search in a window with its modules: words matched in every module's menu,
// the current module first, menus loaded once, the drop-down's rows, Enter and Escape, the timer,
// an automatic completion's tail and F3.

#include "MainWindowModulesTestSupport.h"

#include "launcher/ui/MenuSearchBox.h"
#include "launcher/ui/TMenuTreeView.h"
#include "launcher/ui/TModuleGroups.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <QToolBar>

namespace kv::launcher::testing {
namespace {

// Ventas, Stock and Sueldos, with words that meet in one node and words spread over several.
std::vector<FakeModule> SearchCompany()
{
    // Node indexes follow the line order: 0 Comprobantes, 1 Facturas, 2 Facturación de ventas, 3
    // Notas de crédito, 4 Informes, 5 Ventas por cliente.
    FakeModule sales{10001, "Ventas",
                     "Comprobantes\n\tFacturas\n\tFacturación de ventas\n\tNotas de crédito\nInformes\n"
                     "\tVentas por cliente\n",
                     {}};
    // Records go on the leaves 1, 2, 3 and 5; the folder Informes at index 4 gets none.
    const std::pair<std::size_t, const char*> items[] = {{1, "201"}, {2, "202"}, {3, "203"}, {5, "204"}};
    for (const auto& [node, number] : items) sales.records[node] = SalesRecord(number);
    // The folder Comprobantes also gets a record, whose Description is the quoted text, quotes
    // included.
    sales.records[0].Description = "\"Comprobantes\"";   // a folder: its stored path
    // In Stock, node 0 is the folder Archivos and only nodes 1 and 2 carry records; in Sueldos
    // only node 1 does.
    FakeModule stock{10005, "Stock", "Archivos\n\tDepósitos\n\tFacturas de proveedores\n", {}};
    stock.records[1] = SalesRecord("501");
    stock.records[2] = SalesRecord("502");
    FakeModule wages{10011, "Sueldos", "Liquidación\n\tRecibos de sueldo\n", {}};
    wages.records[1] = SalesRecord("901");
    return {sales, stock, wages};
}

QStringList Items(const QComboBox& box)
{
    // Every item text of the box, in order, so a whole list can be compared at once.
    QStringList items;
    for (int i = 0; i < box.count(); ++i) items << box.itemText(i);
    return items;
}

class MenuSearchWindowTest : public MainWindowModulesTest {
protected:
    // Each test starts from the three modules of SearchCompany in the fake adapter.
    MenuSearchWindowTest() { adapter->modules = SearchCompany(); }

    std::unique_ptr<TfrmMenuKovex> Show()
    {
        auto window = ShowWindow();
        // The helpers below use box, which stays null until Show runs.
        box = window->cbBuscar;
        return window;
    }
    // What the timer does half a second after the last key, without the wait.
    void SearchFor(const QString& text)
    {
        // The text is set directly and Search is called, so neither typing nor the timer is
        // involved.
        box->lineEdit()->setText(text);
        box->Search();
    }
    // The drop-down counts as open while its item view is visible.
    bool DroppedDown() const { return box->view()->isVisible(); }
    void PickGroup(std::int32_t module)
    {
        // The module's group is made active by finding the group index that holds the module.
        Modules().Groups().SetActiveGroupIndex(Modules().Groups().GroupIndexOfModule(module));
    }

    MenuSearchBox* box = nullptr;
};

TEST_F(MenuSearchWindowTest, WordsMatchIgnoringCaseAndAccentsInEveryModule)
{
    auto window = Show();
    struct Case { const char* typed; QStringList found; };
    // "fact" finds three nodes across two modules, "comprobantes" finds the folder itself, and the
    // quoted "de ventas" must be found as one run.
    for (const auto& c : std::vector<Case>{
             {"fact ventas", {"Ventas\\Comprobantes\\Facturación de ventas"}},
             {"FACTURACION", {"Ventas\\Comprobantes\\Facturación de ventas"}},
             {"fact", {"Ventas\\Comprobantes\\Facturas", "Ventas\\Comprobantes\\Facturación de ventas",
                       "Stock\\Archivos\\Facturas de proveedores"}},
             {"comprobantes", {"Ventas\\Comprobantes"}},
             {"recibos sueldo", {"Sueldos\\Liquidación\\Recibos de sueldo"}},
             {"\"de ventas\"", {"Ventas\\Comprobantes\\Facturación de ventas"}},
         }) {
        SearchFor(QString::fromUtf8(c.typed));
        EXPECT_EQ(Items(*box), c.found) << c.typed;
        EXPECT_TRUE(DroppedDown()) << c.typed;
        EXPECT_EQ(box->lineEdit()->text(), QString::fromUtf8(c.typed)) << "the typed text stays in the box";
    }
    // "depósitos liquidación" has its two words in nodes of different modules, "compras" is in
    // none, and a blank text has no words.
    for (const char* nothing : {"depósitos liquidación", "compras", "   "}) {
        SearchFor(QString::fromUtf8(nothing));
        EXPECT_FALSE(DroppedDown()) << "no match and a blank search close the drop-down: " << nothing;
    }
}

TEST_F(MenuSearchWindowTest, TheCurrentModuleIsSearchedFirstAndStaysShownWithTheFocusInTheBox)
{
    auto window = Show();
    // Stock becomes the current module, so its row comes before the two Ventas rows.
    PickGroup(10005);
    box->setFocus();
    SearchFor("fact");
    EXPECT_EQ(Items(*box), (QStringList{"Stock\\Archivos\\Facturas de proveedores", "Ventas\\Comprobantes\\Facturas",
                                        "Ventas\\Comprobantes\\Facturación de ventas"}));
    EXPECT_EQ(window->CurrentModule(), 10005);
    EXPECT_TRUE(Modules().TreeOf(10005)->isVisible());
    // Searching loads Sueldos's menu, yet only the current module's tree is visible afterwards.
    EXPECT_FALSE(Modules().TreeOf(10011)->isVisible()) << "a menu loaded for the search stays hidden";
    EXPECT_EQ(window->focusWidget(), static_cast<QWidget*>(box));
}

TEST_F(MenuSearchWindowTest, AMenuNeverOpenedIsLoadedOnceByTheFirstSearchThatNeedsIt)
{
    auto window = Show();
    // Showing the window loads only the menu of module 10001.
    EXPECT_EQ(adapter->menuLoads, (std::map<std::int32_t, int>{{10001, 1}}));
    // "recibos" is looked for in every module, so the Stock and Sueldos menus are loaded here,
    // once each.
    SearchFor("recibos");
    EXPECT_EQ(adapter->menuLoads, (std::map<std::int32_t, int>{{10001, 1}, {10005, 1}, {10011, 1}}));
    SearchFor("facturas");
    PickGroup(10011);
    EXPECT_EQ(adapter->menuLoads, (std::map<std::int32_t, int>{{10001, 1}, {10005, 1}, {10011, 1}}))
        << "neither searching again nor showing the module loads it again";
    EXPECT_TRUE(Modules().TreeOf(10011)->isVisible());
}

TEST_F(MenuSearchWindowTest, TheDropDownShowsEightRowsUpToTwentyResultsAndFourteenAbove)
{
    // Sueldos gets a folder Informes with 20 monthly nodes and one yearly node.
    std::string lines = "Informes\n";
    for (int i = 1; i <= 20; ++i) lines += "\tInforme mensual " + std::to_string(i) + "\n";
    adapter->modules[2].lines = lines + "\tInforme anual\n";   // 21 nodes hold "informe"
    // The record keyed to a node of the old Sueldos menu is dropped, so none lands on the new
    // nodes.
    adapter->modules[2].records.clear();
    auto window = Show();
    // The folder name lacks "MENSUAL", so only the 20 monthly nodes match: 20 results and 8 rows.
    SearchFor("informe mensual");
    EXPECT_EQ(box->count(), 20);
    EXPECT_EQ(box->maxVisibleItems(), 8);
    // "informe" adds the Sueldos folder, "Informe anual" and Ventas's folder Informes: 23 results,
    // above 20, so 14 rows.
    SearchFor("informe");
    EXPECT_EQ(box->count(), 23) << "every match is listed (Ventas\\Informes too); the list scrolls";
    EXPECT_EQ(box->maxVisibleItems(), 14);
}

TEST_F(MenuSearchWindowTest, EnterOpensTheItemInItsModuleAndPutsTheFocusThere)
{
    auto window = Show();
    struct Case { const char* typed; int row; std::int32_t module; const char* selected; };
    // The cases open a leaf with a record, a folder with a record and a node without one.
    for (const auto& c : std::vector<Case>{
             {"proveedores", 0, 10005, "Facturas de proveedores"},
             {"comprobantes", 0, 10001, "Comprobantes"},   // a folder, found by its path
             {"archivos", 0, 10005, "Archivos"},           // a node without a record
         }) {
        SearchFor(QString::fromUtf8(c.typed));
        // Enter opens the row whose text is in the box, so the row's text is copied into it first.
        box->lineEdit()->setText(box->itemText(c.row));
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_EQ(window->CurrentModule(), c.module) << c.typed;
        EXPECT_EQ(Modules().Groups().ActiveModule(), c.module) << c.typed;
        TMenuTreeView* tree = Modules().TreeOf(c.module);
        ASSERT_NE(tree->SelectedNode(), nullptr) << c.typed;
        EXPECT_EQ(tree->SelectedNode()->Text(), c.selected);
        // After opening, the focus is in that module's tree, the box is empty and the list is
        // closed.
        EXPECT_EQ(window->focusWidget(), static_cast<QWidget*>(tree)) << c.typed;
        EXPECT_TRUE(box->lineEdit()->text().isEmpty()) << "the box is cleared";
        EXPECT_FALSE(DroppedDown());
    }
    EXPECT_TRUE(adapter->runs.empty()) << "opening a result selects it, it runs nothing";
    // The box is empty after the last case, so Return leaves Stock, opened by "archivos", current.
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(window->CurrentModule(), 10005) << "Enter in an empty box opens nothing";
}

TEST_F(MenuSearchWindowTest, PickingAnItemInTheDropDownOpensIt)
{
    auto window = Show();
    SearchFor("fact");
    ASSERT_TRUE(DroppedDown());
    // Row 2 of the "fact" list is Stock's row, after the two rows of the current module Ventas.
    box->view()->setCurrentIndex(box->model()->index(2, 0));
    QTest::keyClick(box->view(), Qt::Key_Return);
    EXPECT_FALSE(DroppedDown());
    EXPECT_EQ(window->CurrentModule(), 10005);
    EXPECT_EQ(Modules().TreeOf(10005)->SelectedNode()->Text(), "Facturas de proveedores");
}

TEST_F(MenuSearchWindowTest, EscapeClosesTheDropDownAndNeverTheWindow)
{
    auto window = Show();
    box->setFocus();
    SearchFor("fact");
    ASSERT_TRUE(DroppedDown());
    // The first Escape goes to the open list; the second reaches the box once the list is closed.
    QTest::keyClick(box->view(), Qt::Key_Escape);
    EXPECT_FALSE(DroppedDown());
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(adapter->messages.empty()) << "closing would have asked first";
    // With the list closed, Escape hands the focus to the current module's tree.
    EXPECT_EQ(window->focusWidget(), static_cast<QWidget*>(Modules().TreeOf(10001)))
        << "the current module is shown again";
}

TEST_F(MenuSearchWindowTest, TheSearchRunsHalfASecondAfterTheLastKeyAndTypingGoesOnInTheOpenList)
{
    auto window = Show();
    // The timer waits 500 ms and stays idle until a key is typed.
    EXPECT_EQ(window->TimerBuscar->interval(), 500);
    EXPECT_FALSE(window->TimerBuscar->isActive());
    QTest::keyClicks(box, "fact");
    // Typing starts the timer; the list stays closed until it fires.
    EXPECT_TRUE(window->TimerBuscar->isActive());
    EXPECT_FALSE(DroppedDown());
    // The macro keeps processing events, up to 30 seconds, so the timer can fire.
    QTRY_VERIFY_WITH_TIMEOUT(DroppedDown(), 30000);
    EXPECT_FALSE(window->TimerBuscar->isActive()) << "the timer stops itself";
    EXPECT_EQ(box->count(), 3);
    // Keys typed into the open list go on into the box's text and start a new search, and "fact
    // vent" narrows the list to one row.
    QTest::keyClicks(box->view(), " vent");
    EXPECT_EQ(box->lineEdit()->text(), "fact vent");
    QTRY_COMPARE_WITH_TIMEOUT(box->count(), 1, 30000);
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_FALSE(window->TimerBuscar->isActive()) << "Escape stops the timer";
}

TEST_F(MenuSearchWindowTest, AnAutomaticCompletionsTailIsNotSearched)
{
    auto window = Show();
    // A first search fills the box's items, from which it then completes; the list is closed and
    // the text cleared before typing.
    SearchFor("fact");
    box->hidePopup();
    box->lineEdit()->clear();
    // The box completes while it has the focus; a display without a window manager activates nothing.
    QApplication::setActiveWindow(window.get());
    box->setFocus();
    QTest::keyClicks(box, "Sto");
    // The completed tail is selected text; SearchText returns only what was typed.
    EXPECT_EQ(box->lineEdit()->text(), "Stock\\Archivos\\Facturas de proveedores") << "the box completed the text";
    EXPECT_EQ(box->SearchText(), "Sto");
    box->Search();
    EXPECT_FALSE(DroppedDown()) << "\"sto\" is in no node (the module's name is not searched)";
    box->lineEdit()->setText("Depósitos y más");
    // The selection starts after the 9 characters of "Depósitos" and covers " y más", so only
    // "Depósitos" is searched and one row is found.
    box->lineEdit()->setSelection(9, 6);
    box->Search();
    EXPECT_EQ(Items(*box), (QStringList{"Stock\\Archivos\\Depósitos"}));
}

TEST_F(MenuSearchWindowTest, F3PutsTheFocusInTheLabelledBox)
{
    auto window = Show();
    EXPECT_EQ(window->actBuscar->text(), "&Buscar");
    EXPECT_EQ(window->actBuscar->shortcut(), QKeySequence(Qt::Key_F3));
    auto* label = window->findChild<QLabel*>("lblBuscar");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "Buscar (F3):");
    // The label and the box must share a parent, and that parent must be a tool bar.
    EXPECT_EQ(box->parentWidget(), label->parentWidget()) << "both on the same tool bar";
    EXPECT_NE(qobject_cast<QToolBar*>(box->parentWidget()), nullptr);
    box->lineEdit()->setText("notas");
    // Triggering the F3 action moves the focus to the box and selects all its text.
    window->actBuscar->trigger();
    EXPECT_EQ(window->focusWidget(), static_cast<QWidget*>(box));
    EXPECT_EQ(box->lineEdit()->selectedText(), "notas") << "the text is selected, ready to be typed over";
}

// A picture of the drop-down open over the window (kept with KV_SHOT_DIR for review): the list lies
// beside the box, never over the typed text, and every row it shows has its text drawn.
TEST_F(MenuSearchWindowTest, DropDownPicture)
{
    auto window = Show();
    // The built-in layout is loaded so that the picture shows the window arranged by it.
    window->LoadBuiltInLayout();
    box->setFocus();
    QTest::keyClicks(box, "fact");
    QTRY_VERIFY_WITH_TIMEOUT(DroppedDown(), 30000);
    // A short wait lets the popup finish showing before it is grabbed.
    QTest::qWait(50);
    // The drop-down is a window of its own: it is drawn onto the window's grab where it shows.
    QImage shot = window->grab().toImage();
    QWidget* popup = box->view()->window();
    QPainter painter(&shot);
    // The popup's global position minus the window's gives where its grab lands on the window's
    // image.
    painter.drawPixmap(popup->mapToGlobal(QPoint()) - window->mapToGlobal(QPoint()), popup->grab());
    painter.end();
    // A picture is saved only when KV_SHOT_DIR is set and not empty; the folder is created first.
    if (const QByteArray dir = qgetenv("KV_SHOT_DIR"); !dir.isEmpty()) {
        QDir().mkpath(QString::fromLocal8Bit(dir));
        shot.save(QString::fromLocal8Bit(dir) + "/menu-search.png");
    }
    const QRect boxArea(box->mapToGlobal(QPoint()), box->size());
    // The centre of the box must lie outside the popup's rectangle, both in global coordinates.
    EXPECT_FALSE(QRect(popup->mapToGlobal(QPoint()), popup->size()).contains(boxArea.center()))
        << "the list covers the typed text";
    const QImage list = popup->grab().toImage();
    QAbstractItemView* view = box->view();
    ASSERT_GT(view->model()->rowCount(), 0);
    for (int row = 0; row < view->model()->rowCount(); ++row) {
        const QRect rect = view->visualRect(view->model()->index(row, 0));
        if (!view->viewport()->rect().intersects(rect)) continue;   // scrolled out of the list
        // Each visible row's rectangle is mapped into the popup's grab and clipped to it; over 20
        // pixels with a grey value under 128 count as drawn text.
        const QRect drawn = QRect(view->viewport()->mapTo(popup, rect.topLeft()), rect.size()) & list.rect();
        int ink = 0;
        for (int y = drawn.top(); y <= drawn.bottom(); ++y)
            for (int x = drawn.left(); x <= drawn.right(); ++x) ink += qGray(list.pixel(x, y)) < 128 ? 1 : 0;
        EXPECT_GT(ink, 20) << "row " << row << " shows no text";
    }
}

} // namespace
} // namespace kv::launcher::testing
