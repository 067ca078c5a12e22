// The data grid on a real display: the titles, the sort marker beside "Nombre", the fixed column's
// raised title, the memo column's title in the unsorted colour, the indicator's arrow.

#include "uikit/gallery/Galleries.h"
#include "uikit/grid/GridHeaders.h"
#include "uikit/grid/TDBGridBr.h"
#include "uikit/tests/xvfb/Shots.h"

#include <QHeaderView>

#include <gtest/gtest.h>

#include <memory>

namespace kv::uikit {
namespace {

using test::rgbText;

TEST(GridGallery, TitlesShowTheSortMarkerAndTheUnsortedColour)
{
    const std::unique_ptr<QWidget> gallery(gallery::buildGridGallery());
    const QImage window = test::shoot(*gallery);
    test::keepShot(window, "grid");
    auto* grid = gallery->findChild<TDBGridBr*>("grid");
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->ColumnCount(), 4);
    QHeaderView* titles = grid->horizontalHeader();
    const QImage header = test::shootChild(*titles);

    // The marker, ascending: grey up the left side from the bottom corner (each line without its
    // end pixel), then white from the apex down the right side and back along the bottom.
    const QRect cell(titles->sectionViewportPosition(1), 0, titles->sectionSize(1), titles->height());
    const int caption = titles->fontMetrics().horizontalAdvance(QStringLiteral("Nombre"));
    const auto strokes = SortMarkerStrokes(cell, caption, false);
    const QPoint corner = strokes[0].from;   // (x, b)
    const QPoint apex = strokes[0].to;       // (x + 4, t)
    EXPECT_EQ(rgbText(header.pixel(corner)), "128,128,128");
    EXPECT_EQ(rgbText(header.pixel(apex)), "255,255,255");
    EXPECT_EQ(rgbText(header.pixel(corner.x() + 4, corner.y())), "255,255,255");
    EXPECT_EQ(corner.x(), cell.left() + caption + 6);
    EXPECT_EQ(apex.y(), 5);
    EXPECT_EQ(corner.y(), titles->height() - 7);

    // The memo column cannot be sorted: its title is the unsorted colour (the button face).
    const int memoX = titles->sectionViewportPosition(3) + titles->sectionSize(3) - 6;
    EXPECT_EQ(rgbText(header.pixel(memoX, titles->height() / 2)), rgbText(grid->UnOrderTitleColor().rgb()));
}

} // namespace
} // namespace kv::uikit
