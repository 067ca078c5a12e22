/*
 * An event queue guarded by one mutex with a condition variable: Post and End change the deque or
 * the end flag under the lock and wake every waiter, and Take removes only the first event of a
 * wanted kind, leaving the other events in order.
 */
#include "platform/socket/TransportEvents.h"

#include <algorithm>

namespace kv {

void TransportEvents::Post(TransportEvent event)
{
    {
        std::lock_guard lock(mutex_);
        events_.push_back(std::move(event));
    }
    posted_.notify_all();
}

void TransportEvents::End()
{
    {
        std::lock_guard lock(mutex_);
        ended_ = true;
    }
    posted_.notify_all();
}

bool TransportEvents::Ended() const
{
    std::lock_guard lock(mutex_);
    return ended_;
}

std::optional<TransportEvent> TransportEvents::Take(std::initializer_list<TransportEvent::Kind> kinds, bool wait)
{
    std::unique_lock lock(mutex_);
    auto wanted = [&] {
        return std::find_if(events_.begin(), events_.end(), [&](const TransportEvent& e) {
            return std::find(kinds.begin(), kinds.end(), e.kind) != kinds.end();
        });
    };
    auto found = wanted();
    // Waking does not prove a wanted event exists, so the scan repeats; the end flag stops the
    // wait, yet events posted before End are still returned.
    while (found == events_.end() && wait && !ended_) {
        posted_.wait(lock);
        found = wanted();
    }
    if (found == events_.end()) return std::nullopt;
    TransportEvent event = std::move(*found);
    events_.erase(found);
    return event;
}

} // namespace kv
