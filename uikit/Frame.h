#pragma once
// The base of the system's frames: a panel of controls designed once and placed on many windows.
// Whatever walks a window's controls hands a frame's contents to the frame (the look-and-feel
// reaches them through the frame, once).

#include <QFrame>

namespace kv::uikit {

class Frame : public QFrame {
    Q_OBJECT
public:
    explicit Frame(QWidget* parent = nullptr);
};

} // namespace kv::uikit
