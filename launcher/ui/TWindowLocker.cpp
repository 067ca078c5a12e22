#include "launcher/ui/TWindowLocker.h"

#include <QApplication>
#include <QWidget>

namespace kv::launcher {

bool TWindowLocker::Lock(QWidget* window)
{
    QPointer<QWidget> wanted = window;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QApplication::processEvents();
    // The window may have gone while the events ran; only one window is locked at a time.
    if (!wanted || !wanted->isVisible() || locked_) {
        QApplication::restoreOverrideCursor();
        return false;
    }
    wanted->setUpdatesEnabled(false);
    window_ = wanted;
    locked_ = true;
    return true;
}

void TWindowLocker::Unlock()
{
    if (window_)
        window_->setUpdatesEnabled(true);   // repaints what changed meanwhile
    window_ = nullptr;
    if (locked_) {
        locked_ = false;
        QApplication::restoreOverrideCursor();
    }
}

TWindowLocker& WindowLocker()
{
    static TWindowLocker locker;
    return locker;
}

} // namespace kv::launcher
