// The drop-down lists' press, drag and release.

#include "uikit/grid/ListMouseTracking.h"

#include <QAbstractItemView>

#include <algorithm>

namespace kv::uikit {

void ListMouseTracking::Press(QPoint at)
{
    // The capture keeps the moves and the release coming here, also when the press was handed
    // over from the editor's button (whose window still holds the system's implicit grab).
    view_.viewport()->grabMouse();
    tracking_ = true;
    selectAt(at, false);
}

void ListMouseTracking::Move(QPoint at)
{
    if (tracking_) selectAt(at, true);
}

bool ListMouseTracking::Release(QPoint at)
{
    QWidget* viewport = view_.viewport();
    if (tracking_) {
        tracking_ = false;
        if (QWidget::mouseGrabber() == viewport) viewport->releaseMouse();
        selectAt(at, false);
    }
    return view_.rect().contains(view_.mapFromGlobal(viewport->mapToGlobal(at)));
}

void ListMouseTracking::Cancel()
{
    if (QWidget::mouseGrabber() == view_.viewport()) view_.viewport()->releaseMouse();
    tracking_ = false;
}

// The row under the point with the point held inside the list; above or below it, with
// `stepOutside`, the row before or after the current one.
void ListMouseTracking::selectAt(QPoint at, bool stepOutside)
{
    QAbstractItemModel* model = view_.model();
    const int rows = model ? model->rowCount(view_.rootIndex()) : 0;
    if (rows == 0) return;
    const QRect area = view_.viewport()->rect();
    const int current = view_.currentIndex().isValid() ? view_.currentIndex().row() : -1;
    int row;
    if (stepOutside && at.y() < area.top()) {
        row = std::max(current - 1, 0);
    } else if (stepOutside && at.y() > area.bottom()) {
        row = std::min(current + 1, rows - 1);
    } else {
        // Only the height picks the row: the first column's edge is on a row whatever the x.
        const QModelIndex under = view_.indexAt({area.left(), std::clamp(at.y(), area.top(), area.bottom())});
        row = under.isValid() ? under.row() : rows - 1;   // below the last row: the last one
    }
    if (row != current) view_.setCurrentIndex(model->index(row, 0, view_.rootIndex()));
}

} // namespace kv::uikit
