#pragma once
// "Usable" as the bench measures it: the widget has been painted and the event loop has nothing
// left to do, the moment it is about to wait for the next event. Only the plain Unix event
// dispatcher says that exactly (the GLib one announces every wait, events pending or not), so the
// bench runs with QT_NO_GLIB=1 and the offscreen platform.

#include <QObject>

#include <chrono>
#include <functional>

class QWidget;

namespace kv::bench {

// Counts the paint events of one widget, or of any widget of the windows `accepts` takes.
class PaintWatcher : public QObject {
public:
    explicit PaintWatcher(std::function<bool(const QWidget&)> accepts, QObject* parent = nullptr);
    int Paints() const { return paints_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<bool(const QWidget&)> accepts_;
    int paints_ = 0;
};

// Calls `then` once, from the loop that runs, the first time the loop is about to wait with
// `ready` true. Deleting the answer (until then) calls it off.
QObject* WhenIdle(std::function<bool()> ready, std::function<void()> then);

// Runs a loop of its own until it is about to wait after `target` (a window: any of its widgets)
// was painted; any idle moment when `target` is null. Raises when `limit` passes first.
void WaitUntilPaintedAndIdle(QWidget* target, std::chrono::milliseconds limit = std::chrono::seconds(30));

// The class of the loop's dispatcher, to show in the report which one measured.
const char* DispatcherName();

} // namespace kv::bench
