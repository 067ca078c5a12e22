// The keyboard goes under the control it types into, inside the screen.

#include "outside/keyboard/KeyboardPlacement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv::keyboard {
namespace {

// Each case traces left = x2 - w, e.g. 421 - 121 = 300. All-zero numbers are accepted as an empty
// rectangle at the origin, while wrong counts, non-numbers and a negative size give nothing.
TEST(KeyboardPlacement, TheCommandLineIsTopHeightRightEdgeAndWidth)
{
    struct Case { QStringList arguments; std::optional<QRect> control; };
    const std::vector<Case> cases {
        {{"200", "21", "421", "121"}, QRect(300, 200, 121, 21)},
        {{"0", "0", "0", "0"}, QRect(0, 0, 0, 0)},
        {{"200", "21", "421"}, std::nullopt},               // three numbers
        {{"200", "21", "421", "121", "9"}, std::nullopt},   // five
        {{"200", "x", "421", "121"}, std::nullopt},
        {{"200", "-1", "421", "121"}, std::nullopt},       // no negative size
        {{}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ControlRectFromArguments(c.arguments), c.control) << c.arguments.join(' ').toStdString();
}

// Expected corners, traced for a 600x250 keyboard on a 1280x1024 screen: on the right, 1200 is
// clamped to 1280 - 600 = 680; on the left, -50 is clamped to 0; with no control, the corner is
// (1280 - 600) / 2 = 340 across and 1024 - 250 = 774 down.
TEST(KeyboardPlacement, KeysGoUnderTheControlAboveItWhenNoRoomAndStayOnTheScreen)
{
    const QRect screen(0, 0, 1280, 1024);
    const QSize keys(600, 250);
    struct Case { const char* what; std::optional<QRect> control; QPoint topLeft; };
    const std::vector<Case> cases {
        {"under, from its left edge", QRect(300, 200, 121, 21), {300, 221}},
        {"no room under: above", QRect(300, 900, 121, 21), {300, 650}},
        {"kept inside on the right", QRect(1200, 200, 60, 21), {680, 221}},
        {"kept inside on the left", QRect(-50, 200, 60, 21), {0, 221}},
        {"no control: bottom centre", std::nullopt, {340, 774}},
    };
    // The size is checked too, since placement must only move the rectangle, never resize it.
    for (const auto& c : cases) {
        const QRect placed = KeyboardGeometry(c.control, keys, screen);
        EXPECT_EQ(placed.topLeft(), c.topLeft) << c.what;
        EXPECT_EQ(placed.size(), keys) << c.what;
    }
}

} // namespace
} // namespace kv::keyboard
