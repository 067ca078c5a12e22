/*
 * Keeps the bar's ordered sheets and its active sheet, turns the widget's contents rectangle into
 * a TabLayout and places the sheets, scroll buttons and lists by the geometry functions. Every
 * change to the sheets, options, sizes or scroll offset ends in LayoutSheets, which places the
 * pages, shows or hides the scroll buttons, lays out the lists, refreshes the accelerators and
 * schedules a repaint. A switch of sheet asks OnChanging through CanChange, then ChangeActiveSheet
 * swaps the pages, moves focus, emits OnChange and scrolls the new tab into view. Painting draws
 * the frame rings in the margins, then each tab as an image; a slide repaints synchronously with a
 * range of tabs shifted.
 */
#include "uikit/ShortcutBar.h"

#include "runtime/core/Exceptions.h"
#include "runtime/core/Seams.h"
#include "uikit/ShortcutButton.h"
#include "uikit/ShortcutList.h"
#include "uikit/ShortcutSheet.h"
#include "uikit/ShortcutBarTabLooks.h"

#include <QApplication>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace kv::uikit {

namespace {

// QColor::rgb() carries alpha in its top byte; masking it off leaves 0xRRGGBB, so CalcBevelColors
// compares only the colour channels.
Rgb toRgb(const QColor& colour) { return colour.rgb() & 0xFFFFFFu; }

// BarRect keeps right and bottom outside the rectangle, while the two-point QRect includes them,
// hence the -1: {0, 0, 84, 20} becomes (0,0)-(83,19), 84 wide and 20 high.
QRect toQRect(const BarRect& r) { return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)); }

} // namespace

TShortcutBar::TShortcutBar(QWidget* parent) : QFrame(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    tabColor_ = palette().color(QPalette::Button);
    // 166 % of the font's pixel height; changeEvent recomputes it on every font change.
    tabHeight_ = TabHeightForFont(QFontInfo(font()).pixelSize());
    resize(84, height());
    up_ = new TShortcutButton(TShortcutButton::Up, this);
    down_ = new TShortcutButton(TShortcutButton::Down, this);
    // A positive offset moves every tab down, so the up button brings earlier tabs into view 8
    // pixels at a time.
    connect(up_, &QAbstractButton::clicked, this, [this] { scrollBy(kScrollStep); });
    connect(down_, &QAbstractButton::clicked, this, [this] { scrollBy(-kScrollStep); });
    hoverTimer_ = new QTimer(this);
    hoverTimer_->setObjectName("hoverTimer");
    hoverTimer_->setInterval(100);
    connect(hoverTimer_, &QTimer::timeout, this, &TShortcutBar::hoverTick);
    dragSwitchTimer_ = new QTimer(this);
    dragSwitchTimer_->setObjectName("dragSwitchTimer");
    dragSwitchTimer_->setInterval(200);
    dragSwitchTimer_->setSingleShot(true);
    connect(dragSwitchTimer_, &QTimer::timeout, this, &TShortcutBar::dragSwitchTick);
    // Sets the contents margins and first layout for the default options.
    setOptions(options_);
}

TShortcutBar::~TShortcutBar()
{
    // The sheets are child widgets and die after this; they must not call back into a dead bar.
    for (TShortcutSheet* sheet : sheets_) sheet->bar_ = nullptr;
}

int TShortcutBar::indexOfSheet(const TShortcutSheet* sheet) const
{
    const auto found = std::find(sheets_.begin(), sheets_.end(), sheet);
    return found == sheets_.end() ? -1 : static_cast<int>(found - sheets_.begin());
}

// Only sheets whose tab is visible count; a visible index is a position in this list, not in
// sheets_.
std::vector<TShortcutSheet*> TShortcutBar::showableSheets() const
{
    std::vector<TShortcutSheet*> showable;
    for (TShortcutSheet* sheet : sheets_)
        if (sheet->tabVisible()) showable.push_back(sheet);
    return showable;
}

int TShortcutBar::visibleIndexOf(const TShortcutSheet* sheet) const
{
    const std::vector<TShortcutSheet*> showable = showableSheets();
    const auto found = std::find(showable.begin(), showable.end(), sheet);
    return found == showable.end() ? -1 : static_cast<int>(found - showable.begin());
}

// The client area is given at (0, 0); callers translate results by contentsRect().topLeft().
// active is -1 when there is no active sheet or its tab is not visible.
TabLayout TShortcutBar::tabLayout() const
{
    TabLayout layout;
    layout.count = static_cast<int>(showableSheets().size());
    layout.active = visibleIndexOf(active_);
    layout.tabHeight = tabHeight_;
    layout.gap = (options_ & soFlatTabs) ? 0 : 1;
    layout.scroll = scroll_;
    layout.minSheetHeight = minSheetHeight_;
    const QRect client = contentsRect();
    layout.client = {0, 0, client.width(), client.height()};
    return layout;
}

