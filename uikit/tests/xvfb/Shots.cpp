/*
 * Helpers for screenshot tests on a real display. shoot and shootChild show a window, pump the
 * event loop until the platform reports it exposed, then grab the widget's pixels in one fixed
 * RGB32 format so that pixel comparisons are direct. keepShot optionally writes a grab to disk,
 * and rgbText formats a pixel for assertion messages.
 */
#include "uikit/tests/xvfb/Shots.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QWindow>

#include <cstdlib>

namespace kv::uikit::test {

namespace {

// Runs the event loop until the window is exposed (bounded far beyond a loaded machine's delays).
void waitExposed(QWidget& widget)
{
    QElapsedTimer timer;
    timer.start();
    while (!widget.windowHandle() || !widget.windowHandle()->isExposed()) {
        // After 30 seconds the loop gives up rather than hanging, and the grab is taken of
        // whatever has been painted by then.
        if (timer.elapsed() > 30000) break;
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    // One more full pass, so that paint events queued by the exposure are handled before the grab.
    QApplication::processEvents();
}

} // namespace

QImage shoot(QWidget& widget)
{
    widget.show();
    waitExposed(widget);
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QImage shootChild(QWidget& child)
{
    // The child is painted only once its top-level window is shown, so the window is the one shown
    // and waited on.
    QWidget* window = child.window();
    window->show();
    waitExposed(*window);
    return child.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

void keepShot(const QImage& image, const char* name)
{
    const char* folder = std::getenv("KV_SHOT_DIR");
    // An unset or empty variable means nothing is saved.
    if (!folder || !*folder) return;
    QDir().mkpath(QString::fromLocal8Bit(folder));
    image.save(QDir(QString::fromLocal8Bit(folder)).filePath(QString::fromUtf8(name) + ".png"), "PNG");
}

std::string rgbText(QRgb pixel)
{
    return std::to_string(qRed(pixel)) + ',' + std::to_string(qGreen(pixel)) + ',' + std::to_string(qBlue(pixel));
}

} // namespace kv::uikit::test
