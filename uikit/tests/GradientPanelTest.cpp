#include "uikit/GradientPanel.h"

#include <QApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <functional>

namespace kv::uikit {
namespace {

QColor rgb(int r, int g, int b) { return QColor(r, g, b); }

QImage paint(QWidget& widget)
{
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QColor face() { return QApplication::palette().color(QPalette::Active, QPalette::Button); }

TGradientPanel* plainPanel(TGradientPanel& panel, int width, int height)
{
    panel.setBevelOuter(TBevelCut::bvNone);
    panel.resize(width, height);
    return &panel;
}

// Colours compare as stored: a system colour is not its own RGB value. Conversion resolves system
// colours through the palette; RGB values are laid out blue, green, red from the high byte down.
TEST(VclColor, ComparesAsStoredAndResolvesThroughThePalette)
{
    const QPalette palette = QApplication::palette();
    EXPECT_NE(clBtnFace, VclColor::fromQColor(face()));
    EXPECT_EQ(clBtnFace.toRgb(palette), face());
    EXPECT_EQ(clHighlight.toRgb(palette), palette.color(QPalette::Active, QPalette::Highlight));
    EXPECT_EQ(clNavy.toRgb(palette), rgb(0, 0, 128));
    EXPECT_EQ(VclColor::fromRgb(86, 133, 212).stored(), 0xD48556u);
    EXPECT_EQ(VclColor(0x80000019).toRgb(palette), rgb(0, 0, 0)) << "an index with no colour shows black";
}

// The band size is 1 while the region is no longer than the largest channel difference D, else
// about D bands of equal size; bands run 0 to n, the last cut to what is left (possibly nothing).
// Channels step with truncation toward zero.
TEST(GradientBands, FollowTheIntegerArithmetic)
{
    struct Last { int start, size; QColor color; };
    struct Case { int length; QColor from, to; int count, firstSize; Last last; QColor second; };
    const Case cases[] = {
        {25, rgb(86, 133, 212), rgb(0, 0, 128), 26, 1, {25, 0, rgb(0, 0, 128)}, rgb(83, 128, 209)},
        {100, rgb(0, 0, 0), rgb(30, 0, 0), 26, 4, {100, 0, rgb(30, 0, 0)}, rgb(1, 0, 0)},
        {101, rgb(0, 0, 0), rgb(30, 0, 0), 26, 4, {100, 1, rgb(30, 0, 0)}, rgb(1, 0, 0)},
        {10, rgb(0, 10, 0), rgb(0, 0, 0), 11, 1, {10, 0, rgb(0, 0, 0)}, rgb(0, 9, 0)},
        {7, rgb(5, 5, 5), rgb(7, 7, 7), 2, 4, {4, 3, rgb(7, 7, 7)}, rgb(7, 7, 7)},
        // -1000 / 3 truncates to -333, so band 1 is 10 - 3 = 7 (rounding down would give 6).
        {3, rgb(10, 0, 0), rgb(0, 0, 0), 4, 1, {3, 0, rgb(1, 0, 0)}, rgb(7, 0, 0)},
    };
    for (const Case& c : cases) {
        const auto bands = GradientBands(c.length, c.from, c.to);
        ASSERT_EQ(int(bands.size()), c.count) << "length " << c.length;
        EXPECT_EQ(bands[0].start, 0);
        EXPECT_EQ(bands[0].size, c.firstSize) << "length " << c.length;
        EXPECT_EQ(bands[0].color, c.from) << "length " << c.length;
        EXPECT_EQ(bands[1].color, c.second) << "length " << c.length;
        EXPECT_EQ(bands.back().start, c.last.start) << "length " << c.length;
        EXPECT_EQ(bands.back().size, c.last.size) << "length " << c.length;
        EXPECT_EQ(bands.back().color, c.last.color) << "length " << c.length;
    }
}

// Nothing to step through: an empty or negative region, or two colours with the same RGB value
// (their largest difference is 0, which would divide by zero).
TEST(GradientBands, NoneForAnEmptyRegionOrEqualRgb)
{
    EXPECT_TRUE(GradientBands(0, rgb(0, 0, 0), rgb(255, 0, 0)).empty());
    EXPECT_TRUE(GradientBands(-4, rgb(0, 0, 0), rgb(255, 0, 0)).empty());
    EXPECT_TRUE(GradientBands(25, rgb(9, 9, 9), rgb(9, 9, 9)).empty());
}

// The skipped strip is extent × percent / 100 pixels, at least 1, along the bands' direction; 100
// is the whole area and above 100 leaves nothing.
TEST(GradientRegion, SkipsAStripAtTheStart)
{
    struct Case { int percent; bool horizontal; QRect expected; };
    const QRect area(2, 3, 100, 26);
    const Case cases[] = {
        {0, false, QRect(2, 4, 100, 25)},  {100, false, area},          {50, false, QRect(2, 16, 100, 13)},
        {-5, false, QRect(2, 4, 100, 25)}, {10, true, QRect(12, 3, 90, 26)}, {0, true, QRect(3, 3, 99, 26)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GradientRegion(area, c.percent, c.horizontal), c.expected) << c.percent << " " << c.horizontal;
    for (int percent : {101, 150, 1000000000})
        EXPECT_LE(GradientRegion(area, percent, false).height(), 0) << percent;
}

// The dark title strip: 26 pixels high, no bevels, vertical, Percent 0. The top row keeps the face,
// then 25 one-pixel bands from the start colour down to nearly navy; the band after them is empty.
TEST(TGradientPanel, PaintsTheTitleStripInOnePixelBands)
{
    TGradientPanel panel;
    plainPanel(panel, 40, 26);
    panel.setColor1(VclColor::fromRgb(86, 133, 212));
    panel.setColor2(clNavy);
    const QImage image = paint(panel);
    for (int x : {0, 20, 39}) {
        EXPECT_EQ(image.pixelColor(x, 0), face()) << x;
        EXPECT_EQ(image.pixelColor(x, 1), rgb(86, 133, 212)) << x;
        EXPECT_EQ(image.pixelColor(x, 25), rgb(4, 6, 132)) << x;
    }
    const auto bands = GradientBands(25, rgb(86, 133, 212), rgb(0, 0, 128));
    ASSERT_EQ(bands.size(), 26u);
    EXPECT_EQ(bands[24].color, rgb(4, 6, 132));
    EXPECT_EQ(bands[25].size, 0);
    for (int y = 1; y <= 25; ++y) EXPECT_EQ(image.pixelColor(10, y), bands[std::size_t(y - 1)].color) << y;
}

// Horizontal bands run left to right across the full height; Percent 100 skips nothing.
TEST(TGradientPanel, PaintsHorizontalBands)
{
    TGradientPanel panel;
    plainPanel(panel, 20, 5);
    panel.setHorizontal(true);
    panel.setPercent(100);
    panel.setColor1(clBlack);
    panel.setColor2(VclColor::fromRgb(0, 0, 200));
    const QImage image = paint(panel);
    for (int x : {0, 1, 10, 19}) {
        EXPECT_EQ(image.pixelColor(x, 0), rgb(0, 0, 10 * x)) << x;
        EXPECT_EQ(image.pixelColor(x, 4), rgb(0, 0, 10 * x)) << x;
    }
}

// Raised and lowered bevels each take BevelWidth pixels off every side of the gradient area; a bevel
// of space takes none. Bevel lines leave out their end pixel, so the bottom colour owns the corners.
TEST(TGradientPanel, KeepsInsideTheBevels)
{
    TGradientPanel panel;
    panel.resize(30, 30);
    panel.setBevelOuter(TBevelCut::bvRaised);
    panel.setBevelInner(TBevelCut::bvLowered);
    panel.setBevelWidth(2);
    panel.setColor1(VclColor::fromRgb(200, 0, 0));
    panel.setColor2(VclColor::fromRgb(0, 0, 0));
    const QPalette palette = QApplication::palette();
    const QColor light = clBtnHighlight.toRgb(palette), shadow = clBtnShadow.toRgb(palette);
    const QImage image = paint(panel);
    EXPECT_EQ(image.pixelColor(0, 0), light);
    EXPECT_EQ(image.pixelColor(29, 0), shadow);
    EXPECT_EQ(image.pixelColor(0, 29), shadow);
    EXPECT_EQ(image.pixelColor(29, 29), shadow);
    EXPECT_EQ(image.pixelColor(2, 2), shadow);
    EXPECT_EQ(image.pixelColor(27, 27), light);
    EXPECT_EQ(image.pixelColor(4, 4), face()) << "the skipped pixel";
    EXPECT_EQ(image.pixelColor(4, 5), rgb(200, 0, 0));
    EXPECT_EQ(image.pixelColor(25, 5), rgb(200, 0, 0));
    EXPECT_NE(image.pixelColor(25, 25), face());
    EXPECT_EQ(image.pixelColor(26, 25), light) << "the gradient stays inside the inner bevel";

    panel.setBevelOuter(TBevelCut::bvSpace);
    panel.setBevelInner(TBevelCut::bvNone);
    EXPECT_EQ(paint(panel).pixelColor(0, 1), rgb(200, 0, 0));
}

// Cases where no band is painted and the face stays plain: equal colours as stored, colours equal
// only in RGB, a percentage past the end, a panel no larger than its bevels.
TEST(TGradientPanel, LeavesThePlainFaceWhenThereIsNothingToPaint)
{
    struct Case { const char* name; int size; std::function<void(TGradientPanel&)> setup; };
    const Case cases[] = {
        {"equal as stored", 20, [](TGradientPanel& p) { p.setColor1(clNavy); p.setColor2(clNavy); }},
        {"equal in RGB", 20, [](TGradientPanel& p) { p.setColor2(VclColor::fromQColor(face())); }},
        {"percent above 100", 20, [](TGradientPanel& p) { p.setColor2(clNavy); p.setPercent(101); }},
        {"no room inside the bevels", 2, [](TGradientPanel& p) {
             p.setBevelOuter(TBevelCut::bvRaised); p.setColor2(clNavy); p.setPercent(100); }},
    };
    for (const Case& c : cases) {
        TGradientPanel panel;
        plainPanel(panel, c.size, c.size);
        c.setup(panel);
        const QImage image = paint(panel);
        if (panel.BevelOuter() == TBevelCut::bvNone)
            for (int y = 0; y < c.size; ++y) EXPECT_EQ(image.pixelColor(c.size / 2, y), face()) << c.name << " " << y;
        else
            for (int y = 0; y < c.size; ++y)
                for (int x = 0; x < c.size; ++x) EXPECT_NE(image.pixelColor(x, y), rgb(0, 0, 128)) << c.name;
    }
}

// The defaults of a new panel: vertical, Percent 0, from the button face to white, a raised bevel.
TEST(TGradientPanel, StartsWithTheDefaults)
{
    TGradientPanel panel;
    EXPECT_FALSE(panel.Horizontal());
    EXPECT_EQ(panel.Percent(), 0);
    EXPECT_EQ(panel.Color1(), clBtnFace);
    EXPECT_EQ(panel.Color2(), clWhite);
    EXPECT_EQ(panel.BevelOuter(), TBevelCut::bvRaised);
    EXPECT_EQ(panel.BevelInner(), TBevelCut::bvNone);
    EXPECT_EQ(panel.BevelWidth(), 1);
}

} // namespace
} // namespace kv::uikit
