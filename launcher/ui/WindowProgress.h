#pragma once
// A long step of a main window (loading a menu, changing the company, the tasks after an update):
// its text shows in the window's status bar at once, then the window is held still under the
// process's locker with the wait cursor. Everything comes back on every path out, exceptions
// included. Steps nest: an inner one only changes the text, and the outer one clears it.

#include "launcher/ui/TWindowLocker.h"

#include <QPointer>
#include <QString>

#include <optional>

class QMainWindow;
class QStatusBar;

namespace kv::launcher {

class WindowProgress {
public:
    WindowProgress(QMainWindow& window, const QString& text);
    ~WindowProgress();
    WindowProgress(const WindowProgress&) = delete;
    WindowProgress& operator=(const WindowProgress&) = delete;

private:
    QPointer<QStatusBar> bar_;
    QString previous_;
    std::optional<WindowLock> lock_;
};

} // namespace kv::launcher
