// The splash form on a real X display: the copy of the screen below it is taken before it shows,
// so a window that lay over it (the sign-on dialog) and moves away leaves no ghost behind.

#include "launcher/ui/TKvFrmTransient.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace kv::launcher {
namespace {

// Pixels of the picture inside `area` that are pure red, the covering window's colour.
int RedPixels(const QImage& picture, const QRect& area)
{
    int red = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (picture.rect().contains(x, y) && picture.pixel(x, y) == qRgb(255, 0, 0)) ++red;
    return red;
}

QImage ScreenPicture()
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage();
}

TEST(SplashScreen, AWindowThatMovesOffTheSplashLeavesNoGhost)
{
    TKvFrmTransient splash;
    splash.ShowSplash();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&splash));

    QWidget dialog;
    dialog.setWindowFlag(Qt::FramelessWindowHint);
    dialog.setAutoFillBackground(true);
    QPalette palette = dialog.palette();
    palette.setColor(QPalette::Window, Qt::red);
    dialog.setPalette(palette);
    dialog.setGeometry(splash.geometry());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // The display shows the dialog over the splash before the splash becomes active again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return RedPixels(ScreenPicture(), splash.geometry()) > 0; }, 30000))
        << "the covering window never reached the display";

    // The splash becomes active again while the dialog still covers it, then the dialog moves away.
    splash.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&splash));
    dialog.move(0, 0);
    // The splash repaints what the dialog uncovered when the display tells it to: wait for that turn,
    // bounded; a ghost in the splash's own picture never goes away and fails below.
    QImage screen;
    const bool cleared = QTest::qWaitFor([&] { return RedPixels(screen = ScreenPicture(), splash.geometry()) == 0; }, 30000);

    EXPECT_EQ(RedPixels(splash.imgScreenShot->pixmap().toImage(), splash.imgScreenShot->rect()), 0);
    if (const QByteArray dir = qgetenv("KV_SHOT_DIR"); !dir.isEmpty()) {
        QDir().mkpath(QString::fromLocal8Bit(dir));
        screen.save(QString::fromLocal8Bit(dir) + "/splash-after-dialog.png");
    }
    EXPECT_TRUE(cleared) << RedPixels(screen, splash.geometry()) << " red pixels: the splash shows a ghost of the dialog";
}

} // namespace
} // namespace kv::launcher
