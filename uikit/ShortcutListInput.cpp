// The shortcut list's mouse, keyboard and drag handling, and the process's one item drag.

#include "uikit/ShortcutList.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QtGlobal>

#include <cstdlib>
#include <exception>

namespace kv::uikit {

namespace {

// One item drag and one drop marker for the whole process, as there is one mouse.
struct ItemDrag {
    // True from beginItemDrag until the DragManager's end callback runs endItemDrag.
    bool running = false;
    TShortcutItem* dragged = nullptr;
    // A QPointer, so a destroyed list reads as null here.
    QPointer<TShortcutList> markerList;
    DropPosition marker;
    // The item a kind 1 drop inserts before; dragDropped finds its index through IndexOf.
    TShortcutItem* markerTarget = nullptr;
};

ItemDrag& itemDrag()
{
    static ItemDrag drag;
    return drag;
}

// Handlers are the caller's code: whatever they throw stops here, never in the event loop.
template <class Handler>
void guarded(const char* what, Handler&& handler)
{
    try {
        handler();
    } catch (const std::exception& error) {
        // The error is logged and swallowed; the caller goes on as if the handler had returned
        // normally.
        qWarning("TShortcutList: %s failed: %s", what, error.what());
    } catch (...) {
        qWarning("TShortcutList: %s failed", what);
    }
}

// The character a caption marks with '&' ("&&" is a plain ampersand); null when none.
QChar accelerator(const QString& caption)
{
    // The limit i + 1 < size means a trailing '&' marks nothing. For "Save && E&xit", the "&&" is
    // skipped and 'x' is returned.
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != u'&') continue;
        if (caption[i + 1] != u'&') return caption[i + 1];
        ++i;
    }
    return {};
}

QChar typedChar(const QKeyEvent& key)
{
    // The text is used first. When the event carries none, the key codes for A to Z and 0 to 9
    // equal their uppercase characters.
    if (!key.text().isEmpty()) return key.text().front();
    const int code = key.key();
    if ((code >= Qt::Key_A && code <= Qt::Key_Z) || (code >= Qt::Key_0 && code <= Qt::Key_9)) return QChar(code);
    return {};
}

// The marker's strokes reach one pixel past its right edge and a few above and below its middle.
QRect markerArea(const BarRect& r)
{
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top).adjusted(-1, -5, 2, 5);
}

} // namespace

bool TShortcutList::itemDragging() noexcept { return itemDrag().running; }

TShortcutItem* TShortcutList::draggedItem() noexcept { return itemDrag().dragged; }

TShortcutList* TShortcutList::dropMarkerList() noexcept { return itemDrag().markerList.data(); }

DropPosition TShortcutList::dropMarker() noexcept { return itemDrag().marker; }

TShortcutList::~TShortcutList()
{
    // The items die with the collection without telling this list, so the shared drag state
    // forgets them here.
    ItemDrag& drag = itemDrag();
    // The same forgetting that itemRemoved does for one item, repeated for every item the list
    // still holds.
    for (int i = 0; i < items_.GetCount(); ++i) {
        TShortcutItem* item = items_.GetItem(i);
        if (drag.dragged == item) drag.dragged = nullptr;
        if (drag.markerTarget == item) showDropMarker(nullptr, {}, nullptr);
    }
    // A drag started from this list must not outlive it as the DragManager's source.
    if (DragManager::instance().source() == this) DragManager::instance().cancel();
    if (drag.markerList == this) showDropMarker(nullptr, {}, nullptr);
}

void TShortcutList::itemRemoved(TShortcutItem* item)
{
    // A removed hot item also drops the hover or press state that was drawn for it.
    if (hot_ == item) {
        hot_ = nullptr;
        hotState_ = 0;
        update();
    }
    if (clicked_ == item) clicked_ = nullptr;
    ItemDrag& drag = itemDrag();
    if (drag.dragged == item) drag.dragged = nullptr;
    if (drag.markerTarget == item) showDropMarker(nullptr, {}, nullptr);
}

void TShortcutList::setHot(TShortcutItem* item)
{
    if (item == hot_) return;
    hot_ = item;
    update();
}

