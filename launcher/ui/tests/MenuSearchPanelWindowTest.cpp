// The "Buscar..." panel in the window's dock, searching through the window's modules: the current
// module only or every module (menus loaded by the search), and "Abrir" selecting the row's node
// in its module's tree as the tool bar box's drop-down does.

#include "MainWindowModulesTestSupport.h"

#include "launcher/ui/MenuSearchPanel.h"
#include "launcher/ui/TMenuTreeView.h"
#include "launcher/ui/TModuleGroups.h"
#include "platform/dataset/TClientDatasetBR.h"
#include "uikit/GradientPanel.h"
#include "uikit/Office11Colors.h"
#include "uikit/grid/TDBGridBr.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <cstdlib>

namespace kv::launcher::testing {
namespace {

// Hides the window before it goes, so that no panel's visibility handler runs while it is destroyed.
struct HiddenAtEnd {
    TfrmMenuKovex& window;
    ~HiddenAtEnd() { window.hide(); }
};

class MenuSearchPanelWindowTest : public MainWindowModulesTest {
protected:
    MenuSearchPanelWindowTest()
    {
        adapter->modules = SmallCompany();
        adapter->modules[1].lines = "Archivos\n\tDepósitos\n\tFacturas de proveedores\n";
        adapter->modules[1].records[2] = SalesRecord("502");
    }

