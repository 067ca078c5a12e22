// The shortcut bar as a user drives it: the hover check, the hand cursor, drags resting on tabs and
// scroll buttons, accelerators, and the frame and sheet edges that come with flat tabs. Timers are
// fired by hand; nothing here waits.

#include "uikit/DragManager.h"
#include "uikit/ShortcutBar.h"
#include "uikit/ShortcutButton.h"
#include "uikit/ShortcutList.h"
#include "uikit/ShortcutSheet.h"

#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <vector>

namespace kv::uikit {
namespace {

// Fires a timer of `owner` found by its name, as if its interval had passed.
void fire(QObject& owner, const char* timerName)
{
    auto* timer = owner.findChild<QTimer*>(timerName);
    ASSERT_NE(timer, nullptr) << timerName;
    QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection);
}

bool timerActive(QObject& owner, const char* timerName)
{
    auto* timer = owner.findChild<QTimer*>(timerName);
    return timer != nullptr && timer->isActive();
}

void sendMouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::NoButton)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton;
    QMouseEvent event(type, at, target->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// A shown bar of 84 x `height` (client 82 wide inside the flat frame) with the given captions, the
// first sheet active.
struct Bar {
    explicit Bar(std::vector<const char*> captions = {"Uno", "Dos", "Tres"}, int height = 202)
    {
        bar.resize(84, height);
        for (const char* caption : captions) {
            auto* sheet = new TShortcutSheet(&bar);
            sheet->setCaption(QString::fromUtf8(caption));
            sheet->setShortcutBar(&bar);
            sheets.push_back(sheet);
        }
        bar.show();
        bar.setActiveSheet(sheets[0]);
    }
    ~Bar() { DragManager::instance().cancel(); }
    QPoint globalCentreOf(int tab) const { return bar.mapToGlobal(bar.GetTabRect(tab).center()); }

    TShortcutBar bar;
    std::vector<TShortcutSheet*> sheets;
};

// Only the bar places its sheets: a move or resize of a sheet in a bar from elsewhere is taken
// back at once. A sheet outside a bar goes where it is put.
TEST(ShortcutBarSheets, OnlyTheBarPlacesItsSheets)
{
    Bar f;
    f.bar.setActiveSheet(f.sheets[2]);
    // The page below the third tab (client 82 x 200 at (1, 1), tabs 18 high), overlapping its last row.
    const QRect page(1, 54, 82, 147);
    ASSERT_EQ(f.sheets[2]->geometry(), page);
    f.sheets[2]->setGeometry(5, 6, 30, 40);
    EXPECT_EQ(f.sheets[2]->geometry(), page);
    f.sheets[2]->resize(10, 10);
    EXPECT_EQ(f.sheets[2]->geometry(), page);
    f.sheets[2]->move(0, 0);
    EXPECT_EQ(f.sheets[2]->geometry(), page);

    f.sheets[2]->setShortcutBar(nullptr);
    f.sheets[2]->setGeometry(5, 6, 30, 40);
    EXPECT_EQ(f.sheets[2]->geometry(), QRect(5, 6, 30, 40));
}

// The sheet's list is its first direct child that is a shortcut list; a list deeper down is not.
TEST(ShortcutBarSheets, ShortcutListIsTheFirstDirectListChild)
{
    TShortcutSheet sheet;
    EXPECT_EQ(sheet.GetShortcutList(), nullptr);
    auto* holder = new QWidget(&sheet);
    new TShortcutList(holder);
    new QLabel("Ventas", &sheet);
    EXPECT_EQ(sheet.GetShortcutList(), nullptr);
    auto* first = new TShortcutList(&sheet);
    new TShortcutList(&sheet);
    EXPECT_EQ(sheet.GetShortcutList(), first);
}

// Laying the bar out lays out the lists in every sheet, shown or not: with button items a list fills
// its whole sheet instead of keeping a margin, though the sheets themselves did not move.
TEST(ShortcutBarSheets, LayoutReachesTheListsOfEverySheet)
{
    Bar f;
    auto* shown = new TShortcutList(f.sheets[0]);
    auto* hidden = new TShortcutList(f.sheets[2]);
    shown->LayoutItems();
    hidden->LayoutItems();
    ASSERT_NE(shown->geometry(), f.sheets[0]->rect());
    f.bar.setOptions(f.bar.Options() | soButtonItems);
    EXPECT_EQ(shown->geometry(), f.sheets[0]->rect());
    EXPECT_EQ(hidden->geometry(), f.sheets[2]->rect());
}

// Flat tabs: a one-pixel frame (button shadow left and top, button highlight right and bottom) around
// the client area, whatever the border style, and each sheet a black edge at its left and top that its
// contents stay clear of. Without them a single border is the two-pixel sunken edge; none is none.
TEST(ShortcutBarFrame, FrameAndSheetEdgesFollowOptionsAndBorderStyle)
{
    struct Case { TShortcutOptions options; TBorderStyle border; int inset; QMargins sheetMargins; };
    for (const Case& c : std::vector<Case>{{soFlatTabs, bsSingle, 1, {1, 1, 0, 0}},
                                           {soFlatTabs, bsNone, 1, {1, 1, 0, 0}},
                                           {soButtonTabs, bsSingle, 2, {}},
                                           {soButtonTabs, bsNone, 0, {}}}) {
        Bar f;
        f.bar.setOptions(c.options);
        f.bar.setBorderStyle(c.border);
        const std::string name = std::to_string(c.options) + "/" + std::to_string(c.border);
        EXPECT_EQ(f.bar.contentsRect(), f.bar.rect().adjusted(c.inset, c.inset, -c.inset, -c.inset)) << name;
        EXPECT_EQ(f.sheets[0]->contentsMargins(), c.sheetMargins) << name;
    }

    Bar f;
    const QImage image = f.bar.grab().toImage();
    const QRgb shadow = f.bar.palette().color(QPalette::Dark).rgb();
    const QRgb highlight = f.bar.palette().color(QPalette::Light).rgb();
    const int right = f.bar.width() - 1, bottom = f.bar.height() - 1;
    EXPECT_EQ(image.pixel(0, 100), shadow);
    EXPECT_EQ(image.pixel(40, 0), shadow);
    EXPECT_EQ(image.pixel(right, 100), highlight);
    EXPECT_EQ(image.pixel(40, bottom), highlight);
    const QRect page = f.sheets[0]->geometry();
    EXPECT_EQ(image.pixel(page.left(), page.center().y()), qRgb(0, 0, 0)) << "sheet's left edge";
    EXPECT_EQ(image.pixel(page.center().x(), page.top()), qRgb(0, 0, 0)) << "sheet's top edge";
    EXPECT_EQ(image.pixel(page.left() + 1, page.top() + 1), shadow) << "the page shows the bar's colour";
}

// A hot tab starts the hover check; a tick with the cursor outside the bar ends the hover as a leave
// would, one with the cursor still inside keeps it.
TEST(ShortcutBarMouse, HoverCheckEndsTheHoverOnceTheCursorIsOutside)
{
    struct Case { bool cursorInside; int hotAfterTick; bool checking; };
    for (const Case& c : std::vector<Case>{{true, 1, true}, {false, -1, false}}) {
        Bar f;
        EXPECT_FALSE(timerActive(f.bar, "hoverTimer"));
        sendMouse(&f.bar, QEvent::MouseMove, f.bar.GetTabRect(1).center());
        ASSERT_EQ(f.bar.hotTab(), 1);
        EXPECT_TRUE(timerActive(f.bar, "hoverTimer"));
        QCursor::setPos(c.cursorInside ? f.globalCentreOf(1) : f.bar.mapToGlobal(QPoint(300, 300)));
        fire(f.bar, "hoverTimer");
        EXPECT_EQ(f.bar.hotTab(), c.hotAfterTick) << c.cursorInside;
        EXPECT_EQ(timerActive(f.bar, "hoverTimer"), c.checking) << c.cursorInside;
    }
}

// The pointing hand shows over a tab; elsewhere the bar shows the cursor it inherits.
TEST(ShortcutBarMouse, HandCursorOverTabsOnly)
{
    Bar f;
    struct Case { QPoint at; bool hand; };
    const QPoint onPage = f.sheets[0]->geometry().center();
    for (const Case& c : std::vector<Case>{{f.bar.GetTabRect(0).center(), true},
                                           {onPage, false},
                                           {f.bar.GetTabRect(2).center(), true},
                                           {onPage, false}}) {
        sendMouse(&f.bar, QEvent::MouseMove, c.at);
        EXPECT_EQ(f.bar.cursor().shape(), c.hand ? Qt::PointingHandCursor : Qt::ArrowCursor) << c.at.y();
    }
}

// A drag resting on a tab switches to its sheet when the 200 ms timer fires, as a click would; the
// bar itself refuses the drop, and a drag over the page starts nothing.
TEST(ShortcutBarDrag, DragOverATabSwitchesToItsSheet)
{
    Bar f;
    QLabel source("Ventas");
    DragManager& drag = DragManager::instance();
    drag.begin(&source);
    drag.moveTo(f.bar.mapToGlobal(f.sheets[0]->geometry().center()));
    EXPECT_FALSE(timerActive(f.bar, "dragSwitchTimer")) << "over the page";
    drag.moveTo(f.globalCentreOf(2));
    EXPECT_EQ(drag.target(), &f.bar);
    EXPECT_FALSE(drag.accepted());
    EXPECT_TRUE(timerActive(f.bar, "dragSwitchTimer"));
    EXPECT_EQ(f.bar.ActiveSheet(), f.sheets[0]) << "not before the timer fires";
    fire(f.bar, "dragSwitchTimer");
    EXPECT_EQ(f.bar.ActiveSheet(), f.sheets[2]);

    // Ending the drag drops a pending switch.
    drag.moveTo(f.globalCentreOf(0));
    EXPECT_TRUE(timerActive(f.bar, "dragSwitchTimer"));
    drag.cancel();
    EXPECT_FALSE(timerActive(f.bar, "dragSwitchTimer"));
}

// A drag over a shown scroll button is accepted and clicks it every tick while it stays there; once
// the drag has moved elsewhere the next tick stops the timer without a click.
TEST(ShortcutBarDrag, DragRestingOnAScrollButtonScrolls)
{
    Bar f({"Uno", "Dos", "Tres"}, 102);
    f.bar.setMinSheetHeight(80);
    TShortcutButton* down = f.bar.downButton();
    ASSERT_TRUE(down->isVisible());
    QLabel source("Ventas");
    DragManager& drag = DragManager::instance();
    drag.begin(&source);
    drag.moveTo(down->mapToGlobal(down->rect().center()));
    EXPECT_EQ(drag.target(), down);
    EXPECT_TRUE(drag.accepted());
    fire(*down, "dragScrollTimer");
    fire(*down, "dragScrollTimer");
    EXPECT_EQ(f.bar.scrollOffset(), -16);
    EXPECT_TRUE(timerActive(*down, "dragScrollTimer"));

    drag.moveTo(f.bar.mapToGlobal(QPoint(40, 50)));
    fire(*down, "dragScrollTimer");
    EXPECT_EQ(f.bar.scrollOffset(), -16);
    EXPECT_FALSE(timerActive(*down, "dragScrollTimer"));
}

// A scroll button hidden while held lets go as a release would: it clicks then only when it has not
// repeated yet, and both its timers stop.
TEST(ShortcutBarButtons, HidingAHeldButtonReleasesIt)
{
    struct Case { int repeats; int clicks; };
    for (const Case& c : std::vector<Case>{{0, 1}, {2, 2}}) {
        Bar f({"Uno", "Dos", "Tres"}, 102);
        f.bar.setMinSheetHeight(80);
        TShortcutButton* down = f.bar.downButton();
        int clicks = 0;
        QObject::connect(down, &QAbstractButton::clicked, [&] { ++clicks; });
        sendMouse(down, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton);
        for (int i = 0; i < c.repeats; ++i) fire(*down, "repeatTimer");
        down->hide();
        EXPECT_FALSE(down->isPressedDown()) << c.repeats;
        EXPECT_EQ(clicks, c.clicks) << c.repeats;
        EXPECT_FALSE(timerActive(*down, "repeatTimer")) << c.repeats;
    }
}

// Alt with a caption's marked letter selects the first showable sheet that has it; a hidden tab, a
// disabled bar or the letter without Alt select nothing, and a new caption brings its letter.
TEST(ShortcutBarKeys, AcceleratorSelectsTheFirstShowableSheetWithIt)
{
    Bar f({"&Uno", "&Dos", "&Tres", "&Todo"});
    QApplication::setActiveWindow(&f.bar);
    struct Case { Qt::Key key; Qt::KeyboardModifiers modifiers; int active; };
    const auto type = [&](const Case& c) {
        f.bar.setActiveSheet(f.sheets[0]);
        QTest::keyClick(&f.bar, c.key, c.modifiers);
        return f.bar.indexOfSheet(f.bar.ActiveSheet());
    };
    for (const Case& c : std::vector<Case>{{Qt::Key_D, Qt::AltModifier, 1},
                                           {Qt::Key_T, Qt::AltModifier, 2},
                                           {Qt::Key_D, Qt::NoModifier, 0},
                                           {Qt::Key_X, Qt::AltModifier, 0}})
        EXPECT_EQ(type(c), c.active) << c.key << " " << c.modifiers;

    f.sheets[2]->setTabVisible(false);
    EXPECT_EQ(type({Qt::Key_T, Qt::AltModifier, 3}), 3) << "the next sheet with the letter";
    f.sheets[0]->setCaption("&Cuatro");
    f.bar.setActiveSheet(f.sheets[1]);
    QTest::keyClick(&f.bar, Qt::Key_C, Qt::AltModifier);
    EXPECT_EQ(f.bar.ActiveSheet(), f.sheets[0]);
    f.bar.setEnabled(false);
    EXPECT_EQ(type({Qt::Key_D, Qt::AltModifier, 0}), 0) << "a disabled bar";
}

} // namespace
} // namespace kv::uikit
