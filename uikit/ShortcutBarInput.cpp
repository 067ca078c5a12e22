// The shortcut bar's mouse, drag and keyboard handling: pressed and hot tabs, the hover check that
// notices the mouse leaving, the switch to a tab something is dragged over, and the accelerators.

#include "uikit/ShortcutBar.h"
#include "uikit/ShortcutSheet.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QShortcutEvent>

#include <algorithm>
#include <exception>

namespace kv::uikit {

namespace {

// A handler run by a click, a timer or a key must not leave through the event loop.
template <class Action>
void guarded(Action&& action)
{
    try {
        action();
    } catch (const std::exception&) {
    }
}

} // namespace

void TShortcutBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return QFrame::mousePressEvent(event);
    const int tab = TabAtPoint(event->position().toPoint());
    if (tab < 0) return;
    pressedTab_ = tab;
    setHotTab(tab);
    update();
}

void TShortcutBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && pressedTab_ >= 0) {
        setHotTab(TabAtPoint(event->position().toPoint()));
        const int pressed = pressedTab_;
        pressedTab_ = -1;
        if (pressed == hotTab_) guarded([&] { SelectTab(showableSheets()[static_cast<std::size_t>(pressed)]); });
        update();
    }
    QFrame::mouseReleaseEvent(event);
}

void TShortcutBar::mouseMoveEvent(QMouseEvent* event)
{
    trackMouse(event->position().toPoint());
    QFrame::mouseMoveEvent(event);
}

void TShortcutBar::enterEvent(QEnterEvent* event)
{
    trackMouse(event->position().toPoint());
    QFrame::enterEvent(event);
}

void TShortcutBar::leaveEvent(QEvent* event)
{
    setHotTab(-1);
    pressedTab_ = -1;
    hoverTimer_->stop();
    QFrame::leaveEvent(event);
}

void TShortcutBar::trackMouse(QPoint local)
{
    const int tab = TabAtPoint(local);
    setHotTab(tab);
    // The hand shows over any tab; elsewhere the bar shows the cursor it inherits.
    if (tab >= 0 && cursor().shape() != Qt::PointingHandCursor) {
        setCursor(Qt::PointingHandCursor);
    } else if (tab < 0 && cursor().shape() == Qt::PointingHandCursor) {
        unsetCursor();
    }
}

void TShortcutBar::setHotTab(int tab)
{
    if (tab == hotTab_) return;
    // While another widget holds the mouse, the pointer over the bar is only passing by.
    if (QWidget* grabber = QWidget::mouseGrabber(); grabber != nullptr && grabber != this) return;
    hotTab_ = tab;
    update();
    if (tab < 0) {
        hoverTimer_->stop();
    } else if (!hoverTimer_->isActive()) {
        hoverTimer_->start();
    }
}

// The leave notification is not always delivered (a window popping up over the bar, a fast move off
// the screen's edge), so a hot tab is checked against the cursor every 100 ms.
void TShortcutBar::hoverTick()
{
    if (QWidget::mouseGrabber() != nullptr || QGuiApplication::mouseButtons() != Qt::NoButton) return;
    if (contentsRect().contains(mapFromGlobal(QCursor::pos()))) return;
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(this, &leave);
}

bool TShortcutBar::dragMoveOver(QPoint local)
{
    if (TabAtPoint(local) >= 0 && !dragSwitchTimer_->isActive()) dragSwitchTimer_->start();
    return false;
}

void TShortcutBar::dragLeft()
{
    dragSwitchTimer_->stop();
}

void TShortcutBar::dragSwitchTick()
{
    const DragManager& drag = DragManager::instance();
    // The kit's drags feed the cursor's place to the manager; the pointer itself may not have moved.
    const QPoint global = drag.isDragging() ? drag.lastGlobalPos() : QCursor::pos();
    selectTabAt(mapFromGlobal(global));
}

void TShortcutBar::selectTabAt(QPoint local)
{
    const int tab = TabAtPoint(local);
    if (tab < 0) return;
    guarded([&] { SelectTab(showableSheets()[static_cast<std::size_t>(tab)]); });
}

// One window shortcut per distinct accelerator: the toolkit then keeps Alt+letter from the focused
// control, and a disabled or hidden bar does not answer.
void TShortcutBar::updateAccelerators()
{
    std::vector<QKeySequence> keys;
    for (const TShortcutSheet* sheet : showableSheets()) {
        const QKeySequence key = QKeySequence::mnemonic(sheet->caption());
        if (!key.isEmpty() && std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
    }
    if (keys == acceleratorKeys_) return;
    for (int id : acceleratorIds_) releaseShortcut(id);
    acceleratorIds_.clear();
    acceleratorKeys_ = std::move(keys);
    for (const QKeySequence& key : acceleratorKeys_) acceleratorIds_.push_back(grabShortcut(key, Qt::WindowShortcut));
}

bool TShortcutBar::acceleratorTyped(const QKeySequence& key)
{
    for (TShortcutSheet* sheet : showableSheets()) {
        if (QKeySequence::mnemonic(sheet->caption()) != key) continue;
        guarded([&] { SelectTab(sheet); });
        return true;
    }
    return false;
}

bool TShortcutBar::event(QEvent* event)
{
    if (event->type() == QEvent::Shortcut) {
        const auto* shortcut = static_cast<QShortcutEvent*>(event);
        if (std::find(acceleratorIds_.begin(), acceleratorIds_.end(), shortcut->shortcutId()) != acceleratorIds_.end())
            return acceleratorTyped(shortcut->key());
    }
    return QFrame::event(event);
}

} // namespace kv::uikit
