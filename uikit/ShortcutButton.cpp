/*
 * A scroll arrow that clicks by two timers: repeat_ while the mouse holds it, dragScroll_ while a
 * drag rests on it. A press starts repeat_ at 1 ms; each tick marks the press as repeated, slows
 * to 150 ms and clicks while the mouse is pressed and inside. Release clicks only when no tick has
 * fired, and drag ticks click through the dragScrolling_ flag. clickIfAllowed is the one gate
 * every click passes: it stops both timers around the clicked signal and restarts them only if the
 * button is still visible.
 */
#include "uikit/ShortcutButton.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace kv::uikit {

TShortcutButton::TShortcutButton(Kind kind, QWidget* parent) : QAbstractButton(parent), kind_(kind)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    // Square, with the side of a scroll bar's width in the current style.
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    resize(extent, extent);
    repeat_.setObjectName("repeatTimer");
    connect(&repeat_, &QTimer::timeout, this, &TShortcutButton::repeatTick);
    dragScroll_.setObjectName("dragScrollTimer");
    dragScroll_.setInterval(150);
    connect(&dragScroll_, &QTimer::timeout, this, &TShortcutButton::dragScrollTick);
    // Starts hidden; the owning list shows it only when there is something to scroll to.
    hide();
}

QSize TShortcutButton::sizeHint() const
{
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    return {extent, extent};
}

void TShortcutButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    // Sunken only while pressed with the pointer inside, so dragging off the button shows it
    // raised again.
    option.state |= (pressed_ && inside_) ? QStyle::State_Sunken : QStyle::State_Raised;
    painter.fillRect(rect(), palette().button());
    style()->drawPrimitive(QStyle::PE_PanelButtonBevel, &option, &painter, this);
    style()->drawPrimitive(kind_ == Up ? QStyle::PE_IndicatorArrowUp : QStyle::PE_IndicatorArrowDown, &option,
                           &painter, this);
}

void TShortcutButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    pressed_ = true;
    inside_ = true;
    repeated_ = false;
    // A 1 ms interval makes the first click come from the timer almost at once rather than from
    // this handler.
    repeat_.start(1);
    update();
}

void TShortcutButton::mouseMoveEvent(QMouseEvent* event)
{
    if (!pressed_) return;
    const bool inside = rect().contains(event->position().toPoint());
    // Repaints only when the pointer crosses the button's edge.
    if (inside == inside_) return;
    inside_ = inside;
    update();
}

void TShortcutButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && pressed_) release();
}

void TShortcutButton::hideEvent(QHideEvent* event)
{
    repeat_.stop();
    dragScroll_.stop();
    // The timers are already stopped, so the synthetic release below can click at most once
    // through release.
    if (pressed_) {
        // A button that vanishes under a held mouse lets go as if the mouse had been released.
        const QPointF at(-1, -1);
        // The point (-1,-1) lies outside the button, so the release looks like one made off it.
        QMouseEvent up(QEvent::MouseButtonRelease, at, mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(this, &up);
    }
    QAbstractButton::hideEvent(event);
}

bool TShortcutButton::dragMoveOver(QPoint)
{
    // A hidden arrow refuses, so a drag cannot settle on a button that is not shown.
    if (!isVisible()) return false;
    if (!dragScroll_.isActive()) dragScroll_.start();
    return true;
}

void TShortcutButton::dragScrollTick()
{
    const DragManager& drag = DragManager::instance();
    // There is no leave call for drags here, so the timer stops itself once the drag ends or moves
    // to another target.
    if (!drag.isDragging() || drag.target() != this) {
        dragScroll_.stop();
        return;
    }
    // Lets the click past the gate in clickIfAllowed, which would otherwise refuse it because the
    // mouse is not pressed.
    dragScrolling_ = true;
    clickIfAllowed();
    dragScrolling_ = false;
}

void TShortcutButton::repeatTick()
{
    repeated_ = true;
    // Only the first tick comes after 1 ms; every later one after 150 ms.
    repeat_.setInterval(150);
    if (pressed_ && inside_ && isVisible()) clickIfAllowed();
}

void TShortcutButton::release()
{
    pressed_ = false;
    inside_ = false;
    repeat_.stop();
    clickIfAllowed();
    update();
}

void TShortcutButton::clickIfAllowed()
{
    // Refuses only a mouse-up click after a repeat: a quick press and release gives one click, a
    // held press gives its ticks and nothing on release.
    if (!pressed_ && repeated_ && !dragScrolling_) return;
    // The timers rest while the handler runs, so a slow handler cannot pile up clicks.
    const bool repeating = repeat_.isActive(), dragging = dragScroll_.isActive();
    repeat_.stop();
    dragScroll_.stop();
    emit clicked(false);
    // The handler may have hidden the button, which ends both for good.
    if (!isVisible()) return;
    // Repeat resumes only if the mouse is still down after the handler.
    if (repeating && pressed_) repeat_.start();
    if (dragging) dragScroll_.start();
}

} // namespace kv::uikit
