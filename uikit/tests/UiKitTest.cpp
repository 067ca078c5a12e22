#include "uikit/UiKit.h"

#include <QApplication>
#include <QFontInfo>
#include <QStyle>

#include <gtest/gtest.h>

namespace kv::uikit {
namespace {

// Rounds to the nearest, halves away from zero, as the system routine; 0 as divisor is -1.
TEST(MulDiv, RoundsToTheNearest)
{
    struct Case { std::int32_t a, b, c, expected; };
    for (const Case& c : {Case{11, 166, 100, 18}, Case{10, 166, 100, 17}, Case{1, 1, 2, 1}, Case{-1, 1, 2, -1},
                          Case{3, 1, 2, 2}, Case{5, 3, -2, -8}, Case{7, 7, 0, -1},
                          Case{2147483647, 2, 2, 2147483647}})
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << "*" << c.b << "/" << c.c;
}

// The test programs run on the offscreen platform with Fusion and an 11-pixel font.
TEST(GuiTestMain, FixesStyleAndFont)
{
    EXPECT_EQ(QApplication::platformName(), "offscreen");
    EXPECT_EQ(QApplication::style()->name().toLower(), "fusion");
    EXPECT_EQ(QFontInfo(QApplication::font()).pixelSize(), 11);
}

} // namespace
} // namespace kv::uikit
