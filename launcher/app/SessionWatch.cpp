/*
 * The timer_ member, owned by the watch and started in its constructor, drives Check; a probe that
 * returns normally leaves the timer running.
 */
#include "launcher/app/SessionWatch.h"

#include "launcher/core/LostConnection.h"

#include <exception>

namespace kv::launcher {

SessionWatch::SessionWatch(std::function<void()> probe, std::function<void()> onLost,
                           std::chrono::milliseconds interval, QObject* parent)
    : QObject(parent), probe_(std::move(probe)), onLost_(std::move(onLost))
{
    connect(&timer_, &QTimer::timeout, this, [this] { Check(); });
    timer_.start(interval);
}

void SessionWatch::Check()
{
    try {
        probe_();
        return;
    } catch (const std::exception& error) {
        if (!IsLostConnection(error.what())) return;
    } catch (...) {
        return;
    }
    // Stopped before onLost_ runs, so a handler that shows a dialog and returns to the loop is not
    // called again.
    timer_.stop();
    onLost_();
}

} // namespace kv::launcher
