// A master grid and a detail grid over client datasets with chapters: browsing the master shows
// each order's lines; the detail grid edits, appends and deletes lines in the chapter of its row.

#include "uikit/tests/DBGridTestFixture.h"

#include "platform/dataset/TCustomClientDatasetBR.h"

#include <gtest/gtest.h>

namespace kv::uikit::test {
namespace {

constexpr int kUpdatable = adFldUpdatable | adFldIsNullable;

RecordsetRef lines(std::vector<std::string> items)
{
    auto rs = Recordset::Create();
    rs->Fields().Append("ITEM", adVarWChar, 20, kUpdatable);
    rs->Open();
    for (auto& item : items) rs->LoadRow({Variant(item)});
    if (!items.empty()) rs->MoveFirst();
    return rs;
}

RecordsetRef orders(std::vector<std::vector<std::string>> lineItems)
{
    auto rs = Recordset::Create();
    rs->Fields().Append("ID", adInteger, 0, kUpdatable);
    rs->Fields().Append("LINES", adChapter, 0, adFldIsChapter);
    rs->Open();
    int id = 1;
    for (auto& items : lineItems) rs->LoadRow({Variant(id++), Variant(lines(std::move(items)))});
    rs->MoveFirst();
    return rs;
}

struct MasterDetailGrids : ::testing::Test {
    TCustomClientDatasetBR master;
    TCustomClientDatasetBR detail;
    TDataSource masterSource{&master};
    TDataSource detailSource{&detail};
    std::unique_ptr<GridHarness> masterGrid;
    std::unique_ptr<GridHarness> detailGrid;

