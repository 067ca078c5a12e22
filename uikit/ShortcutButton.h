#pragma once
// A small scroll arrow of the shortcut bar. Holding it down clicks once at once and then every
// 150 ms while the mouse stays on it; letting go clicks only when it has not repeated yet. It keeps
// its own repeat timer: the toolkit's auto-repeat would add a second click on release. Something
// dragged onto a visible button scrolls too: it clicks every 150 ms while the drag stays on it.

#include "uikit/DragManager.h"

#include <QAbstractButton>
#include <QTimer>

namespace kv::uikit {

class TShortcutButton : public QAbstractButton, public DragTarget {
    Q_OBJECT
public:
    enum Kind { Up = 0, Down = 1 };

    TShortcutButton(Kind kind, QWidget* parent);

    Kind kind() const noexcept { return kind_; }
    bool isPressedDown() const noexcept { return pressed_; }

    QSize sizeHint() const override;

    // DragTarget: a visible button accepts the drag (and ignores the drop) so the drag can rest on it.
    bool dragMoveOver(QPoint local) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void repeatTick();
    void dragScrollTick();
    void release();
    void clickIfAllowed();

    Kind kind_;
    QTimer repeat_{this};
    QTimer dragScroll_{this};
    bool pressed_ = false;
    bool inside_ = false;
    bool repeated_ = false;
    bool dragScrolling_ = false;
};

} // namespace kv::uikit
