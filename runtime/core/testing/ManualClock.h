#pragma once
// A clock for tests that moves only when the test moves it. Both readings are a fixed origin plus
// `elapsed`, so a wait is tested by adding to it, without sleeping. Install it with
// ScopedSeam<Clock>. The default start is far from the origin, so that code which takes a zero time
// point for "never" does not mistake the start for it.

#include "runtime/core/Seams.h"

#include <chrono>

namespace kv {

class ManualClock final : public Clock {
public:
    explicit ManualClock(std::chrono::milliseconds start = std::chrono::seconds(1000)) : elapsed(start) {}

    std::chrono::system_clock::time_point now() const override { return std::chrono::system_clock::time_point{} + elapsed; }
    std::chrono::steady_clock::time_point steadyNow() const override { return std::chrono::steady_clock::time_point{} + elapsed; }

    std::chrono::milliseconds elapsed;
};

} // namespace kv
