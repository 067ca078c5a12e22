#include "uikit/ShortcutBar.h"
#include "uikit/ShortcutSheet.h"
#include "uikit/gallery/Galleries.h"
#include "uikit/tests/xvfb/Shots.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <memory>

namespace kv::uikit {
namespace {

using test::rgbText;

void sendMouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, target->mapToGlobal(at), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// The tab looks on a grey face of channel 101 (shadow 51, highlight 152, light 126), drawn by the
// real display: normal tabs, then the raised button look of a hot tab, then the pressed look.
// x and y below are the tab's own: r is its rectangle, right and bottom exclusive.
TEST(ShortcutBarGallery, TabLooksOnAnRgbFace)
{
    const std::unique_ptr<QWidget> gallery(gallery::buildShortcutBarGallery());
    test::keepShot(test::shoot(*gallery), "shortcut-bar");
    auto* bar = gallery->findChild<TShortcutBar*>("coloured");
    ASSERT_TRUE(bar);
    const QRect r = bar->GetTabRect(0);
    const int left = r.x(), top = r.y(), right = r.x() + r.width(), bottom = r.y() + r.height();

    QImage image = test::shootChild(*bar);
    EXPECT_EQ(rgbText(image.pixel(left, top + 3)), "152,152,152") << "normal: highlight on the left";
    EXPECT_EQ(rgbText(image.pixel(right - 2, top + 3)), "51,51,51") << "normal: shadow inside the black";
    EXPECT_EQ(rgbText(image.pixel(right - 1, top + 3)), "0,0,0") << "normal: black on the right";
    EXPECT_EQ(rgbText(image.pixel(left + 3, bottom - 1)), "0,0,0") << "normal: black at the bottom";

    // The real pointer rests on the tab too: the bar's hover check compares the hot tab with it
    // every 100 ms, and a slow shot must not see the tab left.
    QCursor::setPos(bar->mapToGlobal(r.center()));
    ASSERT_EQ(QCursor::pos(), bar->mapToGlobal(r.center()));
    sendMouse(bar, QEvent::MouseMove, r.center(), Qt::NoButton);
    image = test::shootChild(*bar);
    test::keepShot(image, "shortcut-bar-hot");
    EXPECT_EQ(rgbText(image.pixel(left + 1, top + 3)), "126,126,126") << "raised: light inside the highlight";
    EXPECT_EQ(rgbText(image.pixel(right - 2, top + 3)), "51,51,51") << "raised: shadow";

    sendMouse(bar, QEvent::MouseButtonPress, r.center(), Qt::LeftButton);
    image = test::shootChild(*bar);
    test::keepShot(image, "shortcut-bar-pressed");
    EXPECT_EQ(rgbText(image.pixel(left, top + 3)), "0,0,0") << "pressed: black on the left";
    EXPECT_EQ(rgbText(image.pixel(left + 1, top + 3)), "51,51,51") << "pressed: shadow inside it";
    EXPECT_EQ(rgbText(image.pixel(right - 2, top + 3)), "126,126,126") << "pressed: light on the right";
    EXPECT_EQ(rgbText(image.pixel(right - 1, top + 3)), "152,152,152") << "pressed: highlight outside it";
    sendMouse(bar, QEvent::MouseButtonRelease, r.center(), Qt::NoButton);
}

// Flat tabs on the real display: the bar's one-pixel frame, button shadow on the left and top and
// button highlight on the right and bottom, and the active sheet's black edges along its left and
// top with the bar's colour inside them.
TEST(ShortcutBarGallery, FlatFrameAndSheetEdges)
{
    const std::unique_ptr<QWidget> gallery(gallery::buildShortcutBarGallery());
    auto* bar = gallery->findChild<TShortcutBar*>("flat");
    ASSERT_TRUE(bar);
    ASSERT_TRUE(bar->ActiveSheet());
    const QImage image = test::shootChild(*bar);
    test::keepShot(image, "shortcut-bar-flat");
    const std::string shadow = rgbText(bar->palette().color(QPalette::Dark).rgb());
    const std::string highlight = rgbText(bar->palette().color(QPalette::Light).rgb());
    ASSERT_NE(shadow, highlight);
    const int right = image.width() - 1, bottom = image.height() - 1, middle = image.height() / 2;
    EXPECT_EQ(rgbText(image.pixel(0, middle)), shadow) << "frame: left";
    EXPECT_EQ(rgbText(image.pixel(image.width() / 2, 0)), shadow) << "frame: top";
    EXPECT_EQ(rgbText(image.pixel(right, middle)), highlight) << "frame: right";
    EXPECT_EQ(rgbText(image.pixel(image.width() / 2, bottom)), highlight) << "frame: bottom";
    EXPECT_EQ(rgbText(image.pixel(right, 0)), highlight) << "frame: the top right corner is the highlight's";

    const QRect page = bar->ActiveSheet()->geometry();
    EXPECT_EQ(rgbText(image.pixel(page.left(), page.top() + 10)), "0,0,0") << "sheet: left edge";
    EXPECT_EQ(rgbText(image.pixel(page.right(), page.top())), "0,0,0") << "sheet: top edge";
    EXPECT_EQ(rgbText(image.pixel(page.right(), page.top() + 10)), shadow) << "sheet: no right edge";
    EXPECT_EQ(rgbText(image.pixel(page.left() + 1, page.top() + 1)), shadow) << "sheet: the bar's colour inside";
}

} // namespace
} // namespace kv::uikit