    // The panel placed and wired as the window places it.
    MenuSearchPanel& AddPanel(TfrmMenuKovex& window)
    {
        auto* panel = new MenuSearchPanel(window.PanelBody("dpBuscar"));
        window.PanelBody("dpBuscar")->layout()->addWidget(panel);
        panel->SetHooks(MenuSearchPanelHooks(Modules(), *adapter));
        window.Dock("dpBuscar")->show();
        QApplication::processEvents();
        return *panel;
    }
    static std::vector<std::string> Found(MenuSearchPanel& panel, const char* text, bool allModules)
    {
        (allModules ? panel.AllModulesOption() : panel.CurrentModuleOption()).setChecked(true);
        panel.Field().setText(QString::fromUtf8(text));
        panel.SearchButton().click();
        std::vector<std::string> rows;
        TClientDatasetBR& data = panel.DataSet();
        for (data.First(); !data.Eof(); data.Next())
            rows.push_back(data.FieldByName("NombreModulo2").AsString() + ": " +
                           data.FieldByName("DescripcionMenu").AsString());
        return rows;
    }
};

TEST_F(MenuSearchPanelWindowTest, SearchesTheCurrentModuleOrEveryModuleThroughTheWindow)
{
    auto window = ShowWindow();
    const HiddenAtEnd hidden{*window};
    MenuSearchPanel& panel = AddPanel(*window);
    ASSERT_EQ(window->CurrentModule(), 10001);
    EXPECT_TRUE(Found(panel, "depositos", false).empty()) << "Stock is not the current module";
    EXPECT_EQ(Found(panel, "depositos", true), (std::vector<std::string>{"Stock: Archivos\\Depósitos"}));
    EXPECT_EQ(adapter->menuLoads, (std::map<std::int32_t, int>{{10001, 1}, {10005, 1}, {10011, 1}}))
        << "menus never opened are loaded once, by the search";
    EXPECT_EQ(Found(panel, "RECIBOS", false), (std::vector<std::string>{"Ventas: Facturación\\Recibos"}));
    EXPECT_EQ(Found(panel, "RECIBOS", true),
              (std::vector<std::string>{"Ventas: Facturación\\Recibos", "Sueldos: Liquidación\\Recibos de sueldo"}));
    EXPECT_EQ(window->CurrentModule(), 10001) << "the search shows the current module again";
}

TEST_F(MenuSearchPanelWindowTest, OpeningARowSelectsItsNodeInItsModule)
{
    auto window = ShowWindow();
    const HiddenAtEnd hidden{*window};
    MenuSearchPanel& panel = AddPanel(*window);
    ASSERT_EQ(Found(panel, "proveedores", true).size(), 1u);
    ASSERT_TRUE(panel.OpenAction().isEnabled());
    panel.Grid().setFocus();
    QTest::keyClick(&panel.Grid(), Qt::Key_Return);
    EXPECT_EQ(window->CurrentModule(), 10005);
    EXPECT_EQ(Modules().Groups().ActiveModule(), 10005);
    ASSERT_NE(Modules().TreeOf(10005)->SelectedNode(), nullptr);
    EXPECT_EQ(Modules().TreeOf(10005)->SelectedNode()->Text(), "Facturas de proveedores");
    EXPECT_TRUE(adapter->runs.empty()) << "opening selects, it runs nothing";
}

// The window's own panel after a change of company: its rows are the new company's, never the
// previous one's; with no words left in the field they go.
TEST_F(MenuSearchPanelWindowTest, AChangeOfCompanyRedoesOrClearsTheRows)
{
    auto window = ShowWindow();
    const HiddenAtEnd hidden{*window};
    auto* panel = window->PanelBody("dpBuscar")->findChild<MenuSearchPanel*>();
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(Found(*panel, "recibos", true).size(), 2u);

    adapter->modules = {SmallCompany()[2]};   // the other company has only "Sueldos"
    Modules().ChangeCompany(2);
    std::vector<std::string> rows;
    TClientDatasetBR& data = panel->DataSet();
    for (data.First(); !data.Eof(); data.Next()) rows.push_back(data.FieldByName("NombreModulo2").AsString());
    EXPECT_EQ(rows, std::vector<std::string>{"Sueldos"});

    panel->Field().clear();
    adapter->modules = SmallCompany();
    Modules().ChangeCompany(1);
    EXPECT_EQ(panel->DataSet().RecordCount(), 0);
}

TEST_F(MenuSearchPanelWindowTest, TheHiddenDockLeavesNothingToOpen)
{
    auto window = ShowWindow();
    const HiddenAtEnd hidden{*window};
    MenuSearchPanel& panel = AddPanel(*window);
    ASSERT_EQ(Found(panel, "depósitos", true).size(), 1u);
    EXPECT_TRUE(panel.OpenAction().isEnabled());
    window->Dock("dpBuscar")->hide();
    EXPECT_FALSE(panel.OpenAction().isEnabled());
}

// The panel in its dock after a search over every module (kept with KV_SHOT_DIR for review): its
// title strip shows the navigation pane's header colour and each row found has its text drawn.
TEST_F(MenuSearchPanelWindowTest, PictureOfThePanel)
{
    auto window = ShowWindow();
    const HiddenAtEnd hidden{*window};
    MenuSearchPanel& panel = AddPanel(*window);
    ASSERT_EQ(Found(panel, "recibos", true).size(), 2u);
    QDockWidget* dock = window->Dock("dpBuscar");
    QApplication::processEvents();
    const QImage shot = dock->grab().toImage();
    if (const char* shots = std::getenv("KV_SHOT_DIR")) shot.save(QString::fromUtf8(shots) + "/search-panel.png");

    const auto* strip = window->findChild<uikit::TGradientPanel*>("dpBuscarTitulo");
    ASSERT_NE(strip, nullptr);
    const QPoint top = strip->mapTo(dock, QPoint(strip->width() - 3, 0));
    EXPECT_EQ(QColor(shot.pixel(top)), uikit::TdxOffice11Colors(window->palette()).Office11NavPaneHeaderColor1)
        << "the title strip shows " << QColor(shot.pixel(top)).name().toStdString();
    uikit::TDBGridBr& grid = panel.Grid();
    for (int row = 0; row < 2; ++row) {
        const QRect band(0, grid.rowViewportPosition(row), grid.viewport()->width(), grid.rowHeight(row));
        const QRect drawn = QRect(grid.viewport()->mapTo(dock, band.topLeft()), band.size()) & shot.rect();
        int ink = 0;
        for (int y = drawn.top(); y <= drawn.bottom(); ++y)
            for (int x = drawn.left(); x <= drawn.right(); ++x) ink += qGray(shot.pixel(x, y)) < 128 ? 1 : 0;
        EXPECT_GT(ink, 20) << "row " << row << " shows no text";
    }
}

} // namespace
} // namespace kv::launcher::testing
