/*
 * Turns the four command-line numbers into the control's rectangle, then places a keyboard of a
 * given size against that rectangle (or, with none, at the bottom centre) and clamps it into the
 * screen.
 */
#include "outside/keyboard/KeyboardPlacement.h"

#include <algorithm>

namespace kv::keyboard {

std::optional<QRect> ControlRectFromArguments(const QStringList& arguments)
{
    if (arguments.size() != 4)
        return std::nullopt;
    int values[4] {};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = arguments[i].toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    const int top = values[0], height = values[1], right = values[2], width = values[3];
    if (height < 0 || width < 0)
        return std::nullopt;
    // The right edge is one past the control: "200 21 421 121" gives left 421 - 121 = 300 and top
    // 200, so the rectangle covers x 300 to 420.
    return QRect(right - width, top, width, height);
}

QRect KeyboardGeometry(const std::optional<QRect>& control, QSize keyboard, QRect screen)
{
    QRect placed(QPoint(), keyboard);
    if (!control) {
        placed.moveBottom(screen.bottom());
        placed.moveLeft(screen.left() + (screen.width() - keyboard.width()) / 2);
        return placed;
    }
    placed.moveTopLeft(QPoint(control->left(), control->top() + control->height()));
    // When there is no room below, the bottom edge moves to one pixel above the control. For a
    // 600x250 keyboard under (300,900,121,21) on a 1024-high screen, the bottom would be 1170, so
    // the top becomes 899 - 249 = 650.
    if (placed.bottom() > screen.bottom())
        placed.moveBottom(control->top() - 1);
    // std::max keeps the upper bound at least screen.left(), since std::clamp needs lo <= hi. A
    // keyboard wider than the screen then starts at its left edge.
    placed.moveLeft(std::clamp(placed.left(), screen.left(), std::max(screen.left(), screen.right() + 1 - keyboard.width())));
    placed.moveTop(std::clamp(placed.top(), screen.top(), std::max(screen.top(), screen.bottom() + 1 - keyboard.height())));
    return placed;
}

} // namespace kv::keyboard
