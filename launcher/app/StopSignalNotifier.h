#pragma once
// SIGTERM brought into the event loop: the signal's handler only writes one byte into a socket
// pair (safe in a handler), and a socket notifier on the other end calls `onStop` from the loop.
// One at a time per process; the default action comes back when it goes.

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace kv::launcher {

class StopSignalNotifier : public QObject {
public:
    explicit StopSignalNotifier(std::function<void()> onStop, QObject* parent = nullptr);
    ~StopSignalNotifier() override;
    StopSignalNotifier(const StopSignalNotifier&) = delete;
    StopSignalNotifier& operator=(const StopSignalNotifier&) = delete;

    // A SIGTERM arrived (it may not have reached the loop yet).
    static bool Requested();

private:
    void Drain();

    std::function<void()> onStop_;
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace kv::launcher