void TShortcutList::UpdateHotItem(QPoint local)
{
    if (!inside_) return;
    // The list that drags an item leaves its own hot tracking alone until the drop.
    if (pressed_ && itemDragging()) return;
    TShortcutItem* h = ItemAtPoint(local);
    const int before = hotState_;
    // 0 to 1: hovering an enabled item while not pressed. 0 to 2: pressed over the hot item again.
    // State 1 follows the hover among enabled items. In state 2, moving past the threshold starts
    // a drag, and moving off the item falls back to 0 while hot_ is kept, so returning to the item
    // presses it again.
    switch (hotState_) {
    case 0:
        if (!pressed_ && h && h->Enabled) {
            setHot(h);
            hotState_ = 1;
        } else if (pressed_ && h && h == hot_) {
            hotState_ = 2;
        }
        break;
    case 1:
        if (pressed_) break;
        if (h && !h->Enabled) h = nullptr;
        setHot(h);
        // While OnClick runs, clicked_ is set, so the raised state survives moving off every item.
        if (!hot_ && !clicked_) hotState_ = 0;
        break;
    case 2: {
        if (!pressed_) break;
        const QPoint moved = local - pressPoint_;
        // With threshold 4, a move of (5, 0) starts a drag and (4, 4) does not.
        if ((std::abs(moved.x()) > kDragThreshold || std::abs(moved.y()) > kDragThreshold) && CanReorder()) {
            hotState_ = 0;
            beginItemDrag(local);
            return;
        }
        if (h != hot_) hotState_ = 0;
        break;
    }
    default:
        break;
    }
    if (hotState_ != before) update();
}

bool TShortcutList::CanReorder()
{
    if (!allowReorder_) return false;
    bool allow = true;
    // Starts as true, so a handler that leaves the flag alone allows the drag; hot_ is the item
    // about to be dragged.
    if (OnReordering) guarded("OnReordering", [&] { OnReordering(*this, hot_, allow); });
    return allow;
}

void TShortcutList::beginItemDrag(QPoint local)
{
    DragManager& drags = DragManager::instance();
    // begin() ends a drag already running, which resets the shared state: fill it in afterwards.
    drags.begin(this, [](bool) { endItemDrag(); });
    ItemDrag& drag = itemDrag();
    drag.running = true;
    drag.dragged = hot_;
    update();
    // The starting point is reported at once instead of waiting for the next mouse move.
    drags.moveTo(mapToGlobal(local));
}

void TShortcutList::endItemDrag()
{
    ItemDrag& drag = itemDrag();
    drag.running = false;
    drag.dragged = nullptr;
    showDropMarker(nullptr, {}, nullptr);
}

void TShortcutList::showDropMarker(TShortcutList* list, const DropPosition& position, TShortcutItem* target)
{
    ItemDrag& drag = itemDrag();
    // Repaints only when the list or rectangle changes: the old list's old marker area and the new
    // list's new one. Repeated identical positions cost no painting.
    if (drag.markerList != list || drag.marker.rect != position.rect) {
        if (drag.markerList) drag.markerList->update(markerArea(drag.marker.rect));
        drag.markerList = list;
        if (list) list->update(markerArea(position.rect));
    }
    // Kind and target are stored even when the rectangle is unchanged, since equal rectangles can
    // come with different targets.
    drag.marker = position;
    drag.markerTarget = target;
}

void TShortcutList::click(TShortcutItem* item)
{
    // The QPointer becomes null if the handler deletes the list, which the check below relies on.
    const QPointer<TShortcutList> self(this);
    clicked_ = item;
    guarded("OnClick", [this] { emit OnClick(); });
    // The handler may have deleted the list.
    if (self) clicked_ = nullptr;
}

bool TShortcutList::DialogChar(QChar key)
{
    // typedChar returns a null QChar when no character was typed, and that must match nothing.
    if (!isEnabled() || !isVisible() || key.isNull()) return false;
    const QString typed(key);
    for (int i = 0; i < items_.GetCount(); ++i) {
        TShortcutItem* item = items_.GetItem(i);
        const QChar marked = accelerator(item->Caption());
        if (!item->Enabled || marked.isNull()) continue;
        if (QString(marked).compare(typed, Qt::CaseInsensitive) == 0) {
            click(item);
            return true;
        }
    }
    return false;
}

void TShortcutList::mouseEnter()
{
    // A press keeps inside_ unchanged until release; the leave check still starts.
    if (!pressed_) inside_ = true;
    if (!leaveCheck_.isActive()) leaveCheck_.start();
}

void TShortcutList::mouseLeave()
{
    // A held press keeps the list entered. cancelMode clears pressed_ first so that the leave goes
    // through.
    if (pressed_) return;
    leaveCheck_.stop();
    setHot(nullptr);
    hotState_ = 0;
    inside_ = false;
}

void TShortcutList::cancelMode()
{
    pressed_ = false;
    mouseLeave();
}

void TShortcutList::checkMouseLeft()
{
    // While any widget grabs the mouse or a drag runs, the cursor position says nothing about
    // leaving.
    const bool grabbed = QWidget::mouseGrabber() != nullptr || DragManager::instance().isDragging();
    if (!grabbed && !rect().contains(mapFromGlobal(QCursor::pos()))) mouseLeave();
}

