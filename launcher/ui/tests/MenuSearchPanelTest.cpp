// The "Buscar..." panel on its own, over two small menus searched for real: the button follows the
// field, the scope picks the rows, the module column drops "&", Enter and a double click open the
// current row, the open action needs rows and a shown panel, and the columns follow the grid's width.

#include "launcher/ui/MenuSearchPanel.h"

#include "launcher/core/MenuTree.h"
#include "platform/dataset/TClientDatasetBR.h"
#include "uikit/grid/TDBGridBr.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace kv::launcher::testing {
namespace {

// One module as the panel's hooks see it: its number, its name as shown in the bar (possibly with
// "&"), and a menu tree owned here.
struct Module {
    std::int32_t number;
    std::string name;
    std::unique_ptr<TMenuTree> tree;
};

// Builds two real menu trees and wires the panel's hooks to them. current is the module the search
// treats as the current one, 10005 (Stock), and opened collects the text of each result the panel
// opens.
class MenuSearchPanelTest : public ::testing::Test {
protected:
    MenuSearchPanelTest()
    {
        // Tab-indented lines nest under the line above; Facturación de ventas is node 2 of this
        // tree.
        AddModule(10001, "&Ventas", "Comprobantes\n\tFacturas\n\tFacturación de ventas\n");
        AddModule(10005, "Stock", "Archivos\n\tFacturas de proveedores\n\tDepósitos\n");
        // The hooks in order: search, current module, name by number (empty for an unknown
        // number), and open, which here only records the result's text.
        panel.SetHooks({[this](const std::vector<std::string>& words) { return Search(words); },
                        [this] { return current; },
                        [this](std::int32_t number) {
                            for (const Module& m : modules)
                                if (m.number == number) return m.name;
                            return std::string();
                        },
                        [this](const MenuSearchResult& result) { opened.push_back(result.text); }});
        panel.resize(400, 300);
        // Shown and given a pass of events, because the open action's enabled state depends on the
        // panel being visible.
        panel.show();
        QApplication::processEvents();
    }

    void AddModule(std::int32_t number, std::string name, std::string_view lines)
    {
        auto tree = std::make_unique<TMenuTree>();
        tree->LoadFromLines(lines);
        modules.push_back({number, std::move(name), std::move(tree)});
    }
    // The drop-down's search: the current module first, then the others.
    std::vector<MenuSearchResult> Search(const std::vector<std::string>& words)
    {
        std::vector<std::int32_t> bar;
        for (const Module& m : modules) bar.push_back(m.number);
        std::vector<MenuSearchResult> results;
        // SearchOrder puts the current module ahead of the others in bar order, which is the order
        // the modules were added.
        for (std::int32_t number : SearchOrder(current, bar)) {
            for (Module& m : modules) {
                if (m.number != number) continue;
                std::vector<std::string> folded;
                // Folds each node's text once per module so SearchMenuTree compares the words by
                // node index; folded outlives every call the lambda is used in.
                for (std::size_t i = 0; i < m.tree->Count(); ++i) folded.push_back(FoldSearchText(m.tree->Node(i).Text()));
                SearchMenuTree(*m.tree, m.number, m.name, words, [&](std::size_t i) { return std::string_view(folded[i]); },
                               results);
            }
        }
        return results;
    }
    void SearchFor(const char* text, bool allModules)
    {
        (allModules ? panel.AllModulesOption() : panel.CurrentModuleOption()).setChecked(true);
        panel.Field().setText(QString::fromUtf8(text));
        // A real click, so it does nothing while blank text keeps the button disabled.
        QTest::mouseClick(&panel.SearchButton(), Qt::LeftButton);
    }
    // Each row as "description | module", as the grid shows them.
    std::vector<std::string> Rows()
    {
        std::vector<std::string> rows;
        uikit::DataSetModel& model = panel.Grid().Model();
        for (int row = 0; row < model.rowCount(); ++row)
            rows.push_back((model.index(row, 0).data().toString() + " | " + model.index(row, 1).data().toString())
                               .toStdString());
        return rows;
    }

    std::vector<Module> modules;
    std::int32_t current = 10005;
    std::vector<std::string> opened;
    // Declared last so it is destroyed first, before the modules and opened that its hooks use.
    MenuSearchPanel panel;
};

TEST_F(MenuSearchPanelTest, TheButtonIsEnabledOnlyForTextOtherThanBlanks)
{
    struct Case { const char* text; bool enabled; };
    // Only spaces and tabs count as blank; blanks around a word do not disable the button.
    for (const auto& c : std::vector<Case>{{"", false}, {"   ", false}, {" \t ", false}, {"f", true}, {"  fact ", true}}) {
        panel.Field().setText(QString::fromUtf8(c.text));
        EXPECT_EQ(panel.SearchButton().isEnabled(), c.enabled) << '"' << c.text << '"';
    }
}

TEST_F(MenuSearchPanelTest, TheScopeChoosesTheCurrentModuleOrAllInTheDropDownsOrder)
{
    EXPECT_EQ(panel.Grid().ColumnTitle(0), QStringLiteral("Descripción"));
    EXPECT_EQ(panel.Grid().ColumnTitle(1), QStringLiteral("Módulo"));
    EXPECT_EQ(panel.Grid().ColumnCount(), 2);
    // Current module only, so just Stock's Facturas de proveedores matches, and case does not
    // matter.
    SearchFor("FACTURAS", false);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Archivos\\Facturas de proveedores | Stock"}));
    SearchFor("facturas", true);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Archivos\\Facturas de proveedores | Stock",
                                                "Comprobantes\\Facturas | Ventas"}))
        << "the current module first; the module's name without its \"&\"";
    // Each word must occur in the node: "facturacion" matches "Facturación" once folded. Ventas'
    // Facturas is left out, so the module's name does not count.
    SearchFor("facturacion VENTAS", true);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Comprobantes\\Facturación de ventas | Ventas"}));
    // The last search's single row keeps the raw name, the name without "&", the number, and node
    // index 2.
    TClientDatasetBR& rows = panel.DataSet();
    EXPECT_EQ(rows.FieldByName("NombreModulo").AsString(), "&Ventas");
    EXPECT_EQ(rows.FieldByName("NombreModulo2").AsString(), "Ventas");
    EXPECT_EQ(rows.FieldByName("NumeroModulo").AsInteger(), 10001);
    EXPECT_EQ(rows.FieldByName("IDMenu").AsInteger(), 2);
    // Each word occurs in Stock, but in different nodes, so nothing matches.
    SearchFor("facturas depósitos", true);
    EXPECT_TRUE(Rows().empty()) << "words that meet in no node find nothing";
}

