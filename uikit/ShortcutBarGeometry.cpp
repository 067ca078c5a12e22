/*
 * Pure functions over a TabLayout that place the bar's tabs and page in client coordinates, with
 * right and bottom exclusive. GetTabRect holds the placement rule; TabAtPoint, ScrollButtonsNeeded
 * and ScrollToShowTab call it for each tab, and PageRect applies the same rule to the gap left for
 * the active page. The scroll offset shifts everything vertically. The rest turns a colour into
 * bevel colours and computes the slide steps.
 */
#include "uikit/ShortcutBarGeometry.h"

#include "uikit/UiKit.h"

#include <algorithm>
#include <cstdlib>

namespace kv::uikit {

// Tab height 20, gap 1 (pitch 21), client 0..200, four tabs, active 1: tab 0 is 0..20, tab 1 is
// 21..41, tab 2 jumps to 200 - 42 + 1 = 159 (159..179) and tab 3 follows at 180..200.
BarRect GetTabRect(const TabLayout& layout, int n, bool checked)
{
    if (layout.active < 0) return {};
    if (checked && (n < 0 || n >= layout.count)) return {};
    const int pitch = layout.tabHeight + layout.gap;
    int y = layout.client.top + layout.scroll;
    for (int i = 0; i < n; ++i) {
        y += pitch;
        if (i != layout.active) continue;
        // The tabs after the active sheet jump to the bottom group, unless the page would get
        // shorter than its minimum.
        const int bottomGroup = layout.client.bottom - pitch * (layout.count - layout.active - 1) + layout.gap;
        // With a minimum of 150 in that example, 159 - 42 = 117 is too short, so tab 2 starts at
        // 42 + 150 = 192, partly below the client.
        if (bottomGroup - y < layout.minSheetHeight)
            y += layout.minSheetHeight;
        else
            y = bottomGroup;
    }
    return {layout.client.left, y, layout.client.right, y + layout.tabHeight};
}

int TabAtPoint(const TabLayout& layout, int x, int y)
{
    // The first tab containing the point wins.
    for (int n = 0; n < layout.count; ++n)
        if (GetTabRect(layout, n).contains(x, y)) return n;
    return -1;
}

BarRect PageRect(const TabLayout& layout)
{
    if (layout.active < 0) return {};
    const int pitch = layout.tabHeight + layout.gap;
    // In the example, top = 42 - 1 = 41, right after tab 1; with flat tabs the pitch is 20, top is
    // 39 and overlaps tab 1's last row.
    const int top = layout.client.top + pitch * (layout.active + 1) - 1 + layout.scroll;
    int bottom = layout.client.bottom - pitch * (layout.count - layout.active - 1);
    if (bottom - top < layout.minSheetHeight) bottom = top + layout.minSheetHeight;
    // In the example, bottom = 200 - 42 = 158, then 159, where tab 2 starts.
    if (layout.gap != 0) bottom += 1;
    return {layout.client.left, top, layout.client.right, bottom};
}

ScrollButtonNeed ScrollButtonsNeeded(const TabLayout& layout)
{
    ScrollButtonNeed need;
    const int clientHeight = layout.client.bottom - layout.client.top;
    for (int n = 0; n < layout.count; ++n) {
        const BarRect tab = GetTabRect(layout, n);
        // The bar builds the client at top 0, so 0 and the client height are its edges.
        need.up = need.up || tab.top < 0;
        need.down = need.down || tab.bottom > clientHeight;
    }
    return need;
}

int ScrollToShowTab(TabLayout layout, int n, ScrollButtonNeed visibleButtons, int buttonHeight)
{
    // The layout is a copy; only its local scroll changes, and invalid input returns the current
    // offset.
    if (n < 0 || n >= layout.count || layout.active < 0) return layout.scroll;
    const int topLimit = visibleButtons.up && n != 0 ? buttonHeight : 0;
    const int bottomLimit = (layout.client.bottom - layout.client.top)
                            - (visibleButtons.down && n != layout.count - 1 ? buttonHeight : 0);
    // Both loops end: each step moves the tab by 8 pixels toward its limit.
    while (GetTabRect(layout, n).bottom > bottomLimit) layout.scroll -= kScrollStep;
    while (GetTabRect(layout, n).top < topLimit) layout.scroll += kScrollStep;
    return layout.scroll;
}

int TabHeightForFont(int fontPixelHeight) noexcept
{
    // A font of -12 or 12 pixels gives MulDiv(12, 166, 100).
    return MulDiv(std::abs(fontPixelHeight), 166, 100);
}

namespace {

Rgb scaled(Rgb colour, int percent)
{
    Rgb result = 0;
    for (int shift : {16, 8, 0}) {
        const int channel = static_cast<int>((colour >> shift) & 0xFF);
        // 0x808080 at 50 % gives 0x404040 and at 150 % gives 0xC0C0C0; 200 % of 0xFF would give
        // 510 and is capped at 255.
        result |= static_cast<Rgb>(std::min(MulDiv(channel, percent, 100), 255)) << shift;
    }
    return result;
}

} // namespace

BevelColors CalcBevelColors(Rgb colour, const SystemBevelColors& system)
{
    BevelColors bevel;
    // The face is tested first, so a face equal to the shadow takes the system face bevel.
    if (colour == system.btnFace) {
        bevel.shadow = system.btnShadow;
        bevel.highlight = system.btnHighlight;
    } else if (colour == system.btnShadow) {
        bevel.shadow = 0x000000;
        bevel.highlight = system.btnFace;
    } else {
        bevel.shadow = scaled(colour, 50);
        bevel.highlight = scaled(colour, 150);
    }
    bevel.light = scaled(colour, 125);
    return bevel;
}

int NextSlideStep(int remainingDistance, int remainingMs, int movedDistance, int elapsedMs) noexcept
{
    // A step of 0 lets slideTabs end on distance or time.
    if (remainingDistance <= 0 || remainingMs <= 0) return 0;
    if (movedDistance <= 0 || elapsedMs <= 0) return 1;
    // (remaining / remainingMs) / (moved / elapsed), in integers so nothing is lost before the
    // final truncation.
    const std::int64_t needed = std::int64_t{remainingDistance} * elapsedMs;
    const std::int64_t reached = std::int64_t{remainingMs} * movedDistance;
    return static_cast<int>(needed / reached);
}

} // namespace kv::uikit
