#include "runtime/core/Exceptions.h"
#include "runtime/core/Seams.h"
#include "uikit/ShortcutBar.h"
#include "uikit/ShortcutButton.h"
#include "uikit/ShortcutSheet.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <memory>

namespace kv::uikit {
namespace {

// A clock that moves on by a fixed step each time it is read, so a slide runs without waiting.
class SteppingClock : public kv::Clock {
public:
    explicit SteppingClock(std::chrono::milliseconds step) : step_(step) {}
    std::chrono::system_clock::time_point now() const override { return {}; }
    std::chrono::steady_clock::time_point steadyNow() const override
    {
        ++reads;
        current_ += step_;
        return current_;
    }
    mutable int reads = 0;

private:
    std::chrono::milliseconds step_;
    mutable std::chrono::steady_clock::time_point current_{};
};

// A bar 84 x 202 (client 82 x 200 inside the flat frame) with sheets "Uno", "Dos", "Tres".
struct ThreeSheets {
    ThreeSheets(int height = 202)
    {
        bar.resize(84, height);
        for (const char* caption : {"Uno", "Dos", "Tres"}) {
            auto* sheet = new TShortcutSheet(&bar);
            sheet->setCaption(caption);
            sheet->setShortcutBar(&bar);
            sheets.push_back(sheet);
        }
    }
    void click(QWidget* target, QPoint at)
    {
        QMouseEvent press(QEvent::MouseButtonPress, at, target->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, target->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        QApplication::sendEvent(target, &release);
    }
    TShortcutBar bar;
    std::vector<TShortcutSheet*> sheets;
};

// Hiding the active sheet's tab activates the next showable sheet at or after it, else the nearest
// one before it, else none; only the active sheet's window is shown.
TEST(ShortcutBar, HidingTheActiveTabSelectsForwardThenBackward)
{
    ThreeSheets f;
    f.bar.show();
    f.bar.setActiveSheet(f.sheets[1]);
    f.sheets[1]->setTabVisible(false);
    EXPECT_EQ(f.bar.ActiveSheet(), f.sheets[2]);
    f.sheets[2]->setTabVisible(false);
    EXPECT_EQ(f.bar.ActiveSheet(), f.sheets[0]);
    EXPECT_TRUE(f.sheets[0]->isVisible());
    EXPECT_FALSE(f.sheets[2]->isVisible());
    f.sheets[0]->setTabVisible(false);
    EXPECT_EQ(f.bar.ActiveSheet(), nullptr);
    // Showing a tab again in a bar without an active sheet activates it.
    f.sheets[2]->setTabVisible(true);
    EXPECT_EQ(f.bar.ActiveSheet(), f.sheets[2]);
}

// A click on a tab activates its sheet and lays the tabs out again; a change handler answering
// false leaves the sheet, the layout and the change notification untouched.
TEST(ShortcutBar, ClickOnATabAsksBeforeChanging)
{
    ThreeSheets f;
    f.bar.setOptions(soFlatTabs);
    f.bar.show();
    f.bar.setActiveSheet(f.sheets[0]);
    int changes = 0;
    QObject::connect(&f.bar, &TShortcutBar::OnChange, [&] { ++changes; });
    bool allow = false;
    f.bar.OnChanging = [&](TShortcutBar&, bool& allowChange) { allowChange = allow; };
    const QRect pageBefore = f.sheets[0]->geometry();
    const QPoint onTres = f.bar.GetTabRect(2).center();
    f.click(&f.bar, onTres);
    EXPECT_EQ(f.bar.ActiveSheet(), f.sheets[0]);
    EXPECT_EQ(f.sheets[0]->geometry(), pageBefore);
    EXPECT_EQ(changes, 0);

    allow = true;
    f.click(&f.bar, onTres);
    EXPECT_EQ(f.bar.ActiveSheet(), f.sheets[2]);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(f.bar.GetTabRect(2), QRect(1, 1 + 36, 82, 18));
}

// The slide reads the project's clock and stops after its 125 ms, whatever its steps.
TEST(ShortcutBar, AnimatedChangeEndsWithinItsTimeWindow)
{
    for (int stepMs : {1, 5, 40}) {
        ThreeSheets f;
        f.bar.show();
        f.bar.setActiveSheet(f.sheets[2]);
        SteppingClock clock{std::chrono::milliseconds(stepMs)};
        kv::ScopedSeam<kv::Clock> seam(clock);
        f.bar.SelectTab(f.sheets[0]);
        EXPECT_EQ(f.bar.ActiveSheet(), f.sheets[0]) << stepMs;
        EXPECT_LE(clock.reads, 125 / stepMs + 2) << stepMs;
    }
}

// A sheet index outside the list raises the list error with its exact text; the sheet stays.
TEST(ShortcutBar, InvalidSheetIndexRaisesTheListError)
{
    ThreeSheets f;
    for (int index : {3, -1}) {
        try {
            f.sheets[1]->setSheetIndex(index);
            ADD_FAILURE() << "no error for " << index;
        } catch (const kv::EListError& error) {
            EXPECT_EQ(error.Message(), std::to_string(index) +
                                           " is an invalid SheetIndex value.  SheetIndex must be between 0 and 2");
        }
        EXPECT_EQ(f.sheets[1]->sheetIndex(), 1);
    }
    f.sheets[1]->setSheetIndex(0);
    EXPECT_EQ(f.bar.sheet(0), f.sheets[1]);
}

// A minimum page height that pushes tabs below the bar shows the down button; one click on it (no
// auto-repeat yet) scrolls everything up by 8.
TEST(ShortcutBar, DownButtonScrollsByOneStep)
{
    ThreeSheets f(102);
    f.bar.show();
    f.bar.setActiveSheet(f.sheets[0]);
    f.bar.setMinSheetHeight(80);
    EXPECT_EQ(f.bar.GetTabRect(1), QRect(1, 1 + 98, 82, 18));
    ASSERT_TRUE(f.bar.downButton()->isVisible());
    EXPECT_FALSE(f.bar.upButton()->isVisible());
    f.click(f.bar.downButton(), QPoint(5, 5));
    EXPECT_EQ(f.bar.scrollOffset(), -8);
    EXPECT_TRUE(f.bar.upButton()->isVisible());
}

TEST(ShortcutBar, TabHeightFollowsTheFont)
{
    TShortcutBar bar;
    EXPECT_EQ(bar.TabHeight(), 18);
    QFont font = bar.font();
    font.setPixelSize(13);
    bar.setFont(font);
    EXPECT_EQ(bar.TabHeight(), 22);
}

// A bar without showable sheets paints only its colour; with sheets, a flat tab has its highlight
// on the left and top and its shadow on the right and bottom.
TEST(ShortcutBar, PaintsFlatTabsAndTheBackground)
{
    ThreeSheets f;
    f.bar.setOptions(soFlatTabs);
    f.bar.setTabColor(QColor(0x65, 0x65, 0x65));
    const QImage image = f.bar.grab().toImage();
    const QRect tab = f.bar.GetTabRect(0);
    EXPECT_EQ(image.pixel(tab.left(), tab.top() + 5) & 0xFFFFFF, 0x989898u);
    EXPECT_EQ(image.pixel(tab.right(), tab.top() + 5) & 0xFFFFFF, 0x333333u);
    EXPECT_EQ(image.pixel(tab.left() + 3, tab.bottom()) & 0xFFFFFF, 0x333333u);
    EXPECT_EQ(image.pixel(tab.left() + 1, tab.top() + 1) & 0xFFFFFF, 0x656565u);

    for (TShortcutSheet* sheet : f.sheets) sheet->setTabVisible(false);
    const QImage empty = f.bar.grab().toImage();
    const QRgb background = f.bar.palette().color(QPalette::Dark).rgb();
    EXPECT_EQ(empty.pixel(10, 10), background);
    EXPECT_EQ(empty.pixel(40, 100), background);
}

} // namespace
} // namespace kv::uikit
