/*
 * Shows a sheet's shortcut items in a column, scrolled by two arrow buttons. LayoutItems fills the
 * sheet, places the arrows and gives each item its Left and Top, starting at scroll_ plus half the
 * spacing. Every rectangle, hit test and scroll step is derived again from those stored positions
 * through measure. ScrollBy animates a move by repainting with scrollShift_, then moves every Top
 * and scroll_ by the full delta. The list installs itself as an event filter on its parent and its
 * window, and follows reparenting.
 */
#include "uikit/ShortcutList.h"

#include "runtime/core/Seams.h"
#include "uikit/ImageList.h"
#include "uikit/ShortcutBar.h"
#include "uikit/ShortcutButton.h"
#include "uikit/ShortcutSheet.h"

#include <QEvent>
#include <QFontMetrics>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>

namespace kv::uikit {

namespace {

// BarRect keeps right and bottom exclusive: left 2, right 10 gives width 8.
QRect listRect(const BarRect& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

// Null when the list has no parent or the parent is not a sheet.
TShortcutSheet* sheetOf(const QWidget& list) { return qobject_cast<TShortcutSheet*>(list.parentWidget()); }

} // namespace

TShortcutList::TShortcutList(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    // A starting size only; LayoutItems gives the list its place once it sits in a sheet.
    resize(100, 100);
    leaveCheck_.setInterval(100);
    connect(&leaveCheck_, &QTimer::timeout, this, &TShortcutList::checkMouseLeft);
    up_ = new TShortcutButton(TShortcutButton::Up, this);
    down_ = new TShortcutButton(TShortcutButton::Down, this);
    connect(up_, &QAbstractButton::clicked, this, &TShortcutList::ScrollUp);
    connect(down_, &QAbstractButton::clicked, this, &TShortcutList::ScrollDown);
    watchParent();
    // Also places the arrows and sets their visibility before anything is shown.
    LayoutItems();
}

void TShortcutList::setItems(const TShortcutItems& items)
{
    items_.Assign(items);
    LayoutItems();
}

void TShortcutList::setStyle(TShortcutStyle style)
{
    if (style == style_) return;
    style_ = style;
    // Item heights differ between styles, so the old scroll position would no longer line up.
    scroll_ = 0;
    LayoutItems();
}

void TShortcutList::setLargeImages(TImageList* images) { setImages(largeImages_, images); }

void TShortcutList::setSmallImages(TImageList* images) { setImages(smallImages_, images); }

void TShortcutList::setImages(QPointer<TImageList>& slot, TImageList* images)
{
    // Setting the same list again returns here, so its signals are never connected twice.
    if (slot == images) return;
    // Drops every connection from the old list to this one.
    if (slot) slot->disconnect(this);
    slot = images;
    if (images) {
        connect(images, &TImageList::changed, this, &TShortcutList::LayoutItems);
        // The QPointer is already empty when this runs; the layout falls back on the default size.
        connect(images, &QObject::destroyed, this, &TShortcutList::LayoutItems);
    }
    LayoutItems();
}

TImageList* TShortcutList::images() const
{
    // Every style but ssLargeImages takes the small list.
    return style_ == ssLargeImages ? largeImages_.data() : smallImages_.data();
}

ImageSize TShortcutList::imageSize() const
{
    if (const TImageList* list = images()) return {list->Width(), list->Height()};
    // With no image list set, the style's default size is used.
    return DefaultImageSize(style_);
}

bool TShortcutList::buttonItems() const
{
    const TShortcutSheet* sheet = sheetOf(*this);
    return sheet && sheet->shortcutBar() && (sheet->shortcutBar()->Options() & soButtonItems);
}

QColor TShortcutList::Color() const
{
    if (!parentColor_) return colour_;
    const QWidget* parent = parentWidget();
    // Without a parent the list's own window colour is used.
    if (!parent) return palette().color(QPalette::Window);
    // A sheet has no face of its own: the bar's colour (the button shadow) shows through it.
    if (const TShortcutSheet* sheet = sheetOf(*this); sheet && sheet->shortcutBar())
        return sheet->shortcutBar()->palette().color(QPalette::Dark);
    return parent->palette().color(parent->backgroundRole());
}

void TShortcutList::setColor(const QColor& colour)
{
    colour_ = colour;
    parentColor_ = false;
    update();
}

void TShortcutList::setParentColor(bool on)
{
    // Turning inheritance off keeps the colour now shown, so nothing changes on screen.
    if (!on) colour_ = Color();
    parentColor_ = on;
    update();
}

void TShortcutList::setFontColor(const QColor& colour)
{
    fontColor_ = colour;
    update();
}

TShortcutList::Measured TShortcutList::measure(const TShortcutItem& item) const
{
    // An empty caption still takes the room of one blank.
    const QString caption = item.Caption().isEmpty() ? QStringLiteral(" ") : item.Caption();
    const QFontMetrics metrics(font());
    QSize text;
    // Small images put the caption on one line; other styles wrap it to the list's width, with a
    // bound tall enough that nothing is cut.
    if (style_ == ssSmallImages) {
        text = metrics.size(Qt::TextSingleLine, caption);
    } else {
        text = metrics.boundingRect(QRect(0, 0, width(), INT_MAX / 2), Qt::TextWordWrap | Qt::AlignHCenter | Qt::TextShowMnemonic, caption).size();
    }
    Measured m;
    // Built from the item's stored Left and Top, so results hold only after LayoutItems has run.
    m.rects = ItemGeometry(style_, item.Left, item.Top, imageSize(), text.width(), text.height(), width());
    m.highlight = HighlightRect(m.rects, buttonItems(), spacing(), width());
    return m;
}

QRect TShortcutList::GetImageRect(const TShortcutItem& item) const { return listRect(measure(item).rects.image); }

QRect TShortcutList::GetTextRect(const TShortcutItem& item) const { return listRect(measure(item).rects.text); }

QRect TShortcutList::GetItemRect(const TShortcutItem& item) const { return listRect(measure(item).rects.item); }

QRect TShortcutList::GetHighlightRect(const TShortcutItem& item) const { return listRect(measure(item).highlight); }

std::vector<BarRect> TShortcutList::itemRects() const
{
    std::vector<BarRect> rects;
    rects.reserve(static_cast<std::size_t>(items_.GetCount()));
    // Each call measures every item again with the font.
    for (int i = 0; i < items_.GetCount(); ++i) rects.push_back(measure(*items_.GetItem(i)).rects.item);
    return rects;
}

TShortcutItem* TShortcutList::ItemAtPoint(QPoint point) const
{
    for (int i = 0; i < items_.GetCount(); ++i) {
        TShortcutItem* item = items_.GetItem(i);
        // The first item in order whose rectangle holds the point wins; null when none does.
        if (measure(*item).rects.item.contains(point.x(), point.y())) return item;
    }
    return nullptr;
}

void TShortcutList::LayoutItems()
{
    // setGeometry below sends a resize, whose handler calls LayoutItems again; this flag stops
    // that second pass.
    if (laying_) return;
    laying_ = true;
    // The list always fills its sheet: whatever bounds it was given, it takes its place there again.
    if (const TShortcutSheet* sheet = sheetOf(*this)) {
        const QRect place = listRect(ListRectInSheet(sheet->width(), sheet->height(), buttonItems()));
        if (geometry() != place) setGeometry(place);
    }
    // The arrows sit at the top right and bottom right corners, whatever the list's size.
    up_->move(width() - up_->width(), 0);
    down_->move(width() - down_->width(), height() - down_->height());
    const int s = spacing();
    const ImageSize image = imageSize();
    // With spacing 10, scroll 0 and items 40 and 30 high, the tops become 5 and 55.
    int y = scroll_ + s / 2;
    for (int i = 0; i < items_.GetCount(); ++i) {
        TShortcutItem* item = items_.GetItem(i);
        // Depends only on style, width and image width, so every item gets the same Left.
        item->Left = ItemImageLeft(style_, width(), image.width);
        item->Top = y;
        const BarRect r = measure(*item).rects.item;
        y += s + (r.bottom - r.top);
    }
    laying_ = false;
    // When no item counts as the top one, the list is scrolled to align one.
    if (items_.GetCount() > 0 && !TopItem()) AlignTopItem();
    UpdateScrollButtons();
    update();
}

TShortcutItem* TShortcutList::TopItem() const
{
    return items_.GetItem(TopItemIndex(itemRects(), spacing()));
}

void TShortcutList::AlignTopItem()
{
    if (const int delta = AlignTopDelta(itemRects(), spacing())) ScrollBy(delta);
}

void TShortcutList::ScrollDown()
{
    if (const int delta = ScrollDownDelta(itemRects(), spacing())) ScrollBy(delta);
    // Arrow visibility depends on where the items now are, so it is worked out again after each
    // scroll.
    UpdateScrollButtons();
}

void TShortcutList::ScrollUp()
{
    if (const int delta = ScrollUpDelta(itemRects(), spacing())) ScrollBy(delta);
    UpdateScrollButtons();
}

void TShortcutList::UpdateScrollButtons()
{
    const ScrollButtonNeed need = ListScrollButtonsNeeded(itemRects(), spacing(), height());
    up_->setVisible(need.up);
    down_->setVisible(need.down);
    // Raised so items painted later cannot cover the arrows.
    up_->raise();
    down_->raise();
}

void TShortcutList::ScrollBy(int delta)
{
    if (delta == 0) return;
    const int distance = std::abs(delta);
    const int sign = delta > 0 ? 1 : -1;
    const auto start = kv::clock().steadyNow();
    int moved = 0, step = 1;
    // The clock alone ends the animation, so a step of 0 cannot keep it running.
    for (;;) {
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(kv::clock().steadyNow() - start);
        const int elapsedMs = static_cast<int>(elapsed.count());
        // Ends when the animation time is used up or the whole distance is covered; the final move
        // below happens either way.
        if (elapsedMs >= kScrollAnimationMs || moved >= distance) break;
        if (step > 0) {
            moved += std::min(step, distance - moved);
            // Holds the distance moved so far with delta's sign; repaint paints at once, since
            // this loop never returns to the event loop.
            scrollShift_ = sign * moved;
            repaint();
        }
        // A step of 0 only skips painting on this round; time still runs out.
        step = NextSlideStep(distance - moved, kScrollAnimationMs - elapsedMs, moved, elapsedMs);
    }
    scrollShift_ = 0;
    // The stored positions move only here, all at once: a delta of -40 lifts every Top and scroll_
    // by 40.
    for (int i = 0; i < items_.GetCount(); ++i) items_.GetItem(i)->Top += delta;
    scroll_ += delta;
    update();
}

// Used by BeginUpdate and EndUpdate to hold painting during batched changes.
void TShortcutList::setRedraw(bool on) { setUpdatesEnabled(on); }

void TShortcutList::watchParent()
{
    if (watchedParent_ == parentWidget()) return;
    // When the old parent is also the watched window, its filter stays for that role.
    if (watchedParent_ && watchedParent_ != watchedWindow_) watchedParent_->removeEventFilter(this);
    watchedParent_ = parentWidget();
    if (watchedParent_) watchedParent_->installEventFilter(this);
}

void TShortcutList::watchWindow()
{
    if (watchedWindow_ == window()) return;
    if (watchedWindow_ && watchedWindow_ != watchedParent_) watchedWindow_->removeEventFilter(this);
    watchedWindow_ = window();
    // A list with no parent is its own window and does not filter itself.
    if (watchedWindow_ != this) watchedWindow_->installEventFilter(this);
}

bool TShortcutList::event(QEvent* event)
{
    if (event->type() == QEvent::ParentChange) {
        watchParent();
        watchWindow();
        // A new parent may be another sheet, so the list takes its place there again.
        LayoutItems();
    }
    return QWidget::event(event);
}

void TShortcutList::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayoutItems();
}

void TShortcutList::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Checked again on each show, since reparenting an ancestor can change the window without a
    // ParentChange reaching the list.
    watchWindow();
}

} // namespace kv::uikit
