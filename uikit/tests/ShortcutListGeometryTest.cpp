#include "uikit/ShortcutListGeometry.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kv::uikit {
namespace {

// Small images put the caption on the image's line, 4 pixels to its right; large images put it
// 4 pixels below, centred in the client width. The hot frame is the image grown by 2, or with
// button items the whole row from half a spacing above to half a spacing below.
TEST(ShortcutListGeometry, ItemPartsForBothStyles)
{
    const ItemRects small = ItemGeometry(ssSmallImages, 2, 3, DefaultImageSize(ssSmallImages), 30, 13, 90);
    EXPECT_EQ(small.image, (BarRect{2, 3, 18, 19}));
    EXPECT_EQ(small.text, (BarRect{22, 3, 52, 16}));
    EXPECT_EQ(small.item, (BarRect{2, 3, 52, 19}));
    EXPECT_EQ(HighlightRect(small, false, 6, 90), (BarRect{0, 1, 20, 21}));
    EXPECT_EQ(HighlightRect(small, true, 6, 90), (BarRect{0, 0, 90, 22}));

    const int left = ItemImageLeft(ssLargeImages, 91, 32);
    EXPECT_EQ(left, 29);
    const ItemRects large = ItemGeometry(ssLargeImages, left, 6, DefaultImageSize(ssLargeImages), 41, 26, 91);
    EXPECT_EQ(large.image, (BarRect{29, 6, 61, 38}));
    EXPECT_EQ(large.text, (BarRect{25, 42, 66, 68}));
    EXPECT_EQ(large.item, (BarRect{25, 6, 66, 68}));
    EXPECT_EQ(HighlightRect(large, false, 12, 91), (BarRect{27, 4, 63, 40}));
    EXPECT_EQ(HighlightRect(large, true, 12, 91), (BarRect{0, 0, 91, 74}));
    // A caption wider than the image widens the item on both sides.
    const ItemRects wide = ItemGeometry(ssLargeImages, left, 6, DefaultImageSize(ssLargeImages), 80, 13, 91);
    EXPECT_EQ(wide.item, (BarRect{5, 6, 85, 55}));
    EXPECT_EQ(ItemImageLeft(ssSmallImages, 91, 32), 2);
}

TEST(ShortcutListGeometry, SpacingAndDefaultImagesFollowTheStyle)
{
    EXPECT_EQ(ItemSpacing(ssLargeImages), 12);
    EXPECT_EQ(ItemSpacing(ssSmallImages), 6);
    EXPECT_EQ(DefaultImageSize(ssLargeImages).width, 32);
    EXPECT_EQ(DefaultImageSize(ssSmallImages).height, 16);
}

// The list sits 5 pixels inside its sheet, or fills it when the bar draws items as buttons.
TEST(ShortcutListGeometry, ListPlaceInItsSheet)
{
    EXPECT_EQ(ListRectInSheet(80, 200, false), (BarRect{5, 5, 75, 195}));
    EXPECT_EQ(ListRectInSheet(81, 200, false), (BarRect{5, 5, 76, 195}));
    EXPECT_EQ(ListRectInSheet(80, 200, true), (BarRect{0, 0, 80, 200}));
}

std::vector<BarRect> column(std::initializer_list<int> tops, int height = 20)
{
    std::vector<BarRect> items;
    for (int top : tops) items.push_back({0, top, 60, top + height});
    return items;
}

// Three items 20 high with a spacing of 12 stand 32 apart from 6 down. A scroll moves by one
// item and the spacing; an item cut by the half-spacing line is aligned on it.
TEST(ShortcutListGeometry, ScrollingMovesByOneItemAndTheSpacing)
{
    struct Case { std::vector<BarRect> items; int top; int down; int up; int align; };
    const std::vector<Case> cases{
        {column({6, 38, 70}), 0, -32, 0, 0},         // at the top: nothing above
        {column({-26, 6, 38}), 1, -32, 32, 0},       // one item scrolled away
        {column({-4, 28, 60}), -1, 0, 32, 10},       // cut by the line: up from the last item
        {column({-58, -26, 6}), 2, -32, 32, 0},
        {{}, -1, 0, 0, 0},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(TopItemIndex(c.items, 12), c.top) << "case " << i;
        EXPECT_EQ(ScrollDownDelta(c.items, 12), c.down) << "case " << i;
        EXPECT_EQ(ScrollUpDelta(c.items, 12), c.up) << "case " << i;
        EXPECT_EQ(AlignTopDelta(c.items, 12), c.align) << "case " << i;
    }
}

TEST(ShortcutListGeometry, ScrollButtonsShowForItemsOutside)
{
    struct Case { std::vector<BarRect> items; int height; bool up; bool down; };
    for (const Case& c : std::vector<Case>{{column({6, 38}), 80, false, false},
                                           {column({6, 38}), 64, false, true},    // 58 reaches 64 - 6
                                           {column({6, 38}), 65, false, false},
                                           {column({-26, 6}), 80, true, false}}) {
        const ScrollButtonNeed need = ListScrollButtonsNeeded(c.items, 12, c.height);
        EXPECT_EQ(need.up, c.up) << "height " << c.height << " first top " << c.items[0].top;
        EXPECT_EQ(need.down, c.down) << "height " << c.height << " first top " << c.items[0].top;
    }
}

// Above an item's strip: insert before it; below the last item: append; on an item: nowhere.
TEST(ShortcutListGeometry, DropPositionByCursor)
{
    const std::vector<BarRect> items = column({6, 38});   // bottoms 26 and 58
    struct Case { int y; DropPosition expected; };
    for (const Case& c : std::vector<Case>{{0, {1, 0, {0, -6, 90, 6}}},
                                           {27, {1, 1, {0, 26, 90, 38}}},
                                           {37, {1, 1, {0, 26, 90, 38}}},
                                           {10, {}},
                                           {58, {2, -1, {0, 58, 90, 70}}},
                                           {199, {2, -1, {0, 58, 90, 70}}},
                                           {200, {}}}) {
        EXPECT_EQ(GetDropPosition(items, 5, c.y, 12, 90, 200), c.expected) << "y " << c.y;
    }
    EXPECT_EQ(GetDropPosition({}, 5, 100, 12, 90, 200), (DropPosition{2, -1, {0, -6, 90, 6}}));
}

// The marker: its middle line, eight strokes at each end above it, and below it unless it
// appends below items. Lines here leave out their end pixel.
TEST(ShortcutListGeometry, DropMarkerStrokes)
{
    const BarRect r{0, 26, 90, 38};   // middle 32
    const std::vector<MarkerLine> insert = DropMarkerLines(r, 1, true);
    ASSERT_EQ(insert.size(), 33u);
    auto has = [](const std::vector<MarkerLine>& lines, MarkerLine l) {
        return std::any_of(lines.begin(), lines.end(), [&](const MarkerLine& m) {
            return m.fromX == l.fromX && m.fromY == l.fromY && m.toX == l.toX && m.toY == l.toY;
        });
    };
    EXPECT_TRUE(has(insert, {0, 32, 90, 32}));
    EXPECT_TRUE(has(insert, {0, 28, 0, 32}));
    EXPECT_TRUE(has(insert, {90, 28, 90, 32}));
    EXPECT_TRUE(has(insert, {7, 31, 7, 32}));
    EXPECT_TRUE(has(insert, {0, 36, 0, 32}));
    EXPECT_TRUE(has(insert, {89, 36, 89, 32}));
    EXPECT_TRUE(has(insert, {82, 33, 82, 32}));

    EXPECT_EQ(DropMarkerLines(r, 2, true).size(), 17u);
    EXPECT_EQ(DropMarkerLines(r, 2, false).size(), 33u);
    EXPECT_TRUE(DropMarkerLines(r, 0, true).empty());
}

} // namespace
} // namespace kv::uikit
