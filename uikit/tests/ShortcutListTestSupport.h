#pragma once
// What the shortcut list's tests share: a clock that moves on by itself, so a 40 ms scroll runs
// without waiting, and mouse events sent the way the window system delivers them.

#include "runtime/core/Seams.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <chrono>
#include <string>

namespace kv::uikit::test {

// Each read of the clock moves it on by a fixed step.
class SteppingClock : public kv::Clock {
public:
    explicit SteppingClock(std::chrono::milliseconds step = std::chrono::milliseconds(5)) : step_(step) {}
    std::chrono::system_clock::time_point now() const override { return {}; }
    std::chrono::steady_clock::time_point steadyNow() const override
    {
        current_ += step_;
        return current_;
    }

private:
    std::chrono::milliseconds step_;
    mutable std::chrono::steady_clock::time_point current_{};
};

// Sends a mouse event at `at` (in `target`'s coordinates); presses and releases use the left button
// unless told otherwise.
inline void sendMouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton)
{
    const Qt::MouseButton which = type == QEvent::MouseMove ? Qt::NoButton : button;
    Qt::MouseButtons held = Qt::NoButton;
    if (type == QEvent::MouseButtonPress) held = button;
    QMouseEvent event(type, at, target->mapToGlobal(at), which, held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// A move while the left button is held (the pressing widget keeps getting the moves).
inline void sendDragMove(QWidget* target, QPoint at)
{
    QMouseEvent event(QEvent::MouseMove, at, target->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// "r,g,b" of a pixel, for readable failures.
inline std::string rgbText(QRgb pixel)
{
    return std::to_string(qRed(pixel)) + ',' + std::to_string(qGreen(pixel)) + ',' + std::to_string(qBlue(pixel));
}

} // namespace kv::uikit::test
