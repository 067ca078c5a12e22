#pragma once
// Counts the calls in flight and, once closed, lets no new call in: shutdown closes the gate, then
// waits (bounded) for the calls already running to reply before the connections go.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace kv::host {

class CallGate {
public:
    // False once closed: the call must be refused.
    bool enter();
    void leave();
    void close();
    // True when no call runs any more within `limit`.
    bool waitIdle(std::chrono::milliseconds limit);

private:
    std::mutex mutex_;
    std::condition_variable idle_;
    bool closed_ = false;
    std::size_t inFlight_ = 0;
};

} // namespace kv::host