    void SetUp() override
    {
        master.setRecordset(orders({{"tornillo", "tuerca"}, {"clavo"}, {}}));
        master.Open();
        detail.setDataSetField(&master.FieldByName("LINES"));
        masterGrid = std::make_unique<GridHarness>(&masterSource);
        detailGrid = std::make_unique<GridHarness>(&detailSource);
    }
    std::vector<std::string> shownLines()
    {
        std::vector<std::string> out;
        for (int row = 0; row < detailGrid->grid.Model().rowCount(); ++row)
            out.push_back(detailGrid->cell(row, 0).toStdString());
        return out;
    }
    void focus(GridHarness& h)
    {
        QApplication::setActiveWindow(&h.grid);
        h.grid.setFocus();
        QApplication::processEvents();
    }
};

TEST_F(MasterDetailGrids, BrowsingTheMasterShowsEachOrdersLines)
{
    EXPECT_EQ(shownLines(), (std::vector<std::string>{"tornillo", "tuerca"}));
    focus(*masterGrid);
    masterGrid->key(Qt::Key_Down);
    EXPECT_EQ(master.FieldByName("ID").AsInteger(), 2);
    EXPECT_EQ(shownLines(), std::vector<std::string>{"clavo"});
    masterGrid->key(Qt::Key_Down);
    EXPECT_TRUE(shownLines().empty());
    masterGrid->key(Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(shownLines(), (std::vector<std::string>{"tornillo", "tuerca"}));
}

TEST_F(MasterDetailGrids, TheDetailGridEditsAppendsAndDeletesLines)
{
    focus(*detailGrid);
    // Edit the second line.
    detailGrid->key(Qt::Key_Down);
    detailGrid->type("arandela");
    detailGrid->key(Qt::Key_Return);
    EXPECT_EQ(shownLines(), (std::vector<std::string>{"tornillo", "arandela"}));
    // Down on the last line appends one.
    detailGrid->key(Qt::Key_Down);
    ASSERT_EQ(detail.State(), dsInsert);
    detailGrid->type("perno");
    detailGrid->key(Qt::Key_Return);
    EXPECT_EQ(detail.State(), dsBrowse);
    EXPECT_EQ(shownLines(), (std::vector<std::string>{"tornillo", "arandela", "perno"}));
    // Delete the first line.
    detailGrid->key(Qt::Key_Up, Qt::ControlModifier);
    detailGrid->key(Qt::Key_Delete);
    EXPECT_EQ(shownLines(), (std::vector<std::string>{"arandela", "perno"}));
    EXPECT_TRUE(detailGrid->failures.empty());
    // The chapter kept the changes: away to another order and back.
    master.Next();
    EXPECT_EQ(shownLines(), std::vector<std::string>{"clavo"});
    master.First();
    EXPECT_EQ(shownLines(), (std::vector<std::string>{"arandela", "perno"}));
}

// F7 on a nested dataset cell floats a grid of that order's lines; asking again brings up the same
// grid, and the popup grid shares the master grid's permissions.
TEST_F(MasterDetailGrids, ANestedDatasetCellShowsItsLinesInAPopupGrid)
{
    focus(*masterGrid);
    TDBGridBr& grid = masterGrid->grid;
    grid.setCanInsert(false);
    grid.setSelectedIndex(1);
    ASSERT_EQ(grid.SelectedField()->DataType(), ftDataSet);
    masterGrid->key(Qt::Key_F7);
    auto nested = grid.findChildren<TDBGridBr*>();
    ASSERT_EQ(nested.size(), 1u);
    TDBGridBr& popup = *nested[0];
    EXPECT_TRUE(popup.window()->isVisible());
    EXPECT_EQ(popup.window()->width(), grid.width());
    ASSERT_EQ(popup.Model().rowCount(), 2);
    EXPECT_EQ(popup.Model().index(1, 0).data().toString(), "tuerca");
    EXPECT_FALSE(popup.CanInsert());
    EXPECT_EQ(popup.window()->windowTitle(), "LINES");

    popup.window()->hide();
    focus(*masterGrid);
    EXPECT_EQ(grid.ShowNestedGrid(*grid.SelectedField()), &popup);
    EXPECT_EQ(grid.findChildren<TDBGridBr*>().size(), 1u);
    // The popup follows the master's row.
    master.Next();
    ASSERT_EQ(popup.Model().rowCount(), 1);
    EXPECT_EQ(popup.Model().index(0, 0).data().toString(), "clavo");
}

// Two nested columns, two popup grids: settings changed on the master reach both when either is
// shown again, and each popup window keeps its own column's title.
TEST(NestedGrids, EveryPopupGridTakesTheMastersSettings)
{
    auto rs = Recordset::Create();
    rs->Fields().Append("ID", adInteger, 0, kUpdatable);
    rs->Fields().Append("LINES", adChapter, 0, adFldIsChapter);
    rs->Fields().Append("PAYMENTS", adChapter, 0, adFldIsChapter);
    rs->Open();
    rs->LoadRow({Variant(1), Variant(lines({"tornillo"})), Variant(lines({"contado"}))});
    rs->MoveFirst();
    TCustomClientDatasetBR master;
    master.setRecordset(rs);
    master.Open();
    TDataSource source{&master};
    GridHarness h(&source);
    TDBGridBr& grid = h.grid;
    TDBGridBr* linesGrid = grid.ShowNestedGrid(master.FieldByName("LINES"));
    ASSERT_NE(linesGrid, nullptr);
    linesGrid->window()->hide();

    grid.setCanInsert(false);
    grid.setCanDelete(false);
    grid.setReadOnly(true);
    grid.setReadOnlyPickList(true);
    grid.setOptions(grid.Options() & ~dgIndicator);
    grid.setUnOrderTitleColor(Qt::yellow);
    TDBGridBr* paymentsGrid = grid.ShowNestedGrid(master.FieldByName("PAYMENTS"));
    ASSERT_NE(paymentsGrid, nullptr);
    ASSERT_NE(paymentsGrid, linesGrid);
    for (TDBGridBr* popup : {linesGrid, paymentsGrid}) {
        const std::string name = popup->window()->windowTitle().toStdString();
        EXPECT_FALSE(popup->CanInsert()) << name;
        EXPECT_FALSE(popup->CanDelete()) << name;
        EXPECT_TRUE(popup->ReadOnly()) << name;
        EXPECT_TRUE(popup->ReadOnlyPickList()) << name;
        EXPECT_EQ(popup->Options(), grid.Options()) << name;
        EXPECT_EQ(popup->UnOrderTitleColor(), QColor(Qt::yellow)) << name;
    }
    EXPECT_EQ(linesGrid->window()->windowTitle(), "LINES");
    EXPECT_EQ(paymentsGrid->window()->windowTitle(), "PAYMENTS");
    EXPECT_FALSE(linesGrid->window()->isVisible());   // sharing does not bring a hidden popup up

    // Showing one popup again passes later changes on to the other too.
    grid.setCanDelete(true);
    EXPECT_EQ(grid.ShowNestedGrid(master.FieldByName("LINES")), linesGrid);
    EXPECT_TRUE(paymentsGrid->CanDelete());
}

} // namespace
} // namespace kv::uikit::test
