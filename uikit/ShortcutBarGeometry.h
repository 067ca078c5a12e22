#pragma once
// The arithmetic of the shortcut bar, kept apart from the widgets so that every pixel rule can be
// checked without a window: where each tab and the active page lie, when the scroll buttons show,
// how far a tab must scroll to be seen, the bevel colours of a tab and the steps of the slide.

#include <cstdint>

namespace kv::uikit {

// A rectangle as the window system keeps it: right and bottom are outside the rectangle.
struct BarRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool isEmpty() const noexcept { return right <= left || bottom <= top; }
    bool contains(int x, int y) const noexcept { return x >= left && x < right && y >= top && y < bottom; }
    bool operator==(const BarRect&) const = default;
};

// What the tab geometry depends on. `active` is the visible index of the active sheet, -1 for
// none; `gap` is 0 with flat tabs and 1 without.
struct TabLayout {
    int count = 0;
    int active = -1;
    int tabHeight = 0;
    int gap = 0;
    int scroll = 0;
    int minSheetHeight = 0;
    BarRect client;
};

// The tab with visible index n. Tabs up to the active one stack from the top, the rest end at the
// bottom unless the minimum page height pushes them down. Empty without an active sheet; the checked
// form (painting, hit tests) is also empty outside 0 .. count-1, the slide uses the unchecked one.
BarRect GetTabRect(const TabLayout& layout, int n, bool checked = true);

// The visible index of the tab under (x, y), -1 for none.
int TabAtPoint(const TabLayout& layout, int x, int y);

// The active sheet's page: between its tab and the bottom group, at least the minimum height, one
// pixel taller without flat tabs. Empty without an active sheet.
BarRect PageRect(const TabLayout& layout);

// The scroll buttons show when a tab starts above the client area or ends below it.
struct ScrollButtonNeed {
    bool up = false;
    bool down = false;
};
ScrollButtonNeed ScrollButtonsNeeded(const TabLayout& layout);

// Scroll offsets move in steps of this many pixels; scroll buttons are this high.
inline constexpr int kScrollStep = 8;
inline constexpr int kScrollButtonHeight = 12;

// The scroll offset that brings tab n into view: it drops by 8 while the tab ends below the bottom
// limit, then grows by 8 while it starts above the top limit. A limit is narrowed by a visible scroll
// button unless the tab is the first (top) or last (bottom) one.
int ScrollToShowTab(TabLayout layout, int n, ScrollButtonNeed visibleButtons,
                    int buttonHeight = kScrollButtonHeight);

// The tab height that follows a font of the given pixel height (negative heights count as their size).
int TabHeightForFont(int fontPixelHeight) noexcept;

// Colours as 0xRRGGBB.
using Rgb = std::uint32_t;

// The system colours a bevel falls back on for the two system faces.
struct SystemBevelColors {
    Rgb btnFace = 0;
    Rgb btnShadow = 0;
    Rgb btnHighlight = 0;
};

struct BevelColors {
    Rgb shadow = 0;
    Rgb highlight = 0;
    Rgb light = 0;
    bool operator==(const BevelColors&) const = default;
};

// The button face and the button shadow take their bevels from the system; any other colour is
// scaled per channel (shadow 50 %, highlight 150 %, capped at 255). The light line is always 125 %.
BevelColors CalcBevelColors(Rgb colour, const SystemBevelColors& system);

// The next step of a slide: the speed still needed (remaining distance over remaining time) over the
// speed reached so far (distance moved over time elapsed), truncated toward zero. Nothing moved yet,
// or no time elapsed, gives the first step of 1 pixel; nothing left to move or no time left gives 0.
int NextSlideStep(int remainingDistance, int remainingMs, int movedDistance, int elapsedMs) noexcept;

// How long a slide lasts at most.
inline constexpr int kSlideMs = 125;

} // namespace kv::uikit
