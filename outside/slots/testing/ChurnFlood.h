#pragma once
// Test support: a peer that churns connections to a loopback port to keep real clients out. From
// each of 127.0.0.1 to 127.0.0.4 it keeps `perAddress` connections and one more, each sending the
// first byte of a request that never ends, and replaces each of its own before it is `lifetime` old
// (reset, so it leaves no port waiting); whatever the server closes or answers (a refusal) is
// replaced at once. It runs in its own thread until the object goes.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace kv::admission::testing {

class ChurnFlood {
public:
    ChurnFlood(int port, int perAddress, std::chrono::milliseconds lifetime);
    ~ChurnFlood();
    ChurnFlood(const ChurnFlood&) = delete;
    ChurnFlood& operator=(const ChurnFlood&) = delete;

    // Waits (at most `bound`) until the server has closed or refused `count` of the flood's
    // connections: its caps are engaged. False on the bound.
    bool waitUntilTurnedAway(int count, std::chrono::milliseconds bound);

private:
    void run();

    const int port_, perAddress_;
    const std::chrono::milliseconds lifetime_;
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::condition_variable changed_;
    int turnedAway_ = 0;
    std::thread thread_;
};

} // namespace kv::admission::testing
