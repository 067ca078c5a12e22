#include "uikit/ShortcutButton.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace kv::uikit {

TShortcutButton::TShortcutButton(Kind kind, QWidget* parent) : QAbstractButton(parent), kind_(kind)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    resize(extent, extent);
    connect(&repeat_, &QTimer::timeout, this, &TShortcutButton::repeatTick);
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
    repeat_.start(1);
    update();
}

void TShortcutButton::mouseMoveEvent(QMouseEvent* event)
{
    if (!pressed_) return;
    const bool inside = rect().contains(event->position().toPoint());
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
    if (pressed_) release();
    repeat_.stop();
    QAbstractButton::hideEvent(event);
}

void TShortcutButton::repeatTick()
{
    repeated_ = true;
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
    if (!pressed_ && repeated_) return;
    // The timer rests while the handler runs, so a slow handler cannot pile up clicks.
    const bool running = repeat_.isActive();
    repeat_.stop();
    emit clicked(false);
    if (running && pressed_) repeat_.start();
}

} // namespace kv::uikit