void TShortcutList::mouseMoveEvent(QMouseEvent* event)
{
    DragManager& drags = DragManager::instance();
    if (drags.isDragging() && drags.source() == this) {
        drags.moveTo(event->globalPosition().toPoint());
        return;
    }
    if (!inside_ && !pressed_ && event->buttons() == Qt::NoButton) mouseEnter();
    UpdateHotItem(event->position().toPoint());
}

void TShortcutList::mousePressEvent(QMouseEvent* event)
{
    const Qt::MouseButton button = event->button();
    // Other buttons go to the default handling.
    if (button != Qt::LeftButton && button != Qt::RightButton) return QWidget::mousePressEvent(event);
    const QPoint at = event->position().toPoint();
    mouseEnter();
    UpdateHotItem(at);
    // Empty space belongs to the parent: it sees the press (and the release) as its own.
    if (!clicked_ && !hot_) return event->ignore();
    // Only the left button presses, and only when no widget holds the mouse grab; a right press is
    // just accepted.
    if (button == Qt::LeftButton && !QWidget::mouseGrabber()) {
        pressed_ = true;
        hotState_ = 2;
        pressPoint_ = at;
        update();
    }
    event->accept();
}

void TShortcutList::mouseReleaseEvent(QMouseEvent* event)
{
    DragManager& drags = DragManager::instance();
    if (drags.isDragging() && drags.source() == this) {
        pressed_ = false;
        // pressed_ is cleared before the drop so this list's hot tracking resumes once the drag is
        // over.
        drags.drop(event->globalPosition().toPoint());
        return;
    }
    const Qt::MouseButton button = event->button();
    if (button != Qt::LeftButton && button != Qt::RightButton) return QWidget::mouseReleaseEvent(event);
    if (button == Qt::LeftButton) pressed_ = false;
    if (!clicked_ && !hot_) return event->ignore();
    event->accept();
    if (button != Qt::LeftButton) return;
    const QPoint at = event->position().toPoint();
    // hot_ is preferred, with clicked_ as the fallback when hot_ is null.
    TShortcutItem* target = hot_ ? hot_ : clicked_;
    if (ItemAtPoint(at) == target) {
        hotState_ = 1;
        update();
        // No click comes while any item drag is running.
        if (!itemDragging()) click(target);
    } else {
        UpdateHotItem(at);
    }
}

void TShortcutList::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    mouseLeave();
}

void TShortcutList::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    cancelMode();
}

bool TShortcutList::eventFilter(QObject* watched, QEvent* event)
{
    // The list's place depends on its sheet's size, so a parent resize lays the items out again.
    if (watched == watchedParent_ && event->type() == QEvent::Resize) LayoutItems();
    if (watched == watchedWindow_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers modifiers = key->modifiers();
        // Ctrl and Meta combinations are left alone. Returning true consumes the key so the window
        // does not also handle it.
        if ((modifiers & Qt::AltModifier) && !(modifiers & (Qt::ControlModifier | Qt::MetaModifier)) &&
            DialogChar(typedChar(*key)))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

bool TShortcutList::dragMoveOver(QPoint local)
{
    // A drag hovering over the list counts as the mouse entering it.
    if (!inside_ && !pressed_) mouseEnter();
    UpdateHotItem(local);
    ItemDrag& drag = itemDrag();
    // Drags that are not item drags are refused.
    if (!drag.running) return false;
    bool accept = true;
    if (OnAcceptItem) guarded("OnAcceptItem", [&] { OnAcceptItem(*this, drag.dragged, accept); });
    if (!accept) return false;
    const DropPosition position = GetDropPosition(itemRects(), local.x(), local.y(), spacing(), width(), height());
    showDropMarker(this, position, items_.GetItem(position.item));
    // Even a refused point (kind 0) moves the marker state to this list, and dragDropped then
    // ignores it.
    return position.kind == 1 || position.kind == 2;
}

void TShortcutList::dragLeft() { mouseLeave(); }

void TShortcutList::dragDropped(QPoint)
{
    ItemDrag& drag = itemDrag();
    TShortcutList* list = drag.markerList.data();
    // The drop goes into the list that last showed the marker, which is not necessarily this one.
    if (!drag.running || !drag.dragged || drag.marker.kind == 0 || !list) return;
    TShortcutItems& items = list->Items();
    // The copy is placed before the original is removed, so within one list the target index is
    // read while the dragged item still counts.
    TShortcutItem* added = drag.marker.kind == 2 ? items.Add() : items.Insert(items.IndexOf(drag.markerTarget));
    TShortcutItem* dragged = drag.dragged;
    added->Assign(*dragged);
    // Removed only after Assign, since the copy reads from it.
    dragged->collection()->Remove(dragged);
    // The signal comes from the list the drop was delivered to, carrying the new item.
    guarded("OnReorder", [this, added] { emit OnReorder(added); });
}

} // namespace kv::uikit
