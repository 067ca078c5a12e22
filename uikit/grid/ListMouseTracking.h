#pragma once
// The mouse of the cell editor's drop-down lists (pick list and lookup list): a left press captures
// the mouse and selects the row under it; moving with the button held selects the row under the
// point, or one row up or down while the point is above or below the list (so the list scrolls);
// the release lets the mouse go and selects the row under it. Points are in the list's viewport
// coordinates, where the list's mouse events arrive. The editor hands a press from its button to a
// list through this when the user drags from the button into the list.

#include <QPoint>

class QAbstractItemView;

namespace kv::uikit {

class ListMouseTracking {
public:
    explicit ListMouseTracking(QAbstractItemView& view) : view_(view) {}

    bool Tracking() const noexcept { return tracking_; }
    void Press(QPoint at);
    void Move(QPoint at);
    // Ends tracking and answers whether the point lies on the list (its frame included).
    bool Release(QPoint at);
    // Ends tracking without selecting (the list is hidden).
    void Cancel();

private:
    void selectAt(QPoint at, bool stepOutside);

    QAbstractItemView& view_;
    bool tracking_ = false;
};

} // namespace kv::uikit
