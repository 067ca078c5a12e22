#pragma once
// The keyboard rule of the browser view: a key pressed in the page goes to the page first, even
// when the window has a shortcut for it, except Backspace, Enter, and the arrow keys Left and Right
// (not those of the number pad), which take their ordinary way. BrowserKeyFilter applies the rule
// to the widget that holds the page's focus.

#include <QObject>

namespace kv::launcher {

bool PageTakesKey(int key, Qt::KeyboardModifiers modifiers);

class BrowserKeyFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace kv::launcher