QRect TShortcutBar::GetTabRect(int visibleIndex) const
{
    const BarRect r = kv::uikit::GetTabRect(tabLayout(), visibleIndex);
    return r.isEmpty() ? QRect() : toQRect(r).translated(contentsRect().topLeft());
}

int TShortcutBar::TabAtPoint(QPoint point) const
{
    const QPoint client = point - contentsRect().topLeft();
    return kv::uikit::TabAtPoint(tabLayout(), client.x(), client.y());
}

// A null sheet picks the first showable sheet from index 0. A veto from OnChanging leaves the
// sheet and the layout untouched.
void TShortcutBar::setActiveSheet(TShortcutSheet* sheet)
{
    if (!CanChange()) return;
    if (sheet == nullptr) {
        SelectNextSheet(0);
    } else {
        ChangeActiveSheet(sheet);
    }
    LayoutSheets();
}

void TShortcutBar::setOptions(TShortcutOptions options)
{
    options_ = options;
    applyFrame();
    LayoutSheets();
}

void TShortcutBar::setBorderStyle(TBorderStyle style)
{
    borderStyle_ = style;
    applyFrame();
    LayoutSheets();
}

// No frame is drawn by QFrame; the margins only reserve the rings that paintFrame draws.
void TShortcutBar::applyFrame()
{
    const int inset = frameInset();
    setFrameStyle(QFrame::NoFrame);
    setContentsMargins(inset, inset, inset, inset);
}

// Flat tabs have a one-pixel frame of their own, whatever the border style; otherwise a single
// border is the two-pixel sunken edge of a three-dimensional window.
int TShortcutBar::frameInset() const
{
    if (options_ & soFlatTabs) return 1;
    return borderStyle_ == bsSingle ? 2 : 0;
}

void TShortcutBar::paintFrame(QPainter& painter)
{
    // Each ring: its left and top in one colour, its right and bottom (corners included) in another.
    const auto ring = [&](int at, QPalette::ColorRole topLeft, QPalette::ColorRole bottomRight) {
        const int right = width() - 1 - at, bottom = height() - 1 - at;
        painter.setPen(palette().color(topLeft));
        painter.drawLine(at, bottom, at, at);
        painter.drawLine(at, at, right, at);
        painter.setPen(palette().color(bottomRight));
        painter.drawLine(right, at, right, bottom);
        painter.drawLine(at, bottom, right, bottom);
    };
    const int inset = frameInset();
    // Flat tabs give one ring at 0; a single border without flat tabs gives rings at 0 and 1; no
    // border without flat tabs gives none.
    if (inset >= 1) ring(0, QPalette::Dark, QPalette::Light);
    if (inset >= 2) ring(1, QPalette::Shadow, QPalette::Midlight);
}

void TShortcutBar::setTabHeight(int height)
{
    // Not clamped, and replaced by the font-derived height on the next font change.
    tabHeight_ = height;
    LayoutSheets();
}

void TShortcutBar::setMinSheetHeight(int height)
{
    minSheetHeight_ = std::max(height, 0);
    LayoutSheets();
}

void TShortcutBar::setTabColor(const QColor& colour)
{
    tabColor_ = colour;
    update();
}

// Appended at the end and activated without asking OnChanging. bar_ must be set first, as
// ChangeActiveSheet ignores sheets of another bar.
void TShortcutBar::InsertSheet(TShortcutSheet* sheet)
{
    sheets_.push_back(sheet);
    sheet->bar_ = this;
    ChangeActiveSheet(sheet);
    LayoutSheets();
}

// A sheet not in the bar changes nothing. For the active sheet, active_ is cleared before
// SelectNextSheet, so the choice starts with no old sheet: with A, B, C and B removed, C now holds
// index 1 and is taken if its tab shows, otherwise A.
void TShortcutBar::RemoveSheet(TShortcutSheet* sheet)
{
    const int index = indexOfSheet(sheet);
    if (index < 0) return;
    const bool wasActive = sheet == active_;
    sheet->bar_ = nullptr;
    sheets_.erase(sheets_.begin() + index);
    if (wasActive) {
        active_ = nullptr;
        SelectNextSheet(index);
    }
    LayoutSheets();
}

void TShortcutBar::MoveSheet(TShortcutSheet* sheet, int index)
{
    // The index is checked before the sheet, so an out-of-range index throws even for a sheet not
    // in the bar; with no sheets, last is -1 and every index throws.
    const int last = sheetCount() - 1;
    if (index < 0 || index > last) {
        char text[120];
        std::snprintf(text, sizeof text, "%d is an invalid SheetIndex value.  SheetIndex must be between 0 and %d",
                      index, last);
        throw EListError(text);
    }
    // An unknown sheet or the same position changes nothing; the active sheet stays the same
    // either way.
    const int from = indexOfSheet(sheet);
    if (from < 0 || from == index) return;
    sheets_.erase(sheets_.begin() + from);
    sheets_.insert(sheets_.begin() + index, sheet);
    LayoutSheets();
}

