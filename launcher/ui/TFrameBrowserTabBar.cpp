/*
 * Reorders the tabs of a QTabBar by dragging one tab onto another. A left press on a tab records
 * it in draggedTab_. Once the mouse has moved the start distance, a QDrag runs with this bar's
 * MIME type. While that drag is over the bar, DragOver moves the red marker, DropAt calls moveTab,
 * and EndDrag clears both indices when exec returns. The public steps work without the events too,
 * so the logic can be driven directly.
 */
#include "launcher/ui/TFrameBrowserTabBar.h"

#include <QApplication>
#include <QDrag>
#include <QDragMoveEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

namespace kv::launcher {

TFrameBrowserTabBar::TFrameBrowserTabBar(QWidget* parent)
    : QTabBar(parent)
{
    setAcceptDrops(true);
}

const char* TFrameBrowserTabBar::MimeType()
{
    return "application/x-kovex-browser-tab";
}

bool TFrameBrowserTabBar::BeginDrag(const QPoint& pos, Qt::MouseButtons buttons)
{
    // Cleared before anything else, so a right press or a press between tabs leaves no index from
    // an earlier press.
    draggedTab_ = -1;
    if (buttons & Qt::RightButton)
        return false;
    draggedTab_ = tabAt(pos);
    return draggedTab_ >= 0;
}

bool TFrameBrowserTabBar::DragOver(const QObject* source, const QPoint& pos)
{
    const int target = tabAt(pos);
    if (source != this || target < 0 || target == draggedTab_ || draggedTab_ < 0)
        return false;
    // The marker is recomputed and repainted only when the target tab changes, not on every move
    // event.
    if (target != markerTab_) {
        const QRect r = tabRect(target);
        // With a target spanning x 100 to 199, a move to the right puts the marker at 197 and a
        // move to the left puts it at 103.
        markerX_ = draggedTab_ < target ? r.right() + 1 - 3 : r.left() + 3;
        markerTab_ = target;
        update();
    }
    return true;
}

bool TFrameBrowserTabBar::DropAt(const QPoint& pos)
{
    const int target = tabAt(pos);
    const bool moved = target >= 0 && draggedTab_ >= 0 && target != draggedTab_;
    if (moved)
        moveTab(draggedTab_, target);
    markerTab_ = -1;
    update();
    return moved;
}

void TFrameBrowserTabBar::EndDrag()
{
    markerTab_ = -1;
    draggedTab_ = -1;
    update();
}

void TFrameBrowserTabBar::mousePressEvent(QMouseEvent* event)
{
    QTabBar::mousePressEvent(event);
    // Taken after the base class has handled the press (which may change the current tab);
    // mouseMoveEvent measures from this point.
    pressPos_ = event->position().toPoint();
    BeginDrag(pressPos_, event->buttons());
}

void TFrameBrowserTabBar::mouseMoveEvent(QMouseEvent* event)
{
    if (draggedTab_ >= 0 && (event->buttons() & Qt::LeftButton) &&
        (event->position().toPoint() - pressPos_).manhattanLength() >= QApplication::startDragDistance()) {
        StartDrag();
        return;
    }
    QTabBar::mouseMoveEvent(event);
}

void TFrameBrowserTabBar::StartDrag()
{
    auto* drag = new QDrag(this);
    auto* data = new QMimeData;
    // The payload is the tab index as text; DropAt uses draggedTab_ and ignores the payload.
    data->setData(QString::fromLatin1(MimeType()), QByteArray::number(draggedTab_));
    drag->setMimeData(data);
    // exec blocks until the drop or the cancel, so EndDrag below runs after either.
    drag->exec(Qt::MoveAction);
    EndDrag();   // also when cancelled
}

void TFrameBrowserTabBar::dragEnterEvent(QDragEnterEvent* event)
{
    // Anything not accepted here is left ignored, so foreign drags get no move or drop events.
    if (event->source() == this && event->mimeData()->hasFormat(QString::fromLatin1(MimeType())))
        event->acceptProposedAction();
}

void TFrameBrowserTabBar::dragMoveEvent(QDragMoveEvent* event)
{
    if (DragOver(event->source(), event->position().toPoint()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TFrameBrowserTabBar::dragLeaveEvent(QDragLeaveEvent*)
{
    // Only the marker is cleared; draggedTab_ stays so that the drag can come back in and still
    // drop.
    markerTab_ = -1;
    update();
}

void TFrameBrowserTabBar::dropEvent(QDropEvent* event)
{
    // The drop is accepted only when a tab actually moved.
    if (event->source() == this && DropAt(event->position().toPoint()))
        event->acceptProposedAction();
}

void TFrameBrowserTabBar::paintEvent(QPaintEvent* event)
{
    QTabBar::paintEvent(event);
    if (markerTab_ < 0)
        return;
    const QRect r = tabRect(markerTab_);
    QPainter painter(this);
    painter.setPen(QPen(Qt::red, 4));
    painter.drawLine(markerX_, r.top() + 2, markerX_, r.bottom() - 1);
}

} // namespace kv::launcher
