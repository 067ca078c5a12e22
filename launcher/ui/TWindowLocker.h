#pragma once
// Holds a window still during a long update: the wait cursor shows, pending events run once, and
// the window stops repainting until Unlock, which repaints it and restores the cursor. One shared
// locker serves the process (WindowLocker()); callers hold it through WindowLock, which unlocks on
// every path out, exceptions included.
//
// A window that cannot be locked (none, not on screen, or another window is locked already) gets no
// lock: the cursor comes back at once and the lock in place stays as it was.

#include <QPointer>

class QWidget;

namespace kv::launcher {

class TWindowLocker {
public:
    // True when the lock was taken.
    bool Lock(QWidget* window);
    void Unlock();

    QWidget* LockedWindow() const { return window_; }

private:
    QPointer<QWidget> window_;
    bool locked_ = false;
};

// The one locker of the process, made on first use and kept until the process ends.
TWindowLocker& WindowLocker();

class WindowLock {
public:
    explicit WindowLock(QWidget* window) : taken_(WindowLocker().Lock(window)) {}
    ~WindowLock()
    {
        if (taken_)
            WindowLocker().Unlock();
    }
    WindowLock(const WindowLock&) = delete;
    WindowLock& operator=(const WindowLock&) = delete;

private:
    bool taken_;
};

} // namespace kv::launcher