void TShortcutBar::SelectNextSheet(int index)
{
    if (sheets_.empty()) {
        ChangeActiveSheet(nullptr);
        return;
    }
    const int last = sheetCount() - 1;
    // With 4 sheets an index of 7 becomes 3; the search runs forward from there, then backward,
    // and ends with no active sheet when no tab shows.
    index = std::clamp(index, 0, last);
    for (int i = index; i <= last; ++i)
        if (sheets_[static_cast<std::size_t>(i)]->tabVisible()) return ChangeActiveSheet(sheets_[static_cast<std::size_t>(i)]);
    for (int i = index; i >= 0; --i)
        if (sheets_[static_cast<std::size_t>(i)]->tabVisible()) return ChangeActiveSheet(sheets_[static_cast<std::size_t>(i)]);
    ChangeActiveSheet(nullptr);
}

bool TShortcutBar::CanChange()
{
    // With no handler every change is allowed.
    bool allow = true;
    if (OnChanging) OnChanging(*this, allow);
    return allow;
}

void TShortcutBar::ChangeActiveSheet(TShortcutSheet* sheet)
{
    // A sheet belonging to no bar or another bar is ignored entirely.
    if (sheet != nullptr && sheet->bar_ != this) return;
    TShortcutSheet* old = active_;
    QWidget* focused = QApplication::focusWidget();
    // Taken before the old sheet is hidden, since hiding it moves the focus elsewhere.
    const bool focusInOld = old != nullptr && focused != nullptr && old->isAncestorOf(focused);
    if (sheet != nullptr && sheet->tabVisible()) {
        sheet->raise();
        // The qualified call shows the widget itself, skipping any setVisible override in
        // TShortcutSheet.
        sheet->QWidget::setVisible(true);
    }
    if (old != nullptr && old != sheet) old->QWidget::setVisible(false);
    // A sheet whose tab is hidden leaves the bar with no active sheet.
    active_ = (sheet != nullptr && sheet->tabVisible()) ? sheet : nullptr;
    if (focusInOld && old != active_) {
        if (active_ != nullptr) {
            active_->setFocus();
            // The first widget after the sheet in the focus chain gets focus only if it lies
            // inside the sheet; otherwise the sheet itself keeps it.
            if (QWidget* first = active_->nextInFocusChain(); first != nullptr && active_->isAncestorOf(first))
                first->setFocus();
        } else {
            setFocus();
        }
    }
    if (old != active_) emit OnChange();
    // With no active sheet the visible index is -1 and nothing scrolls.
    MakeTabVisible(active_);
}

void TShortcutBar::SelectTab(TShortcutSheet* sheet)
{
    if (!CanChange()) return;
    const int target = visibleIndexOf(sheet);
    // The slide runs before the switch, while the old page still shows, and only with an active
    // sheet, the option set, a showable target and a visible bar.
    if (active_ != nullptr && (options_ & soAnimatedSheets) && target >= 0 && isVisible()) slideTabs(target);
    ChangeActiveSheet(sheet);
    LayoutSheets();
}

void TShortcutBar::slideTabs(int target)
{
    const int activeIndex = visibleIndexOf(active_);
    if (target == activeIndex) return;
    const TabLayout layout = tabLayout();
    const int pitch = layout.tabHeight + layout.gap;
    // A target above slides the tabs after it down; a target below slides the tabs up to it up.
    const bool down = target < activeIndex;
    // Active at 1, target 4: tabs 2 to 4 move up. Active at 3, target 0: tabs 1 to 3 move down.
    // goal is their count times the pitch.
    slideFirst_ = down ? target + 1 : activeIndex + 1;
    slideLast_ = down ? activeIndex : target;
    const int goal = pitch * (slideLast_ - slideFirst_ + 1);
    const auto start = kv::clock().steadyNow();
    int moved = 0, step = 1;
    for (;;) {
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(kv::clock().steadyNow() - start);
        const int elapsedMs = static_cast<int>(elapsed.count());
        // The clock alone ends the slide, so a step of 0 cannot keep it running.
        if (elapsedMs >= kSlideMs || moved >= goal) break;
        // The step is capped so moved never passes goal.
        moved += std::min(step, goal - moved);
        slideShift_ = down ? moved : -moved;
        // repaint paints at once, so each step is seen inside this loop.
        repaint();
        // Goal 63, 1 pixel moved after 10 ms: 62 pixels left in 115 ms gives 62 * 10 / (115 * 1) =
        // 5.
        step = NextSlideStep(goal - moved, kSlideMs - elapsedMs, moved, elapsedMs);
    }
    // An empty range (first 0, last -1) stops paintTab from shifting any tab.
    slideFirst_ = 0;
    slideLast_ = -1;
    slideShift_ = 0;
}

