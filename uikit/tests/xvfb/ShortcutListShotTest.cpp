#include "uikit/ShortcutList.h"
#include "uikit/gallery/Galleries.h"
#include "uikit/tests/xvfb/Shots.h"

#include <QApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace kv::uikit {
namespace {

using test::rgbText;

// Runs the event loop until `done` holds (bounded: the gallery's demo starts 100 ms after showing).
bool waitFor(const std::function<bool()>& done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 30000) QApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// On the real display: the button item under the pointer is raised (system highlight left, shadow
// right), and the dragged item's drop marker shows its middle line and its end strokes.
TEST(ShortcutListGallery, HotButtonAndDropMarker)
{
    const std::unique_ptr<QWidget> gallery(gallery::buildShortcutListGallery());
    test::shoot(*gallery);
    auto* hot = gallery->findChild<TShortcutList*>("hot");
    auto* marker = gallery->findChild<TShortcutList*>("marker");
    ASSERT_TRUE(hot && marker);
    ASSERT_TRUE(waitFor([] { return TShortcutList::itemDragging(); })) << "the gallery's drag did not start";
    ASSERT_TRUE(waitFor([&] { return hot->hotItem() != nullptr; })) << "no hot item under the pointer";
    test::keepShot(test::shoot(*gallery), "shortcut-list");

    const QRect h = hot->GetHighlightRect(*hot->hotItem());
    QImage image = test::shootChild(*hot);
    EXPECT_EQ(hot->hotState(), 1);
    EXPECT_EQ(image.pixel(h.left(), h.center().y()), hot->palette().color(QPalette::Light).rgb());
    EXPECT_EQ(image.pixel(h.right(), h.center().y()), hot->palette().color(QPalette::Dark).rgb());
    EXPECT_EQ(image.pixel(h.left() + 3, h.top() + 3), hot->palette().color(QPalette::Button).rgb());

    ASSERT_EQ(TShortcutList::dropMarkerList(), marker);
    const DropPosition drop = TShortcutList::dropMarker();
    ASSERT_EQ(drop.kind, 1);
    const int m = (drop.rect.top + drop.rect.bottom) / 2, w = marker->width();
    image = test::shootChild(*marker);
    test::keepShot(image, "shortcut-list-marker");
    struct Pixel { int x, dy; bool black; };
    for (const Pixel& p : {Pixel{w / 2, 0, true}, Pixel{0, -4, true}, Pixel{0, 4, true}, Pixel{0, -5, false},
                           Pixel{7, -1, true}, Pixel{8, -1, false}, Pixel{w - 1, -4, true}, Pixel{w - 8, 1, true},
                           Pixel{w - 8, -1, false}})
        EXPECT_EQ(rgbText(image.pixel(p.x, m + p.dy)) == "0,0,0", p.black) << "marker at x " << p.x << ", m + " << p.dy;
    DragManager::instance().cancel();
}

} // namespace
} // namespace kv::uikit
