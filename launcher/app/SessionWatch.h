#pragma once
// Watches that the session a launcher window signed on to, or joined, is still there: every
// interval it asks the log-on server a question of no consequence. When the call fails because the
// connection is gone (the log-on server ended, its session with it: LostConnection.h), `onLost`
// runs once and the watch stops. Any other failure is no verdict (no server held yet, a refusal).

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

namespace kv::launcher {

class SessionWatch : public QObject {
public:
    SessionWatch(std::function<void()> probe, std::function<void()> onLost, std::chrono::milliseconds interval,
                 QObject* parent = nullptr);

private:
    void Check();

    std::function<void()> probe_;
    std::function<void()> onLost_;
    QTimer timer_;
};

} // namespace kv::launcher
