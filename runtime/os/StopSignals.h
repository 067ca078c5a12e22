#pragma once
// How the daemons stop: SIGTERM and SIGINT are blocked in every thread (BlockStopSignals, first
// thing in main, before any thread starts, so that every thread inherits the mask), and one thread
// waits for them and runs the stop action. No handler ever interrupts a call.

#include <atomic>
#include <functional>
#include <thread>

namespace kv::os {

void BlockStopSignals();

class StopSignalWaiter {
public:
    explicit StopSignalWaiter(std::function<void()> onStop);
    // Wakes the waiter when no signal came (serving ended on its own, or failed) and joins it.
    ~StopSignalWaiter();
    StopSignalWaiter(const StopSignalWaiter&) = delete;
    StopSignalWaiter& operator=(const StopSignalWaiter&) = delete;

    bool signalled() const noexcept { return signalled_; }

private:
    std::atomic<bool> signalled_{false};
    std::atomic<bool> leaving_{false};
    std::thread thread_;
};

} // namespace kv::os
