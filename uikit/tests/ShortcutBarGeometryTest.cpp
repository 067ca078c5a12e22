#include "uikit/ShortcutBarGeometry.h"

#include <gtest/gtest.h>

namespace kv::uikit {
namespace {

TabLayout threeTabs(int gap, int bottom = 200, int minSheetHeight = 0, int active = 1)
{
    TabLayout layout;
    layout.count = 3;
    layout.active = active;
    layout.tabHeight = 18;
    layout.gap = gap;
    layout.minSheetHeight = minSheetHeight;
    layout.client = {0, 0, 84, bottom};
    return layout;
}

// Tabs up to the active one stack from the top, one tab-and-gap apart; the rest end at the bottom;
// the page lies between them (one pixel taller without flat tabs).
TEST(ShortcutBarGeometry, TabsStackAroundTheActivePage)
{
    struct Case { int gap; int tops[3]; BarRect page; };
    for (const Case& c : {Case{0, {0, 18, 182}, {0, 35, 84, 182}}, Case{1, {0, 19, 182}, {0, 37, 84, 182}}}) {
        const TabLayout layout = threeTabs(c.gap);
        for (int n = 0; n < 3; ++n) {
            EXPECT_EQ(GetTabRect(layout, n), (BarRect{0, c.tops[n], 84, c.tops[n] + 18})) << "gap " << c.gap << " tab " << n;
        }
        EXPECT_EQ(PageRect(layout), c.page) << "gap " << c.gap;
    }
}

// No active sheet means no tabs and no page; the checked form refuses indexes outside the tabs,
// the unchecked one (for the slide) goes on counting.
TEST(ShortcutBarGeometry, EmptyRectanglesWithoutActiveSheetOrOutsideTheTabs)
{
    EXPECT_TRUE(GetTabRect(threeTabs(0, 200, 0, -1), 0).isEmpty());
    EXPECT_TRUE(PageRect(threeTabs(0, 200, 0, -1)).isEmpty());
    EXPECT_TRUE(GetTabRect(threeTabs(0), 3).isEmpty());
    EXPECT_TRUE(GetTabRect(threeTabs(0), -1).isEmpty());
    EXPECT_EQ(GetTabRect(threeTabs(0), 3, false), (BarRect{0, 200, 84, 218}));
}

// A minimum page height larger than the space left pushes the lower tabs out of the client area;
// the down button is then needed, and scrolling by one step moves every tab up by 8.
TEST(ShortcutBarGeometry, MinimumPageHeightPushesTabsBelowTheBar)
{
    TabLayout layout = threeTabs(0, 100, 80, 0);
    EXPECT_EQ(GetTabRect(layout, 1), (BarRect{0, 98, 84, 116}));
    EXPECT_EQ(PageRect(layout), (BarRect{0, 17, 84, 97}));
    const ScrollButtonNeed need = ScrollButtonsNeeded(layout);
    EXPECT_FALSE(need.up);
    EXPECT_TRUE(need.down);

    layout.scroll -= kScrollStep;
    EXPECT_EQ(GetTabRect(layout, 1), (BarRect{0, 90, 84, 108}));
    EXPECT_TRUE(ScrollButtonsNeeded(layout).up);
}

TEST(ShortcutBarGeometry, TabAtPointFindsTheTabUnderThePoint)
{
    const TabLayout layout = threeTabs(1);
    struct Case { int y; int tab; };
    for (const Case& c : {Case{0, 0}, Case{17, 0}, Case{18, -1}, Case{19, 1}, Case{36, 1}, Case{37, -1},
                          Case{100, -1}, Case{182, 2}, Case{199, 2}, Case{200, -1}})
        EXPECT_EQ(TabAtPoint(layout, 10, c.y), c.tab) << "y " << c.y;
}

// Tabs of no height with flat tabs let the active page fill the whole client area.
TEST(ShortcutBarGeometry, TabsOfNoHeightLeaveTheWholeAreaToThePage)
{
    TabLayout layout;
    layout.count = 1;
    layout.active = 0;
    layout.client = {0, 0, 84, 300};
    EXPECT_EQ(PageRect(layout), (BarRect{0, -1, 84, 300}));
    EXPECT_EQ(TabAtPoint(layout, 10, 0), -1);
}

// Scrolling a tab into view moves in steps of 8 and keeps clear of a visible scroll button, except
// for the first and the last tab.
TEST(ShortcutBarGeometry, ScrollToShowTabStepsByEight)
{
    const TabLayout layout = threeTabs(0, 100, 80, 0);   // tab 2 at 116-134 in a bar 100 high
    EXPECT_EQ(ScrollToShowTab(layout, 2, {false, true}), -40);
    EXPECT_EQ(ScrollToShowTab(layout, 1, {false, true}), -32);   // 98-116 must end at 88
    EXPECT_EQ(ScrollToShowTab(layout, 1, {false, false}), -16);
    TabLayout scrolled = layout;
    scrolled.scroll = -40;
    EXPECT_EQ(ScrollToShowTab(scrolled, 0, {true, false}), 0);
    EXPECT_EQ(ScrollToShowTab(scrolled, 1, {true, false}), -40);
}

TEST(ShortcutBarGeometry, TabHeightFollowsTheFont)
{
    struct Case { int pixels, tabHeight; };
    for (const Case& c : {Case{11, 18}, Case{-11, 18}, Case{13, 22}, Case{0, 0}})
        EXPECT_EQ(TabHeightForFont(c.pixels), c.tabHeight) << c.pixels;
}

// The two system faces take system bevels; any other colour is scaled per channel, capped at 255.
TEST(ShortcutBarGeometry, BevelColoursOfTheTabFace)
{
    const SystemBevelColors system{0xEFEFEF, 0x9F9F9F, 0xFFFFFF};
    struct Case { Rgb colour; BevelColors bevel; };
    for (const Case& c : {
             Case{0x656565, {0x333333, 0x989898, 0x7E7E7E}},      // 101 -> 51 / 152 / 126
             Case{0xFF8000, {0x804000, 0xFFC000, 0xFFA000}},
             Case{0xEFEFEF, {0x9F9F9F, 0xFFFFFF, 0xFFFFFF}},
             Case{0x9F9F9F, {0x000000, 0xEFEFEF, 0xC7C7C7}},
         })
        EXPECT_EQ(CalcBevelColors(c.colour, system), c.bevel) << std::hex << c.colour;
}

// The slide starts with 1 pixel, then divides the needed speed by the reached one; it never divides
// by a zero time or distance and stops when nothing is left.
TEST(ShortcutBarGeometry, SlideStepsFollowTheSpeedRatio)
{
    struct Case { int remaining, remainingMs, moved, elapsedMs, step; };
    for (const Case& c : {Case{36, 125, 0, 0, 1}, Case{35, 120, 1, 0, 1}, Case{35, 120, 1, 5, 1},
                          Case{30, 60, 6, 60, 5}, Case{10, 100, 20, 10, 0}, Case{0, 60, 36, 65, 0},
                          Case{5, 0, 31, 125, 0}, Case{-3, 10, 39, 115, 0}})
        EXPECT_EQ(NextSlideStep(c.remaining, c.remainingMs, c.moved, c.elapsedMs), c.step)
            << c.remaining << "/" << c.remainingMs << " over " << c.moved << "/" << c.elapsedMs;
}

} // namespace
} // namespace kv::uikit
