/*
 * Pure pixel arithmetic for the shortcut list, worked out from the style, sizes and item
 * rectangles without any widget. ItemGeometry places an item's image and caption and takes their
 * union. HighlightRect and ListRectInSheet build on that result. ScrollDownDelta and ScrollUpDelta
 * find the top item through TopItemIndex, so they count an item as on top only when its top is
 * exactly half a spacing down. GetDropPosition turns a point into a landing place, and
 * DropMarkerLines turns that place's rectangle into strokes.
 */
#include "uikit/ShortcutListGeometry.h"

#include <algorithm>

namespace kv::uikit {

int ItemSpacing(TShortcutStyle style) noexcept
{
    return style == ssLargeImages ? 12 : 6;
}

ImageSize DefaultImageSize(TShortcutStyle style) noexcept
{
    return style == ssLargeImages ? ImageSize{32, 32} : ImageSize{16, 16};
}

int ItemImageLeft(TShortcutStyle style, int clientWidth, int imageWidth) noexcept
{
    // Integer halves: with large images, a 100-wide client and a 32-wide image, the image starts
    // at 50 - 16 = 34 and ends at 66.
    return style == ssSmallImages ? 2 : clientWidth / 2 - imageWidth / 2;
}

ItemRects ItemGeometry(TShortcutStyle style, int left, int top, ImageSize image, int textWidth, int textHeight,
                       int clientWidth) noexcept
{
    ItemRects r;
    r.image = {left, top, left + image.width, top + image.height};
    if (style == ssSmallImages) {
        const int textLeft = r.image.right + 4;
        r.text = {textLeft, top, textLeft + textWidth, top + textHeight};
    } else {
        // The caption is centred on the client, not the image: a 41-wide caption in a 100-wide
        // client starts at 50 - 20 = 30. A caption wider than the client gets a negative left.
        const int textLeft = clientWidth / 2 - textWidth / 2;
        const int textTop = r.image.bottom + 4;
        r.text = {textLeft, textTop, textLeft + textWidth, textTop + textHeight};
    }
    // A large-image caption can be wider than its image, so the item's box widens to the caption.
    r.item = {std::min(r.image.left, r.text.left), std::min(r.image.top, r.text.top),
              std::max(r.image.right, r.text.right), std::max(r.image.bottom, r.text.bottom)};
    return r;
}

BarRect HighlightRect(const ItemRects& item, bool buttonItems, int spacing, int clientWidth) noexcept
{
    // With spacing 12 the frame reaches 6 above and 6 below. Because bottoms are exclusive, the
    // frames of neighbouring button items meet in the middle of the gap without overlapping.
    if (buttonItems) return {0, item.item.top - spacing / 2, clientWidth, item.item.bottom + spacing / 2};
    return {item.image.left - 2, item.image.top - 2, item.image.right + 2, item.image.bottom + 2};
}

BarRect ListRectInSheet(int sheetWidth, int sheetHeight, bool buttonItems) noexcept
{
    const int inset = buttonItems ? 0 : 5;
    const int width = sheetWidth - 2 * inset;
    const int height = sheetHeight - 2 * inset;
    // This always comes back to the inset: a 100-wide sheet with inset 5 gives width 90 and left
    // 50 - 45 = 5.
    const int left = sheetWidth / 2 - width / 2;
    return {left, inset, left + width, inset + height};
}

int TopItemIndex(const std::vector<BarRect>& items, int spacing) noexcept
{
    // The match must be exact, so after a part-item scroll no item qualifies and the answer is -1.
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].top == spacing / 2) return static_cast<int>(i);
    return -1;
}

int AlignTopDelta(const std::vector<BarRect>& items, int spacing) noexcept
{
    const int line = spacing / 2;
    // Example with spacing 12 (line at 6): an item from -10 to 30 straddles the line, so the
    // answer is 16, which brings its top down to 6.
    for (const BarRect& r : items)
        if (r.top < line && r.bottom > line) return line - r.top;
    return 0;
}

int ScrollDownDelta(const std::vector<BarRect>& items, int spacing) noexcept
{
    const int top = TopItemIndex(items, spacing);
    if (top < 0) return 0;
    const BarRect& r = items[static_cast<std::size_t>(top)];
    // Example: a top item from 6 to 46 with spacing 12 gives -(40 + 12) = -52, which lifts the
    // next item, at 58, to 6.
    return -(r.bottom - r.top + spacing);
}

int ScrollUpDelta(const std::vector<BarRect>& items, int spacing) noexcept
{
    int top = TopItemIndex(items, spacing);
    // An empty list leaves -1 here, and a single item leaves 0, so the test below answers 0 for
    // both.
    if (top < 0) top = static_cast<int>(items.size()) - 1;
    if (top <= 0) return 0;
    const BarRect& previous = items[static_cast<std::size_t>(top - 1)];
    return previous.bottom - previous.top + spacing;
}

ScrollButtonNeed ListScrollButtonsNeeded(const std::vector<BarRect>& items, int spacing, int clientHeight) noexcept
{
    ScrollButtonNeed need;
    for (const BarRect& r : items) {
        if (r.top < spacing / 2) need.up = true;
        if (r.bottom >= clientHeight - spacing / 2) need.down = true;
    }
    return need;
}

DropPosition GetDropPosition(const std::vector<BarRect>& items, int x, int y, int spacing, int clientWidth,
                             int clientHeight) noexcept
{
    // An empty list always appends, wherever the point is. The marker strip is centred on y = 0,
    // for example -6 to 6 with spacing 12.
    if (items.empty()) return {2, -1, {0, spacing / 2 - spacing, clientWidth, spacing / 2}};
    const BarRect& last = items.back();
    // Anything below the last item appends, with the marker in the spacing-high band under it.
    if (BarRect{0, last.bottom, clientWidth, clientHeight}.contains(x, y))
        return {2, -1, {0, last.bottom, clientWidth, last.bottom + spacing}};
    for (std::size_t i = 0; i < items.size(); ++i) {
        // Only the gap above each item counts. A point over an item itself matches no strip and
        // falls through to kind 0.
        const BarRect strip{0, items[i].top - spacing, clientWidth, items[i].top};
        if (strip.contains(x, y)) return {1, static_cast<int>(i), strip};
    }
    return {};
}

std::vector<MarkerLine> DropMarkerLines(const BarRect& rect, int kind, bool hasItems)
{
    std::vector<MarkerLine> lines;
    if (kind == 0) return lines;
    const int m = (rect.top + rect.bottom) / 2;
    lines.push_back({rect.left, m, rect.right, m});
    // The lower strokes are left out only when appending beneath existing items.
    const bool below = !(kind == 2 && hasItems);
    for (int i = 0; i <= 7; ++i) {
        // The stroke reach shrinks from 4 to 1 in steps of two columns (4, 4, 3, 3, 2, 2, 1, 1),
        // which draws an arrowhead at each end of the line.
        const int a = 4 - i / 2;
        lines.push_back({rect.left + i, m - a, rect.left + i, m});
        lines.push_back({rect.right - i, m - a, rect.right - i, m});
        if (!below) continue;
        lines.push_back({rect.left + i, m + a, rect.left + i, m});
        lines.push_back({rect.right - i - 1, m + a, rect.right - i - 1, m});
    }
    return lines;
}

} // namespace kv::uikit
