/*
 * Counts calls in flight under one mutex; after close, enter admits no new call, so waitIdle can
 * wait out the calls already admitted.
 */
#include "server/host/CallGate.h"

namespace kv::host {

bool CallGate::enter()
{
    std::lock_guard lock(mutex_);
    if (closed_) return false;
    ++inFlight_;
    return true;
}

void CallGate::leave()
{
    std::lock_guard lock(mutex_);
    if (--inFlight_ == 0) idle_.notify_all();
}

void CallGate::close()
{
    std::lock_guard lock(mutex_);
    closed_ = true;
}

bool CallGate::waitIdle(std::chrono::milliseconds limit)
{
    std::unique_lock lock(mutex_);
    // Returns false if calls are still in flight when the limit runs out.
    return idle_.wait_for(lock, limit, [&] { return inFlight_ == 0; });
}

} // namespace kv::host
