#include "launcher/ui/TWebBrowserBRKeys.h"

#include <QKeyEvent>

namespace kv::launcher {

bool PageTakesKey(int key, Qt::KeyboardModifiers modifiers)
{
    switch (key) {
    case Qt::Key_Backspace:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return false;
    case Qt::Key_Left:
    case Qt::Key_Right:
        return modifiers.testFlag(Qt::KeypadModifier);
    default:
        return true;
    }
}

// A shortcut override accepted by the focus widget keeps the window's shortcuts from taking the key.
bool BrowserKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (PageTakesKey(key->key(), key->modifiers())) {
            event->accept();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace kv::launcher
