/*
 * Measures when a widget has been painted and the event loop has gone idle. PaintWatcher is an
 * application-wide event filter that counts the paint events its predicate accepts. WhenIdle hooks
 * the dispatcher's aboutToBlock signal and runs a callback the first time a readiness test passes
 * there. WaitUntilPaintedAndIdle ties the two together. It installs a watcher, runs a local loop
 * that WhenIdle ends once a paint has been counted, and races that loop against a single-shot
 * timer.
 */
#include "bench/launcher/EventLoopIdle.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <stdexcept>

namespace kv::bench {

PaintWatcher::PaintWatcher(std::function<bool(const QWidget&)> accepts, QObject* parent)
    : QObject(parent), accepts_(std::move(accepts))
{
}

bool PaintWatcher::eventFilter(QObject* watched, QEvent* event)
{
    // The filter only counts paint events and returns false, so every event still reaches its
    // widget.
    if (event->type() == QEvent::Paint && watched->isWidgetType() && accepts_(*static_cast<QWidget*>(watched)))
        ++paints_;
    return false;
}

QObject* WhenIdle(std::function<bool()> ready, std::function<void()> then)
{
    // The connection goes with its context object once it has fired.
    auto* context = new QObject(QCoreApplication::instance());
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, context,
                     [context, ready = std::move(ready), then = std::move(then)] {
                         if (!ready()) return;
                         // The connection is dropped before `then` runs, so a later aboutToBlock,
                         // even one from a loop that `then` starts, cannot call it a second time.
                         // deleteLater defers the deletion because this lambda is running as a
                         // slot of `context`.
                         QObject::disconnect(QAbstractEventDispatcher::instance(), nullptr, context, nullptr);
                         context->deleteLater();
                         then();
                     });
    return context;
}

void WaitUntilPaintedAndIdle(QWidget* target, std::chrono::milliseconds limit)
{
    QPointer<QWidget> watched(target);
    // A window counts as painted when any of its widgets is.
    auto watcher = std::make_unique<PaintWatcher>([watched](const QWidget& widget) {
        // If the window itself is the target, a paint of any child in it counts. If the target is
        // a viewport, only that widget counts. Once the target is destroyed, nothing is accepted.
        return watched && (&widget == watched || (watched->isWindow() && widget.window() == watched));
    });
    QCoreApplication::instance()->installEventFilter(watcher.get());
    QEventLoop loop;
    bool timedOut = false;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    guard.start(limit);
    // A null target makes the first idle moment enough. Both lambdas capture locals by reference,
    // and those locals outlive `loop.exec()`.
    QPointer<QObject> waiting = WhenIdle([&] { return !target || watcher->Paints() > 0; }, [&] { loop.quit(); });
    loop.exec();
    // On a timeout the context is still connected, and deleting it calls the wait off. If the
    // context has already been deleted, the QPointer is null and this does nothing.
    delete waiting.data();
    QCoreApplication::instance()->removeEventFilter(watcher.get());
    // The filter is removed before the throw, so a timeout never leaves the watcher installed.
    if (timedOut) throw std::runtime_error("the window did not paint and settle in time");
}

const char* DispatcherName()
{
    const QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    // Before an application object exists there is no dispatcher, and the report shows "none".
    return dispatcher ? dispatcher->metaObject()->className() : "none";
}

} // namespace kv::bench
