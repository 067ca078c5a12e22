#include "uikit/ImageList.h"
#include "uikit/ShortcutBar.h"
#include "uikit/ShortcutButton.h"
#include "uikit/ShortcutList.h"
#include "uikit/ShortcutSheet.h"
#include "uikit/tests/ShortcutListTestSupport.h"

#include <QCursor>
#include <QFontMetrics>
#include <QImage>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace kv::uikit {
namespace {

using test::sendMouse;

// A parent that counts the mouse presses and releases that reach it.
class RecordingParent : public QWidget {
public:
    int presses = 0;
    int releases = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
    void mouseReleaseEvent(QMouseEvent*) override { ++releases; }
};

// A list of 100 x 300 at (10, 10) in a plain parent, with "&Ventas", "&Stock" and "&Compras".
struct StandaloneList {
    explicit StandaloneList(std::initializer_list<const char*> captions = {"&Ventas", "&Stock", "&Compras"})
    {
        parent.resize(120, 400);
        list = new TShortcutList(&parent);
        list->setGeometry(10, 10, 100, 300);
        for (const char* caption : captions) list->Items().Add()->setCaption(QString::fromUtf8(caption));
        QObject::connect(list, &TShortcutList::OnClick, [this] { clicked.push_back(list->ClickedItem()); });
        // Shown, so that resizes reach the widgets at once.
        parent.show();
    }
    TShortcutItem* item(int index) const { return list->Items().GetItem(index); }
    QPoint on(int index) const { return list->GetImageRect(*item(index)).center(); }
    void click(QPoint at)
    {
        sendMouse(list, QEvent::MouseButtonPress, at);
        sendMouse(list, QEvent::MouseButtonRelease, at);
    }

