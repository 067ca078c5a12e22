#include "launcher/ui/WindowProgress.h"

#include <QApplication>
#include <QCursor>
#include <QMainWindow>
#include <QStatusBar>

#include <gtest/gtest.h>

#include <stdexcept>

namespace kv::launcher {
namespace {

// A step shows its text and holds the window still; an inner step only changes the text; leaving
// by an exception gives everything back and the window's own status text is untouched.
TEST(WindowProgress, ShowsItsTextUnderTheLockAndRestoresOnEveryPath)
{
    QMainWindow window;
    window.show();
    try {
        const WindowProgress outer(window, QStringLiteral("Cambiando de empresa..."));
        EXPECT_EQ(window.statusBar()->currentMessage(), QStringLiteral("Cambiando de empresa..."));
        EXPECT_FALSE(window.updatesEnabled());
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        {
            const WindowProgress inner(window, QStringLiteral("Cargando el menú de Ventas..."));
            EXPECT_EQ(window.statusBar()->currentMessage(), QStringLiteral("Cargando el menú de Ventas..."));
        }
        EXPECT_EQ(window.statusBar()->currentMessage(), QStringLiteral("Cambiando de empresa..."));
        EXPECT_FALSE(window.updatesEnabled()) << "the outer step still holds the window";
        throw std::runtime_error("la empresa no está disponible");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(window.statusBar()->currentMessage().isEmpty());
    EXPECT_TRUE(window.updatesEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace
} // namespace kv::launcher
