#pragma once
// A small scroll arrow of the shortcut bar. Holding it down clicks once at once and then every
// 150 ms while the mouse stays on it; letting go clicks only when it has not repeated yet. It keeps
// its own repeat timer: the toolkit's auto-repeat would add a second click on release.

#include <QAbstractButton>
#include <QTimer>

namespace kv::uikit {

class TShortcutButton : public QAbstractButton {
    Q_OBJECT
public:
    enum Kind { Up = 0, Down = 1 };

    TShortcutButton(Kind kind, QWidget* parent);

    Kind kind() const noexcept { return kind_; }
    bool isPressedDown() const noexcept { return pressed_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void repeatTick();
    void release();
    void clickIfAllowed();

    Kind kind_;
    QTimer repeat_;
    bool pressed_ = false;
    bool inside_ = false;
    bool repeated_ = false;
};

} // namespace kv::uikit
