#pragma once
// Dragging inside the process. The toolkit's own drag and drop is inert on the offscreen platform
// and runs a modal loop under X11, so the kit's controls drag through this manager instead: the
// widget that starts a drag keeps the mouse grab and feeds the cursor's moves and the release in;
// the manager finds the drag target under the cursor and asks it whether it would take a drop.

#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace kv::uikit {

// A widget that takes part in the kit's drags inherits this beside its widget class.
class DragTarget {
public:
    virtual ~DragTarget() = default;
    // The cursor is over this widget at `local`; the answer says whether a drop here would be taken.
    virtual bool dragMoveOver(QPoint local) = 0;
    // The cursor left this widget (or the drag ended while over it).
    virtual void dragLeft() {}
    // Released over this widget after dragMoveOver answered true.
    virtual void dragDropped(QPoint local) { (void)local; }
};

class DragManager {
public:
    // One per process, as there is one mouse.
    static DragManager& instance();

    bool isDragging() const noexcept { return dragging_; }
    QWidget* source() const noexcept { return source_.data(); }
    // The drag target widget under the cursor at the last move; null when none.
    QWidget* target() const noexcept { return target_.data(); }
    bool accepted() const noexcept { return accepted_; }
    QPoint lastGlobalPos() const noexcept { return lastPos_; }

    // Starts a drag from `source`; `ended` runs once when it ends, with true when a target took
    // the drop. A drag already running is cancelled first.
    void begin(QWidget* source, std::function<void(bool dropped)> ended = {});
    void moveTo(QPoint globalPos);
    // Delivers the drop to the target under `globalPos` when it accepts, then ends the drag.
    void drop(QPoint globalPos);
    void cancel();

private:
    DragManager() = default;
    static QWidget* targetAt(QPoint globalPos);
    void setTarget(QWidget* target);
    void finish(bool dropped);

    bool dragging_ = false;
    bool accepted_ = false;
    QPoint lastPos_;
    QPointer<QWidget> source_;
    QPointer<QWidget> target_;
    std::function<void(bool)> ended_;
};

} // namespace kv::uikit