    test::SteppingClock clock;
    kv::ScopedSeam<kv::Clock> seam{clock};
    RecordingParent parent;
    TShortcutList* list = nullptr;
    std::vector<TShortcutItem*> clicked;
};

// A bar 100 x 300 with one sheet holding a list.
struct ListInBar {
    explicit ListInBar(TShortcutOptions options = soFlatTabs | soButtonTabs)
    {
        bar.setOptions(options);
        bar.resize(100, 300);
        sheet = new TShortcutSheet(&bar);
        sheet->setCaption("Ventas");
        sheet->setShortcutBar(&bar);
        list = new TShortcutList(sheet);
        list->Items().Add()->setCaption("Clientes");
        list->Items().Add()->setCaption("Facturas");
        bar.show();
    }
    test::SteppingClock clock;
    kv::ScopedSeam<kv::Clock> seam{clock};
    TShortcutBar bar;
    TShortcutSheet* sheet = nullptr;
    TShortcutList* list = nullptr;
};

// The list fills its sheet 5 pixels in, follows the sheet when the bar is resized and takes its
// place back when moved; with button items it fills the sheet edge to edge.
TEST(ShortcutList, FillsItsSheet)
{
    ListInBar f;
    const auto inset = [&] { return QRect(5, 5, f.sheet->width() - 10, f.sheet->height() - 10); };
    ASSERT_GT(f.sheet->height(), 20);
    EXPECT_EQ(f.list->geometry(), inset());
    f.bar.resize(140, 420);
    EXPECT_EQ(f.list->geometry(), inset());
    f.list->setGeometry(0, 0, 10, 10);
    EXPECT_EQ(f.list->geometry(), inset());

    ListInBar buttons(soFlatTabs | soButtonItems);
    EXPECT_TRUE(buttons.list->buttonItems());
    EXPECT_EQ(buttons.list->geometry(), buttons.sheet->rect());
}

// Outside a sheet the list keeps the bounds it is given.
TEST(ShortcutList, KeepsItsBoundsOutsideASheet)
{
    StandaloneList f;
    EXPECT_EQ(f.list->geometry(), QRect(10, 10, 100, 300));
}

// Large images: centred, caption 4 below the image, items a spacing of 12 apart from 6 down.
// Small images: at x 2, caption 4 to the right on the image's line, spacing 6 from 3 down.
TEST(ShortcutList, ItemsStackByStyle)
{
    StandaloneList f{"Ventas", "Contabilidad analítica y presupuestos"};
    const QFontMetrics metrics(f.list->font());
    TShortcutItem& first = *f.item(0);
    TShortcutItem& second = *f.item(1);

    EXPECT_EQ(first.Left, 50 - 16);
    EXPECT_EQ(first.Top, 6);
    EXPECT_EQ(second.Top, 6 + f.list->GetItemRect(first).height() + 12);
    const QRect text = f.list->GetTextRect(first);
    EXPECT_EQ(text.top(), first.Top + 32 + 4);
    EXPECT_LE(std::abs((text.left() + text.right() + 1) / 2 - 50), 1) << "centred in the width";
    const QRect wrapped = f.list->GetTextRect(second);
    EXPECT_GE(wrapped.height(), 2 * metrics.height()) << "a long caption wraps";
    EXPECT_LE(wrapped.width(), 100);

    f.list->setStyle(ssSmallImages);
    EXPECT_EQ(first.Left, 2);
    EXPECT_EQ(first.Top, 3);
    EXPECT_EQ(f.list->GetTextRect(first), QRect(QPoint(22, 3), metrics.size(Qt::TextSingleLine, "Ventas")));
    EXPECT_EQ(f.list->GetTextRect(second).height(), metrics.height()) << "one line";
    EXPECT_EQ(second.Top, 3 + std::max(16, metrics.height()) + 6) << "the taller of image and caption";
}

// Items below the bottom show the down button; a scroll moves every item and the offset by exactly
// one item height plus the spacing; scrolling back returns to the start.
TEST(ShortcutList, ScrollsByOneItemAndTheSpacing)
{
    StandaloneList f{"Uno", "Dos", "Tres", "Cuatro", "Cinco", "Seis"};
    f.list->resize(100, 150);
    EXPECT_TRUE(f.list->downButton()->isVisibleTo(f.list));
    EXPECT_FALSE(f.list->upButton()->isVisibleTo(f.list));
    EXPECT_EQ(f.list->downButton()->geometry().bottomRight(), QPoint(99, 149));
    EXPECT_EQ(f.list->upButton()->geometry().topRight(), QPoint(99, 0));

    std::vector<int> tops;
    for (int i = 0; i < 6; ++i) tops.push_back(f.item(i)->Top);
    const int step = f.list->GetItemRect(*f.item(0)).height() + 12;
    const QPoint arrow = f.list->downButton()->rect().center();
    sendMouse(f.list->downButton(), QEvent::MouseButtonPress, arrow);
    sendMouse(f.list->downButton(), QEvent::MouseButtonRelease, arrow);
    EXPECT_EQ(f.list->scrollOffset(), -step);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(f.item(i)->Top, tops[static_cast<std::size_t>(i)] - step) << "item " << i;
    EXPECT_EQ(f.list->TopItem(), f.item(1));
    EXPECT_TRUE(f.list->upButton()->isVisibleTo(f.list));

    f.list->ScrollUp();
    EXPECT_EQ(f.list->scrollOffset(), 0);
    EXPECT_EQ(f.item(0)->Top, tops[0]);
    EXPECT_FALSE(f.list->upButton()->isVisibleTo(f.list));
}

TEST(ShortcutList, SwitchingStyleReturnsToTheTop)
{
    StandaloneList f{"Uno", "Dos", "Tres", "Cuatro", "Cinco", "Seis"};
    f.list->resize(100, 150);
    f.list->ScrollDown();
    f.list->ScrollDown();
    ASSERT_LT(f.list->scrollOffset(), 0);
    f.list->setStyle(ssSmallImages);
    EXPECT_EQ(f.list->scrollOffset(), 0);
    EXPECT_EQ(f.list->TopItem(), f.item(0));
    EXPECT_FALSE(f.list->upButton()->isVisibleTo(f.list));
}

// Hovering raises an item (state 1), pressing presses it (2), releasing over it clicks it with
// ClickedItem set, and leaves it raised.
TEST(ShortcutList, HotStatesAndAClick)
{
    StandaloneList f;
    sendMouse(f.list, QEvent::MouseMove, f.on(0));
    EXPECT_EQ(f.list->hotItem(), f.item(0));
    EXPECT_EQ(f.list->hotState(), 1);
    EXPECT_TRUE(f.list->leaveCheckTimer().isActive());
    sendMouse(f.list, QEvent::MouseButtonPress, f.on(0));
    EXPECT_EQ(f.list->hotState(), 2);
    sendMouse(f.list, QEvent::MouseButtonRelease, f.on(0));
    EXPECT_EQ(f.list->hotState(), 1);
    ASSERT_EQ(f.clicked.size(), 1u);
    EXPECT_EQ(f.clicked[0], f.item(0));
    EXPECT_EQ(f.list->ClickedItem(), f.item(0)) << "outside a click: the hot item";

    sendMouse(f.list, QEvent::MouseMove, f.on(1));
    EXPECT_EQ(f.list->hotItem(), f.item(1));
    sendMouse(f.list, QEvent::MouseMove, QPoint(50, 290));
    EXPECT_EQ(f.list->hotItem(), nullptr);
    EXPECT_EQ(f.list->hotState(), 0);
    EXPECT_EQ(f.parent.presses, 0);
}

// Pressed, moved off the item and released elsewhere: no click.
TEST(ShortcutList, ReleaseOffThePressedItemGivesNoClick)
{
    StandaloneList f;
    f.list->setAllowReorder(false);
    sendMouse(f.list, QEvent::MouseMove, f.on(0));
    sendMouse(f.list, QEvent::MouseButtonPress, f.on(0));
    test::sendDragMove(f.list, f.on(1));
    EXPECT_EQ(f.list->hotState(), 0);
    sendMouse(f.list, QEvent::MouseButtonRelease, f.on(1));
    EXPECT_TRUE(f.clicked.empty());
    EXPECT_EQ(f.list->hotItem(), f.item(1)) << "hot tracking goes on after the release";
}

// A disabled item is never hot, so a press and a release on it click nothing and go to the parent;
// so do a press and a release on empty space.
TEST(ShortcutList, DisabledItemsAndEmptySpaceGoToTheParent)
{
    StandaloneList f;
    f.item(1)->Enabled = false;
    struct Case { const char* what; QPoint at; };
    for (const Case& c : {Case{"disabled item", f.on(1)}, Case{"empty space", QPoint(50, 290)}}) {
        f.parent.presses = f.parent.releases = 0;
        sendMouse(f.list, QEvent::MouseMove, c.at);
        EXPECT_EQ(f.list->hotItem(), nullptr) << c.what;
        f.click(c.at);
        EXPECT_TRUE(f.clicked.empty()) << c.what;
        EXPECT_EQ(f.parent.presses, 1) << c.what;
        EXPECT_EQ(f.parent.releases, 1) << c.what;
    }
}

// Each tick of the leave check drops the hot item once the cursor is outside and nothing holds the mouse.
TEST(ShortcutList, LeaveCheckDropsTheHotItem)
{
    StandaloneList f;
    f.parent.show();
    sendMouse(f.list, QEvent::MouseMove, f.on(0));
    QCursor::setPos(f.list->mapToGlobal(f.on(0)));
    f.list->checkMouseLeft();
    EXPECT_EQ(f.list->hotItem(), f.item(0)) << "cursor still inside";
    QCursor::setPos(f.list->mapToGlobal(QPoint(-40, -40)));
    f.list->checkMouseLeft();
    EXPECT_EQ(f.list->hotItem(), nullptr);
    EXPECT_EQ(f.list->hotState(), 0);
    EXPECT_FALSE(f.list->mouseInside());
    EXPECT_FALSE(f.list->leaveCheckTimer().isActive());
}

// Alt and a caption's marked character click that item, through the window; a hidden list, a
// disabled item or an unmarked character do nothing.
TEST(ShortcutList, AcceleratorClicksTheMarkedItem)
{
    StandaloneList f{"&Ventas", "&Stock", "&Compras", "Pre&visiones"};
    f.parent.show();
    EXPECT_TRUE(f.list->DialogChar(QChar('s')));
    ASSERT_EQ(f.clicked.size(), 1u);
    EXPECT_EQ(f.clicked[0], f.item(1));

    QKeyEvent alt(QEvent::KeyPress, Qt::Key_C, Qt::AltModifier, "c");
    QApplication::sendEvent(&f.parent, &alt);
    ASSERT_EQ(f.clicked.size(), 2u);
    EXPECT_EQ(f.clicked[1], f.item(2));

    f.item(0)->Enabled = false;
    EXPECT_TRUE(f.list->DialogChar(QChar('V'))) << "the next item marking v";
    EXPECT_EQ(f.clicked.back(), f.item(3));
    EXPECT_FALSE(f.list->DialogChar(QChar('x')));
    f.list->hide();
    EXPECT_FALSE(f.list->DialogChar(QChar('s')));
    EXPECT_EQ(f.clicked.size(), 3u);
}

// Deleting the hot item while it is pressed, or the clicked item from its own click, leaves no
// reference behind (the sanitizer would catch a stale one at the release or the paint).
TEST(ShortcutList, DeletedItemsLeaveNoReference)
{
    StandaloneList f;
    sendMouse(f.list, QEvent::MouseMove, f.on(0));
    sendMouse(f.list, QEvent::MouseButtonPress, f.on(0));
    f.list->Items().Delete(0);
    EXPECT_EQ(f.list->hotItem(), nullptr);
    EXPECT_EQ(f.list->ClickedItem(), nullptr);
    sendMouse(f.list, QEvent::MouseButtonRelease, f.on(0));
    (void)f.list->grab();

    QObject::connect(f.list, &TShortcutList::OnClick, [&] { f.list->Items().Remove(f.list->ClickedItem()); });
    const QPoint on = f.on(0);
    sendMouse(f.list, QEvent::MouseMove, on);
    f.click(on);
    EXPECT_EQ(f.list->Items().GetCount(), 1);
    EXPECT_EQ(f.list->ClickedItem(), nullptr);
    (void)f.list->grab();
}

// A click handler that throws does not take the event loop down.
TEST(ShortcutList, ThrowingHandlerStaysInside)
{
    StandaloneList f;
    QObject::connect(f.list, &TShortcutList::OnClick, [] { throw std::runtime_error("falla"); });
    sendMouse(f.list, QEvent::MouseMove, f.on(0));
    EXPECT_NO_THROW(f.click(f.on(0)));
    EXPECT_EQ(f.list->hotState(), 1);
}

// The image list sets the image size; its changes lay the list out, and a destroyed one is forgotten.
TEST(ShortcutList, ImageListDrivesTheImageSize)
{
    StandaloneList f;
    auto images = std::make_unique<TImageList>(48, 48);
    f.list->setLargeImages(images.get());
    EXPECT_EQ(f.item(0)->Left, 50 - 24);
    EXPECT_EQ(f.list->GetImageRect(*f.item(0)).size(), QSize(48, 48));
    images->setSize(40, 40);
    EXPECT_EQ(f.item(0)->Left, 50 - 20);
    f.list->setStyle(ssSmallImages);
    EXPECT_EQ(f.list->GetImageRect(*f.item(0)).size(), QSize(16, 16)) << "no small image list";
    f.list->setStyle(ssLargeImages);
    images.reset();
    EXPECT_EQ(f.list->LargeImages(), nullptr);
    EXPECT_EQ(f.item(0)->Left, 50 - 16);
}

// The hot frame on a face of channel 101 (shadow 51, highlight 152): raised while hovered,
// sunken while pressed; the image is drawn from the image list by index.
TEST(ShortcutList, HotFramePixels)
{
    StandaloneList f;
    f.list->setColor(QColor(101, 101, 101));
    TImageList images(32, 32);
    QPixmap red(32, 32);
    red.fill(QColor(200, 0, 0));
    images.Add(red);
    f.list->setLargeImages(&images);
    f.item(1)->setImageIndex(5);
    const QRect h = f.list->GetHighlightRect(*f.item(0));
    const int midX = h.center().x(), midY = h.center().y();

    sendMouse(f.list, QEvent::MouseMove, f.on(0));
    QImage image = f.list->grab().toImage();
    EXPECT_EQ(test::rgbText(image.pixel(h.left(), midY)), "152,152,152");
    EXPECT_EQ(test::rgbText(image.pixel(midX, h.top())), "152,152,152");
    EXPECT_EQ(test::rgbText(image.pixel(h.right(), midY)), "51,51,51");
    EXPECT_EQ(test::rgbText(image.pixel(midX, h.bottom())), "51,51,51");
    EXPECT_EQ(test::rgbText(image.pixel(f.on(0))), "200,0,0");
    EXPECT_EQ(test::rgbText(image.pixel(f.on(1))), "101,101,101") << "an index outside the images draws none";

    sendMouse(f.list, QEvent::MouseButtonPress, f.on(0));
    image = f.list->grab().toImage();
    EXPECT_EQ(test::rgbText(image.pixel(h.left(), midY)), "51,51,51");
    EXPECT_EQ(test::rgbText(image.pixel(h.right(), midY)), "152,152,152");
    sendMouse(f.list, QEvent::MouseButtonRelease, f.on(0));
}

// With button items the hot row is a button: the face colour inside, the system's highlight and
// shadow around it, and the image 1 pixel right and down while pressed.
TEST(ShortcutList, ButtonItemPixels)
{
    ListInBar f(soFlatTabs | soButtonItems);
    TImageList images(32, 32);
    QPixmap red(32, 32);
    red.fill(QColor(200, 0, 0));
    images.Add(red);
    f.list->setLargeImages(&images);
    TShortcutItem& item = *f.list->Items().GetItem(0);
    const QRect h = f.list->GetHighlightRect(item);
    EXPECT_EQ(h.left(), 0);
    EXPECT_EQ(h.width(), f.list->width());
    const QPalette& palette = f.list->palette();
    const QRect image = f.list->GetImageRect(item);

    sendMouse(f.list, QEvent::MouseMove, image.center());
    QImage shot = f.list->grab().toImage();
    EXPECT_EQ(shot.pixel(h.left(), h.center().y()), palette.color(QPalette::Light).rgb());
    EXPECT_EQ(shot.pixel(h.right(), h.center().y()), palette.color(QPalette::Dark).rgb());
    EXPECT_EQ(shot.pixel(h.left() + 2, h.top() + 2), palette.color(QPalette::Button).rgb());
    EXPECT_EQ(test::rgbText(shot.pixel(image.topLeft())), "200,0,0");

    sendMouse(f.list, QEvent::MouseButtonPress, image.center());
    shot = f.list->grab().toImage();
    EXPECT_EQ(shot.pixel(h.left(), h.center().y()), palette.color(QPalette::Dark).rgb());
    EXPECT_EQ(shot.pixel(image.topLeft()), palette.color(QPalette::Button).rgb()) << "image moved by one";
    EXPECT_EQ(test::rgbText(shot.pixel(image.topLeft() + QPoint(1, 1))), "200,0,0");
    sendMouse(f.list, QEvent::MouseButtonRelease, image.center());
}

} // namespace
} // namespace kv::uikit
