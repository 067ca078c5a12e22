// The grid under the mouse: a double click on a title reports the grid column, a right release
// selects the column under it, a press in a fixed data column moves the row only, and a Ctrl click
// (multi-select) bookmarks the row.

#include "uikit/tests/DBGridTestFixture.h"

#include <QHeaderView>

#include <gtest/gtest.h>

namespace kv::uikit::test {
namespace {

struct GridMouse : ::testing::Test {
    ProductsDataSet ds{4};
    std::unique_ptr<GridHarness> h;
    void SetUp() override
    {
        ds.Open();
        h = std::make_unique<GridHarness>(&ds.source);
    }
    QPoint cellCenter(int row, int column) { return h->grid.visualRect(h->grid.Model().index(row, column)).center(); }
    QPoint titleCenter(int column)
    {
        QHeaderView* titles = h->grid.horizontalHeader();
        return {titles->sectionViewportPosition(column) + titles->sectionSize(column) / 2, titles->height() / 2};
    }
};

TEST_F(GridMouse, ADoubleClickOnATitleReportsItsGridColumn)
{
    std::vector<int> columns;
    h->grid.OnDblClickTitle = [&](QObject*, int column) { columns.push_back(column); };
    QTest::mouseDClick(h->grid.horizontalHeader()->viewport(), Qt::LeftButton, Qt::NoModifier, titleCenter(2));
    h->grid.setOptions(h->grid.Options() & ~dgIndicator);
    QTest::mouseDClick(h->grid.horizontalHeader()->viewport(), Qt::LeftButton, Qt::NoModifier, titleCenter(2));
    EXPECT_EQ(columns, (std::vector<int>{3, 2}));   // the indicator is grid column 0 when shown
    // Not on a fixed data column.
    h->grid.setFixedCols(1);
    QTest::mouseDClick(h->grid.horizontalHeader()->viewport(), Qt::LeftButton, Qt::NoModifier, titleCenter(0));
    EXPECT_EQ(columns.size(), 2u);
}

TEST_F(GridMouse, ARightReleaseSelectsTheColumnUnderIt)
{
    QTest::mouseRelease(h->grid.viewport(), Qt::RightButton, Qt::NoModifier, cellCenter(0, 2));
    EXPECT_EQ(h->grid.SelectedIndex(), 2);
    EXPECT_EQ(ds.RecNo(), 1);
}

TEST_F(GridMouse, APressInAFixedColumnMovesTheRowOnly)
{
    h->grid.setFixedCols(1);
    h->grid.setSelectedIndex(2);
    QTest::mouseClick(h->grid.viewport(), Qt::LeftButton, Qt::NoModifier, cellCenter(2, 0));
    EXPECT_EQ(ds.RecNo(), 3);
    EXPECT_EQ(h->grid.SelectedIndex(), 2);
    // A press elsewhere moves both.
    QTest::mouseClick(h->grid.viewport(), Qt::LeftButton, Qt::NoModifier, cellCenter(1, 1));
    EXPECT_EQ(ds.RecNo(), 2);
    EXPECT_EQ(h->grid.SelectedIndex(), 1);
}

TEST_F(GridMouse, ACtrlClickBookmarksAndUnbookmarksARow)
{
    h->grid.setOptions(h->grid.Options() | dgMultiSelect);
    QTest::mouseClick(h->grid.viewport(), Qt::LeftButton, Qt::ControlModifier, cellCenter(1, 1));
    QTest::mouseClick(h->grid.viewport(), Qt::LeftButton, Qt::ControlModifier, cellCenter(3, 1));
    ASSERT_EQ(h->grid.SelectedRows().size(), 2u);
    QTest::mouseClick(h->grid.viewport(), Qt::LeftButton, Qt::ControlModifier, cellCenter(1, 1));
    ASSERT_EQ(h->grid.SelectedRows().size(), 1u);
    ds.GotoBookmark(h->grid.SelectedRows()[0]);
    EXPECT_EQ(ds.id.AsInteger(), 4);
    // Without multi-select a Ctrl click only moves.
    h->grid.setOptions(h->grid.Options() & ~dgMultiSelect);
    EXPECT_TRUE(h->grid.SelectedRows().empty());
    QTest::mouseClick(h->grid.viewport(), Qt::LeftButton, Qt::ControlModifier, cellCenter(0, 1));
    EXPECT_TRUE(h->grid.SelectedRows().empty());
}

} // namespace
} // namespace kv::uikit::test
