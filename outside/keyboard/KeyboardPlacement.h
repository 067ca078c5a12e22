#pragma once
// Where the keyboard goes: its command line holds the rectangle of the control being typed into as
// "y h x2 w" (top, height, right edge and width, in screen pixels). The keys go right under that
// rectangle, starting at its left edge, kept inside the screen; when there is no room under it they
// go above it. Without a usable rectangle they go to the bottom centre of the screen.

#include <QRect>
#include <QStringList>

#include <optional>

namespace kv::keyboard {

// The control's rectangle from the four numbers; nothing unless there are exactly four whole
// numbers with a width and height that are not negative.
std::optional<QRect> ControlRectFromArguments(const QStringList& arguments);

QRect KeyboardGeometry(const std::optional<QRect>& control, QSize keyboard, QRect screen);

} // namespace kv::keyboard
