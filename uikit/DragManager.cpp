/*
 * Holds the single in-process drag. Its life runs begin, then any number of moveTo calls, then
 * drop or cancel, which both end in finish. begin sets the forbidden override cursor and finish
 * restores it once, so the two stay paired. target_ and source_ are QPointers, so a widget
 * destroyed mid-drag reads as null.
 */
#include "uikit/DragManager.h"

#include <QApplication>
#include <QCursor>

#include <utility>

namespace kv::uikit {

DragManager& DragManager::instance()
{
    static DragManager manager;
    return manager;
}

void DragManager::begin(QWidget* source, std::function<void(bool dropped)> ended)
{
    // Cancelling first runs the old callback with false and restores its override cursor before a
    // new one is set.
    if (dragging_) cancel();
    dragging_ = true;
    accepted_ = false;
    source_ = source;
    ended_ = std::move(ended);
    QApplication::setOverrideCursor(Qt::ForbiddenCursor);
}

void DragManager::moveTo(QPoint globalPos)
{
    if (!dragging_) return;
    lastPos_ = globalPos;
    QWidget* target = targetAt(globalPos);
    setTarget(target);
    // targetAt returns only DragTarget widgets, so the cast here gives a usable pointer.
    accepted_ = target && dynamic_cast<DragTarget*>(target)->dragMoveOver(target->mapFromGlobal(globalPos));
    // dragMoveOver may end the drag. After that the cursor was already restored and must not be
    // changed.
    if (dragging_) QApplication::changeOverrideCursor(accepted_ ? Qt::DragMoveCursor : Qt::ForbiddenCursor);
}

void DragManager::drop(QPoint globalPos)
{
    if (!dragging_) return;
    moveTo(globalPos);
    // target_ turns null if the target widget was destroyed during the move.
    const bool dropped = accepted_ && target_;
    if (dropped) dynamic_cast<DragTarget*>(target_.data())->dragDropped(target_->mapFromGlobal(globalPos));
    finish(dropped);
}

void DragManager::cancel()
{
    if (dragging_) finish(false);
}

QWidget* DragManager::targetAt(QPoint globalPos)
{
    // The search climbs from the widget under the cursor to the nearest enabled DragTarget
    // ancestor.
    for (QWidget* widget = QApplication::widgetAt(globalPos); widget; widget = widget->parentWidget())
        if (dynamic_cast<DragTarget*>(widget) && widget->isEnabled()) return widget;
    return nullptr;
}

void DragManager::setTarget(QWidget* target)
{
    if (target == target_) return;
    QPointer<QWidget> old = std::exchange(target_, target);
    // The old target hears dragLeft only if it still exists.
    if (old) dynamic_cast<DragTarget*>(old.data())->dragLeft();
}

void DragManager::finish(bool dropped)
{
    // Clearing the target sends dragLeft to any target still under the cursor.
    setTarget(nullptr);
    dragging_ = false;
    accepted_ = false;
    source_ = nullptr;
    QApplication::restoreOverrideCursor();
    // The callback may start another drag: take it out first.
    if (std::function<void(bool)> ended = std::exchange(ended_, {})) ended(dropped);
}

} // namespace kv::uikit