TEST_F(MenuSearchPanelTest, EnterAndADoubleClickOpenTheCurrentRow)
{
    // Three matches: Stock's Facturas de proveedores first, then Ventas' Facturas and Facturación
    // de ventas.
    SearchFor("fact", true);
    ASSERT_EQ(Rows().size(), 3u);
    uikit::TDBGridBr& grid = panel.Grid();
    const QPoint secondRow = grid.visualRect(grid.Model().index(1, 0)).center();
    // The single click only makes row 1 current; the double click opens it, giving the first
    // entry.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, secondRow);
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, secondRow);
    grid.setFocus();
    // Moving the data set's cursor makes the last row current, so Return and keypad Enter each
    // open Facturación de ventas.
    panel.DataSet().Last();
    QTest::keyClick(&grid, Qt::Key_Return);
    QTest::keyClick(&grid, Qt::Key_Enter);
    EXPECT_EQ(opened, (std::vector<std::string>{"&Ventas\\Comprobantes\\Facturas",
                                                "&Ventas\\Comprobantes\\Facturación de ventas",
                                                "&Ventas\\Comprobantes\\Facturación de ventas"}));
}

TEST_F(MenuSearchPanelTest, OpeningNeedsRowsAndAShownPanel)
{
    EXPECT_FALSE(panel.OpenAction().isEnabled()) << "nothing searched yet";
    SearchFor("compras", true);
    EXPECT_FALSE(panel.OpenAction().isEnabled());
    // Return over an empty grid opens nothing, as the final check shows.
    QTest::keyClick(&panel.Grid(), Qt::Key_Return);
    SearchFor("depósitos", true);
    EXPECT_TRUE(panel.OpenAction().isEnabled());
    panel.hide();
    EXPECT_FALSE(panel.OpenAction().isEnabled());
    // Even a direct call is ignored while the panel is hidden.
    panel.Open();
    EXPECT_TRUE(opened.empty());
    panel.show();
    EXPECT_TRUE(panel.OpenAction().isEnabled());
    panel.OpenAction().trigger();
    // The opened text joins the raw module name, folder and item with backslashes.
    EXPECT_EQ(opened, (std::vector<std::string>{"Stock\\Archivos\\Depósitos"}));
}

TEST_F(MenuSearchPanelTest, TheColumnsFollowTheGridsWidthOnceThePanelsAreReady)
{
    uikit::TDBGridBr& grid = panel.Grid();
    const auto widths = [&] { return std::pair{grid.columnWidth(0), grid.columnWidth(1)}; };
    grid.setColumnWidth(0, 200);
    grid.setColumnWidth(1, 91);
    panel.resize(500, 300);
    QApplication::processEvents();
    // Before SetPanelsReady, a resize leaves the column widths alone.
    EXPECT_EQ(widths(), (std::pair{200, 91})) << "not before the panels are ready";

    panel.SetPanelsReady();
    const int ready = grid.width();
    // Each width is scaled by new over stored grid width in 64-bit arithmetic and truncated; the
    // new width becomes the stored one.
    panel.GridWidthChanged(ready * 3 / 2);
    EXPECT_EQ(widths(), (std::pair{static_cast<int>(200LL * (ready * 3 / 2) / ready),
                                   static_cast<int>(91LL * (ready * 3 / 2) / ready)}));
    // Exact figures from here: 300 -> 200 truncates 300 * 200 / 300 and so on.
    grid.setColumnWidth(0, 200);
    grid.setColumnWidth(1, 91);
    // Stores 300 as the grid width, so the widths reset next scale from it.
    panel.GridWidthChanged(300);
    grid.setColumnWidth(0, 200);
    grid.setColumnWidth(1, 91);
    panel.GridWidthChanged(200);
    EXPECT_EQ(widths(), (std::pair{133, 60})) << "200 * 200 / 300 = 133.3, 91 * 200 / 300 = 60.7";
    panel.GridWidthChanged(250);
    EXPECT_EQ(widths(), (std::pair{166, 75})) << "the stored width is the last one: 133 * 250 / 200 = 166.25";

    // The grid's own resize runs the rule, and the widths survive a search's new rows.
    const int before = grid.width();
    const auto old = widths();
    // The grid grows with the panel, and its own resize scales from the stored 250.
    panel.resize(panel.width() + 100, 300);
    QApplication::processEvents();
    ASSERT_EQ(grid.width(), before + 100);
    EXPECT_EQ(widths(), (std::pair{static_cast<int>(1LL * old.first * grid.width() / 250),
                                   static_cast<int>(1LL * old.second * grid.width() / 250)}));
    const auto scaled = widths();
    // The search's new rows keep the scaled widths.
    SearchFor("fact", true);
    EXPECT_EQ(widths(), scaled);
}

} // namespace
} // namespace kv::launcher::testing
