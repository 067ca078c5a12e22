#pragma once
// The arithmetic of the shortcut list, kept apart from the widget so that every pixel rule can be
// checked without a window: the spacing, where an item's image, caption and highlight lie, where the
// list sits in its sheet, how far a scroll moves, where a dragged item would land and the strokes of
// the drop marker. Rectangles are BarRect: right and bottom outside, as the window system keeps them.

#include "uikit/ShortcutBarGeometry.h"

#include <vector>

namespace kv::uikit {

enum TShortcutStyle { ssLargeImages, ssSmallImages };

// The vertical gap between items: 12 with large images, 6 with small ones.
int ItemSpacing(TShortcutStyle style) noexcept;

struct ImageSize {
    int width = 0;
    int height = 0;
};
// The image size of a list without an image list for its style: 32 x 32 large, 16 x 16 small.
ImageSize DefaultImageSize(TShortcutStyle style) noexcept;

// The x of an item's image: 2 with small images, centred in the client width with large ones.
int ItemImageLeft(TShortcutStyle style, int clientWidth, int imageWidth) noexcept;

// Where an item's parts lie, from its image's place, the image size and its measured caption.
// Small images: the caption on one line 4 pixels right of the image, level with its top. Large
// images: the caption 4 pixels below the image, centred in the client width.
struct ItemRects {
    BarRect image;
    BarRect text;
    BarRect item;   // the union of the two
};
ItemRects ItemGeometry(TShortcutStyle style, int left, int top, ImageSize image, int textWidth, int textHeight,
                       int clientWidth) noexcept;

// What is framed when the item is hot: with button items the whole width of the list from half a
// spacing above the item to half a spacing below it; otherwise the image grown by 2 on every side.
BarRect HighlightRect(const ItemRects& item, bool buttonItems, int spacing, int clientWidth) noexcept;

// The list's place in its sheet's client area: inset by 5 on every side, or filling it with button items.
BarRect ListRectInSheet(int sheetWidth, int sheetHeight, bool buttonItems) noexcept;

// Scrolling works on the items' rectangles in order. The top item is the first one whose top is
// exactly half a spacing below the client top; -1 when none is.
int TopItemIndex(const std::vector<BarRect>& items, int spacing) noexcept;
// The scroll that makes the item cut by the half-spacing line start on it; 0 when none is cut.
int AlignTopDelta(const std::vector<BarRect>& items, int spacing) noexcept;
// One item down: minus the top item's height and the spacing; 0 without a top item.
int ScrollDownDelta(const std::vector<BarRect>& items, int spacing) noexcept;
// One item up: the height of the item before the top one (the last one when none is on top) and the
// spacing; 0 when that item is the first.
int ScrollUpDelta(const std::vector<BarRect>& items, int spacing) noexcept;
// The up button shows when an item starts above half a spacing, the down button when one ends at or
// below the client height less half a spacing.
ScrollButtonNeed ListScrollButtonsNeeded(const std::vector<BarRect>& items, int spacing, int clientHeight) noexcept;

// Where a dragged item would land. Kind 1 inserts before `item`; kind 2 appends; kind 0 refuses.
struct DropPosition {
    int kind = 0;
    int item = -1;
    BarRect rect;
    bool operator==(const DropPosition&) const = default;
};
DropPosition GetDropPosition(const std::vector<BarRect>& items, int x, int y, int spacing, int clientWidth,
                             int clientHeight) noexcept;

// The drop marker as lines from `from` to `to`, each drawn without its end pixel: a line across the
// marker's middle and eight short strokes at each end above it and, unless it appends below items
// (kind 2 with items), below it.
struct MarkerLine {
    int fromX, fromY, toX, toY;
};
std::vector<MarkerLine> DropMarkerLines(const BarRect& rect, int kind, bool hasItems);

// One step of the 40 ms scroll follows the slide's rule (NextSlideStep).
inline constexpr int kScrollAnimationMs = 40;
// Moves that stay within this many pixels of the press point do not start a drag.
inline constexpr int kDragThreshold = 4;

} // namespace kv::uikit
