/*
 * Keeps a sheet in step with the shortcut bar that holds it. Caption, tab visibility and order
 * changes are passed on to the bar, which updates accelerators, picks another sheet or lays the
 * sheets out again. The bar places the sheet through placeByBar, which raises boundsPermission_
 * and records the resulting geometry in barBounds_. event() undoes any move or resize made while
 * that counter is 0. With flat edges, the margins and paintEvent together keep a one-pixel black
 * edge at the left and top clear of the contents.
 */
#include "uikit/ShortcutSheet.h"

#include "uikit/ShortcutBar.h"
#include "uikit/ShortcutList.h"

#include <QEvent>
#include <QPainter>

namespace kv::uikit {

TShortcutSheet::TShortcutSheet(QWidget* parent) : QWidget(parent)
{
    QWidget::setVisible(false);
}

TShortcutSheet::~TShortcutSheet()
{
    if (bar_ != nullptr) bar_->RemoveSheet(this);
}

void TShortcutSheet::setShortcutBar(TShortcutBar* bar)
{
    if (bar == bar_) return;
    if (bar_ != nullptr) bar_->RemoveSheet(this);
    if (bar != nullptr) {
        // The sheet is reparented before InsertSheet, so it is already the bar's child when the
        // bar takes it; a null bar only leaves the old one.
        setParent(bar);
        bar->InsertSheet(this);
    }
}

void TShortcutSheet::setCaption(const QString& caption)
{
    caption_ = caption;
    if (bar_ == nullptr) return;
    bar_->updateAccelerators();
    bar_->update();
}

void TShortcutSheet::setTabVisible(bool visible)
{
    if (visible == tabVisible_) return;
    tabVisible_ = visible;
    if (bar_ == nullptr) return;
    // Hiding a tab, or showing one while the bar has no active sheet, makes the bar select onward
    // from this sheet's index.
    if (!visible || bar_->ActiveSheet() == nullptr) bar_->SelectNextSheet(sheetIndex());
    bar_->LayoutSheets();
}

int TShortcutSheet::sheetIndex() const
{
    return bar_ == nullptr ? -1 : bar_->indexOfSheet(this);
}

void TShortcutSheet::setSheetIndex(int index)
{
    if (bar_ != nullptr) bar_->MoveSheet(this, index);
}

TShortcutList* TShortcutSheet::GetShortcutList() const
{
    for (QObject* child : children())
        if (auto* list = qobject_cast<TShortcutList*>(child)) return list;
    return nullptr;
}

void TShortcutSheet::placeByBar(const QRect& page, bool flatEdges)
{
    ++boundsPermission_;
    if (flatEdges != flatEdges_) {
        flatEdges_ = flatEdges;
        setContentsMargins(flatEdges ? 1 : 0, flatEdges ? 1 : 0, 0, 0);
        update();
    }
    setGeometry(page);
    // What the toolkit made of the page (a minimum size may widen it) is what later checks compare.
    barBounds_ = geometry();
    --boundsPermission_;
}

bool TShortcutSheet::event(QEvent* event)
{
    // A hidden sheet hears of a change only when it is shown again; it is undone then.
    const bool moved = event->type() == QEvent::Move || event->type() == QEvent::Resize;
    // Example: an outside move(10, 10) leaves geometry() unequal to barBounds_, so it is set back;
    // the raised counter lets that setGeometry's own events through.
    if (moved && bar_ != nullptr && boundsPermission_ == 0 && geometry() != barBounds_) {
        ++boundsPermission_;
        setGeometry(barBounds_);
        --boundsPermission_;
        return true;
    }
    return QWidget::event(event);
}

void TShortcutSheet::paintEvent(QPaintEvent*)
{
    if (!flatEdges_) return;
    QPainter painter(this);
    painter.setPen(Qt::black);
    painter.drawLine(0, 0, width() - 1, 0);
    painter.drawLine(0, 0, 0, height() - 1);
}

} // namespace kv::uikit
