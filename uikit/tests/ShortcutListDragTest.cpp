#include "uikit/ShortcutList.h"
#include "uikit/tests/ShortcutListTestSupport.h"

#include <QImage>

#include <gtest/gtest.h>

#include <memory>

namespace kv::uikit {
namespace {

using test::rgbText;
using test::sendMouse;

QStringList captions(const TShortcutList& list)
{
    QStringList out;
    for (int i = 0; i < list.Items().GetCount(); ++i) out << list.Items().GetItem(i)->Caption();
    return out;
}

// Two lists side by side in a shown window: "left" with A, B, C (Data 1, 2, 3) and "right" with
// X, Y. Every mouse event goes to the list that was pressed, as the pointer grab delivers them.
struct TwoLists {
    TwoLists()
    {
        window.resize(300, 320);
        left = new TShortcutList(&window);
        left->setGeometry(10, 10, 120, 300);
        right = new TShortcutList(&window);
        right->setGeometry(160, 10, 120, 300);
        int data = 1;
        for (const char* caption : {"A", "B", "C"}) {
            TShortcutItem* item = left->Items().Add();
            item->setCaption(caption);
            item->Data = data++;
        }
        for (const char* caption : {"X", "Y"}) right->Items().Add()->setCaption(caption);
        for (TShortcutList* list : {left, right})
            QObject::connect(list, &TShortcutList::OnReorder, [this, list](TShortcutItem* item) {
                reorders.push_back({list, item});
            });
        window.show();
    }
    TShortcutItem* item(TShortcutList* list, int index) const { return list->Items().GetItem(index); }
    QPoint on(TShortcutList* list, int index) const { return list->GetImageRect(*item(list, index)).center(); }
    // The middle of the strip just above an item, where a drop inserts before it.
    QPoint above(TShortcutList* list, int index) const
    {
        return {list->width() / 2, list->GetItemRect(*item(list, index)).top() - list->spacing() / 2};
    }
    QPoint below(TShortcutList* list) const
    {
        const QRect last = list->GetItemRect(*item(list, list->Items().GetCount() - 1));
        return {list->width() / 2, last.bottom() + 1 + list->spacing() / 2};
    }
    QPoint fromSource(TShortcutList* over, QPoint local) const { return source->mapFromGlobal(over->mapToGlobal(local)); }

    void press(TShortcutList* list, int index)
    {
        source = list;
        sendMouse(list, QEvent::MouseMove, on(list, index));
        sendMouse(list, QEvent::MouseButtonPress, on(list, index));
    }
    void moveTo(TShortcutList* over, QPoint local) { test::sendDragMove(source, fromSource(over, local)); }
    // Presses the item and moves well past the threshold so the drag starts.
    void startDrag(TShortcutList* list, int index)
    {
        press(list, index);
        moveTo(list, on(list, index) + QPoint(10, 0));
    }
    void releaseOver(TShortcutList* over, QPoint local)
    {
        sendMouse(source, QEvent::MouseButtonRelease, fromSource(over, local));
    }

