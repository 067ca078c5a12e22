#include "launcher/ui/TWindowLocker.h"

#include <QApplication>
#include <QCursor>
#include <QWidget>

#include <gtest/gtest.h>

#include <stdexcept>

namespace kv::launcher {
namespace {

bool waitCursorShown()
{
    const QCursor* cursor = QApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::WaitCursor;
}

// While locked the wait cursor shows and the window does not repaint; pending events ran first.
// Leaving by an exception unlocks all the same.
TEST(WindowLocker, LockShowsWaitCursorAndUnlocksOnEveryPath)
{
    QWidget window;
    window.show();
    bool pendingRan = false;
    QMetaObject::invokeMethod(qApp, [&] { pendingRan = true; }, Qt::QueuedConnection);

    try {
        const WindowLock lock(&window);
        EXPECT_TRUE(pendingRan);
        EXPECT_TRUE(waitCursorShown());
        EXPECT_FALSE(window.updatesEnabled());
        EXPECT_EQ(WindowLocker().LockedWindow(), &window);
        throw std::runtime_error("la carga falló");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(window.updatesEnabled());
    EXPECT_EQ(WindowLocker().LockedWindow(), nullptr);
}

// No window, a hidden one, or a second window while one is locked: no lock, and the cursor is
// back at once; the lock in place stays until its own unlock.
TEST(WindowLocker, WindowThatCannotBeLockedGetsTheCursorBackAtOnce)
{
    QWidget hidden;
    EXPECT_FALSE(WindowLocker().Lock(nullptr));
    EXPECT_FALSE(WindowLocker().Lock(&hidden));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(hidden.updatesEnabled());

    QWidget first, second;
    first.show();
    second.show();
    {
        const WindowLock outer(&first);
        {
            const WindowLock inner(&second);
            EXPECT_TRUE(second.updatesEnabled());
            EXPECT_EQ(WindowLocker().LockedWindow(), &first);
        }
        EXPECT_FALSE(first.updatesEnabled());
        EXPECT_TRUE(waitCursorShown());
    }
    EXPECT_TRUE(first.updatesEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// A window that goes while locked leaves nothing behind: the unlock still restores the cursor.
TEST(WindowLocker, WindowDestroyedWhileLockedStillRestoresTheCursor)
{
    auto* window = new QWidget;
    window->show();
    ASSERT_TRUE(WindowLocker().Lock(window));
    delete window;
    WindowLocker().Unlock();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(WindowLocker().LockedWindow(), nullptr);
}

} // namespace
} // namespace kv::launcher