void TShortcutBar::scrollBy(int delta)
{
    // Not clamped here; LayoutSheets shows the scroll buttons from the new offset.
    scroll_ += delta;
    LayoutSheets();
}

void TShortcutBar::MakeTabVisible(TShortcutSheet* sheet)
{
    const int n = visibleIndexOf(sheet);
    if (n < 0) return;
    // Uses the buttons' visibility from the last layout; ScrollToShowTab leaves the offset
    // unchanged for an unknown sheet.
    const int offset = ScrollToShowTab(tabLayout(), n, {up_->isVisibleTo(this), down_->isVisibleTo(this)},
                                       up_->height());
    if (offset == scroll_) return;
    scroll_ = offset;
    LayoutSheets();
}

void TShortcutBar::LayoutSheets()
{
    const TabLayout layout = tabLayout();
    const QPoint origin = contentsRect().topLeft();
    const BarRect page = PageRect(layout);
    const QRect pageRect = page.isEmpty() ? QRect() : toQRect(page).translated(origin);
    // Every sheet gets the same page rectangle; only the active one is visible.
    for (TShortcutSheet* sheet : sheets_) sheet->placeByBar(pageRect, options_ & soFlatTabs);
    // client.right is the client width, as the client starts at 0.
    const int width = layout.client.right;
    up_->setGeometry(origin.x(), origin.y(), width, kScrollButtonHeight);
    down_->setGeometry(origin.x(), origin.y() + layout.client.bottom - kScrollButtonHeight, width,
                       kScrollButtonHeight);
    // Raised so the buttons stay above the sheet pages they overlap.
    up_->raise();
    down_->raise();
    const ScrollButtonNeed need = ScrollButtonsNeeded(layout);
    up_->setVisible(need.up);
    down_->setVisible(need.down);
    // The lists lay themselves out on the width and scroll buttons of their new page.
    for (TShortcutList* list : findChildren<TShortcutList*>()) list->LayoutItems();
    updateAccelerators();
    update();
}

void TShortcutBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor background = palette().color(QPalette::Dark);
    paintFrame(painter);
    const QRect client = contentsRect();
    // The dark palette colour fills the client; with no active sheet or no showable tab nothing
    // else is drawn.
    painter.fillRect(client, background);
    const int count = static_cast<int>(showableSheets().size());
    if (active_ == nullptr || count == 0) return;
    const SystemBevelColors system{toRgb(palette().color(QPalette::Button)), toRgb(palette().color(QPalette::Dark)),
                                   toRgb(palette().color(QPalette::Light))};
    const BevelColors bevel = CalcBevelColors(toRgb(tabColor_), system);
    // Clipping keeps scrolled or sliding tabs off the frame rings.
    painter.setClipRect(client);
    for (int n = 0; n < count; ++n) paintTab(painter, n, bevel);
}

void TShortcutBar::paintTab(QPainter& painter, int n, const BevelColors& bevel)
{
    QRect r = GetTabRect(n);
    // The emptiness test uses the unshifted rectangle; the slide shift is applied after it.
    if (r.isEmpty()) return;
    if (n >= slideFirst_ && n <= slideLast_) r.translate(0, slideShift_);
    const bool buttons = options_ & soButtonTabs;
    TabLook look = (options_ & soFlatTabs) ? TabLook::Flat : TabLook::Normal;
    // With button tabs, the tab both hovered and pressed looks pressed; hovered with no press
    // anywhere it looks raised; any other tab keeps the flat or normal look.
    if (buttons && n == hotTab_ && n == pressedTab_) look = TabLook::PressedButton;
    else if (buttons && n == hotTab_ && pressedTab_ < 0) look = TabLook::RaisedButton;
    const bool hotCaption = (options_ & soHotTabs) && n == hotTab_ && pressedTab_ < 0;
    QColor captionColour = hotCaption ? QColor(0x00, 0x00, 0x80) : palette().color(QPalette::ButtonText);
    // The tab is rendered whole into an image of its size, then drawn at its top-left corner.
    const QImage tab = DrawTab(r.size(), look, TabLookColors{tabColor_, bevel}, showableSheets()[static_cast<std::size_t>(n)]->caption(),
                               font(), captionColour);
    painter.drawImage(r.topLeft(), tab);
}

void TShortcutBar::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    LayoutSheets();
}

void TShortcutBar::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // Overwrites any height given to setTabHeight.
        tabHeight_ = TabHeightForFont(QFontInfo(font()).pixelSize());
        LayoutSheets();
    }
}

} // namespace kv::uikit
