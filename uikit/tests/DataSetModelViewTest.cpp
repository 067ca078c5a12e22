// A table view over a large dataset reads only the rows it paints.

#include "uikit/grid/DataSetModel.h"
#include "uikit/tests/DataSetModelFixture.h"

#include <QApplication>
#include <QHeaderView>
#include <QTableView>

#include <gtest/gtest.h>

namespace kv::uikit::test {
namespace {

constexpr int kRows = 10000;

struct PaintedView {
    ProductsDataSet ds{kRows};
    DataSetModel model{&ds.source};
    QTableView view;

    PaintedView()
    {
        ds.Open();
        view.setModel(&model);
        view.resize(400, 300);
        view.show();
    }
    // The rows the viewport shows now, by ID.
    std::pair<int, int> visibleIds() const
    {
        const int top = view.rowAt(0);
        const int bottom = view.rowAt(view.viewport()->height() - 1);
        return {top + 1, (bottom < 0 ? model.rowCount() - 1 : bottom) + 1};
    }
    // Counts what the next paints read: the ones that come on their own and one forced.
    void countFromHere()
    {
        ds.namesRead.clear();
        ds.calculations = 0;
    }
    void paint()
    {
        QApplication::processEvents();
        view.viewport()->grab();
    }
};

TEST(DataSetModelView, ReadsOnlyThePaintedRows)
{
    PaintedView v;
    v.countFromHere();
    v.paint();
    auto [first, last] = v.visibleIds();
    ASSERT_GT(last - first, 3);
    ASSERT_FALSE(v.ds.namesRead.empty());
    EXPECT_EQ(*v.ds.namesRead.begin(), first);
    EXPECT_EQ(*v.ds.namesRead.rbegin(), last);
    EXPECT_EQ(int(v.ds.namesRead.size()), last - first + 1);
    EXPECT_LE(v.ds.calculations, last - first + 1);   // the current record was calculated on open

    // Painting again reads the texts again, but each row is calculated once.
    v.countFromHere();
    v.paint();
    EXPECT_EQ(v.ds.calculations, 0);

    v.countFromHere();
    v.view.scrollToBottom();
    v.paint();
    std::tie(first, last) = v.visibleIds();
    EXPECT_EQ(last, kRows);
    EXPECT_EQ(*v.ds.namesRead.begin(), first);
    EXPECT_EQ(int(v.ds.namesRead.size()), last - first + 1);
    EXPECT_EQ(v.ds.calculations, last - first + 1);
    EXPECT_EQ(v.ds.RecNo(), 1);   // scrolling the view does not move the dataset
}

} // namespace
} // namespace kv::uikit::test