    test::SteppingClock clock;
    kv::ScopedSeam<kv::Clock> seam{clock};
    QWidget window;
    TShortcutList* left = nullptr;
    TShortcutList* right = nullptr;
    TShortcutList* source = nullptr;
    struct Reorder { TShortcutList* sender; TShortcutItem* item; };
    std::vector<Reorder> reorders;
};

void expectDragOver()
{
    EXPECT_FALSE(TShortcutList::itemDragging());
    EXPECT_FALSE(DragManager::instance().isDragging());
    EXPECT_EQ(TShortcutList::draggedItem(), nullptr);
    EXPECT_EQ(TShortcutList::dropMarkerList(), nullptr);
}

// No drag without permission (AllowReorder off, OnReordering answering false) or within 4 pixels.
TEST(ShortcutListDrag, StartsOnlyWhenAllowedAndPastFourPixels)
{
    struct Case { const char* what; bool allow; bool answer; int dx; bool drags; };
    for (const Case& c : {Case{"allowed", true, true, 5, true}, Case{"within 4 pixels", true, true, 4, false},
                          Case{"AllowReorder off", false, true, 10, false},
                          Case{"OnReordering false", true, false, 10, false}}) {
        TwoLists f;
        f.left->setAllowReorder(c.allow);
        TShortcutItem* asked = nullptr;
        f.left->OnReordering = [&](TShortcutList&, TShortcutItem* item, bool& allow) {
            asked = item;
            allow = c.answer;
        };
        f.press(f.left, 1);
        f.moveTo(f.left, f.on(f.left, 1) + QPoint(c.dx, 0));
        EXPECT_EQ(TShortcutList::itemDragging(), c.drags) << c.what;
        EXPECT_EQ(DragManager::instance().isDragging(), c.drags) << c.what;
        if (c.allow && c.dx > 4) {
            EXPECT_EQ(asked, f.item(f.left, 1)) << c.what;
        }
        if (c.drags) {
            EXPECT_EQ(TShortcutList::draggedItem(), f.item(f.left, 1)) << c.what;
        }
        f.releaseOver(f.left, f.on(f.left, 1) + QPoint(c.dx, 0));
        expectDragOver();
    }
}

// Dropping an item on the strip above itself or above the next item keeps the order but puts a
// copy in its place and raises OnReorder with the copy.
TEST(ShortcutListDrag, DropOnItsOwnStripKeepsTheOrder)
{
    for (int strip : {1, 2}) {
        TwoLists f;
        TShortcutItem* dragged = f.item(f.left, 1);
        f.startDrag(f.left, 1);
        f.moveTo(f.left, f.above(f.left, strip));
        EXPECT_EQ(TShortcutList::dropMarkerList(), f.left) << "strip " << strip;
        EXPECT_EQ(TShortcutList::dropMarker().kind, 1) << "strip " << strip;
        f.releaseOver(f.left, f.above(f.left, strip));
        EXPECT_EQ(captions(*f.left), QStringList({"A", "B", "C"})) << "strip " << strip;
        TShortcutItem* copy = f.item(f.left, 1);
        EXPECT_NE(copy, dragged) << "strip " << strip;
        EXPECT_EQ(copy->Data, 2);
        ASSERT_EQ(f.reorders.size(), 1u) << "strip " << strip;
        EXPECT_EQ(f.reorders[0].sender, f.left);
        EXPECT_EQ(f.reorders[0].item, copy);
        expectDragOver();
    }
}

// Dropped into another list, the item moves there: above an item or after the last one.
TEST(ShortcutListDrag, DropIntoAnotherListMovesTheItem)
{
    struct Case { bool append; QStringList right; int at; };
    for (const Case& c : {Case{true, {"X", "Y", "A"}, 2}, Case{false, {"X", "A", "Y"}, 1}}) {
        TwoLists f;
        f.startDrag(f.left, 0);
        const QPoint target = c.append ? f.below(f.right) : f.above(f.right, 1);
        f.moveTo(f.right, target);
        EXPECT_EQ(TShortcutList::dropMarkerList(), f.right);
        EXPECT_EQ(TShortcutList::dropMarker().kind, c.append ? 2 : 1);
        f.releaseOver(f.right, target);
        EXPECT_EQ(captions(*f.left), QStringList({"B", "C"}));
        EXPECT_EQ(captions(*f.right), c.right);
        ASSERT_EQ(f.reorders.size(), 1u);
        EXPECT_EQ(f.reorders[0].sender, f.right);
        EXPECT_EQ(f.reorders[0].item, f.item(f.right, c.at));
        EXPECT_EQ(f.item(f.right, c.at)->Data, 1);
        expectDragOver();
    }
}

// A list whose OnAcceptItem answers false shows no marker and takes no drop.
TEST(ShortcutListDrag, OnAcceptItemFalseRefuses)
{
    TwoLists f;
    TShortcutItem* offered = nullptr;
    f.right->OnAcceptItem = [&](TShortcutList&, TShortcutItem* item, bool& accept) {
        offered = item;
        accept = false;
    };
    f.startDrag(f.left, 0);
    f.moveTo(f.right, f.below(f.right));
    EXPECT_EQ(offered, f.item(f.left, 0));
    EXPECT_NE(TShortcutList::dropMarkerList(), f.right);
    EXPECT_FALSE(DragManager::instance().accepted());
    f.releaseOver(f.right, f.below(f.right));
    EXPECT_EQ(captions(*f.left), QStringList({"A", "B", "C"}));
    EXPECT_EQ(captions(*f.right), QStringList({"X", "Y"}));
    EXPECT_TRUE(f.reorders.empty());
    expectDragOver();
}

// The marker's pixels: a black line across the middle m of its strip and eight short strokes at
// each end, 4 pixels long at the ends down to 1; the strokes below the line are missing when the
// marker appends after the last item.
TEST(ShortcutListDrag, DropMarkerPixels)
{
    TwoLists f;
    f.startDrag(f.left, 0);
    const auto black = [](const QImage& image, int x, int y) { return rgbText(image.pixel(x, y)) == "0,0,0"; };
    const int w = f.right->width();

    f.moveTo(f.right, f.above(f.right, 1));
    ASSERT_EQ(TShortcutList::dropMarker().kind, 1);
    int m = (TShortcutList::dropMarker().rect.top + TShortcutList::dropMarker().rect.bottom) / 2;
    QImage image = f.right->grab().toImage();
    struct Pixel { int x, dy; bool black; };
    const std::vector<Pixel> insert{
        {5, 0, true},       {w - 1, 0, true},   {0, -4, true},      {0, -5, false},     {0, 4, true},
        {0, 5, false},      {7, -1, true},      {7, -2, false},     {7, 1, true},       {8, -1, false},
        {w - 1, -4, true},  {w - 1, 4, true},   {w - 7, -1, true},  {w - 7, -2, false}, {w - 8, 1, true},
        {w - 8, -1, false}, {w - 9, 1, false},
    };
    for (const Pixel& p : insert)
        EXPECT_EQ(black(image, p.x, m + p.dy), p.black) << "insert marker at x " << p.x << ", m + " << p.dy;

    f.moveTo(f.right, f.below(f.right));
    ASSERT_EQ(TShortcutList::dropMarker().kind, 2);
    m = (TShortcutList::dropMarker().rect.top + TShortcutList::dropMarker().rect.bottom) / 2;
    image = f.right->grab().toImage();
    const std::vector<Pixel> append{{5, 0, true}, {0, -4, true}, {0, 1, false}, {w - 1, 4, false}, {w - 1, -4, true}};
    for (const Pixel& p : append)
        EXPECT_EQ(black(image, p.x, m + p.dy), p.black) << "append marker at x " << p.x << ", m + " << p.dy;
    f.releaseOver(f.left, f.on(f.left, 0));
}

// Deleting the marker's target or the dragged item during a drag, or destroying the list that
// shows the marker, leaves nothing that points at freed memory; the drop then does nothing.
TEST(ShortcutListDrag, DeletingDuringADragLeavesNoReference)
{
    TwoLists f;
    f.startDrag(f.left, 1);
    f.moveTo(f.right, f.above(f.right, 1));
    ASSERT_EQ(TShortcutList::dropMarker().kind, 1);
    f.right->Items().Delete(1);
    EXPECT_EQ(TShortcutList::dropMarker().kind, 0);
    f.left->Items().Delete(1);
    EXPECT_EQ(TShortcutList::draggedItem(), nullptr);
    f.releaseOver(f.right, f.below(f.right));
    EXPECT_EQ(captions(*f.left), QStringList({"A", "C"}));
    EXPECT_EQ(captions(*f.right), QStringList({"X"}));
    EXPECT_TRUE(f.reorders.empty());
    expectDragOver();

    f.startDrag(f.left, 0);
    f.moveTo(f.right, f.below(f.right));
    ASSERT_EQ(TShortcutList::dropMarkerList(), f.right);
    delete f.right;
    EXPECT_EQ(TShortcutList::dropMarkerList(), nullptr);
    f.releaseOver(f.left, f.on(f.left, 1));
    expectDragOver();

    // The dragging list itself going away ends the drag.
    f.startDrag(f.left, 0);
    ASSERT_TRUE(TShortcutList::itemDragging());
    delete f.left;
    expectDragOver();
}

} // namespace
} // namespace kv::uikit
