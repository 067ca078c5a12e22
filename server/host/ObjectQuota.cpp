/*
 * Counts each holder's live objects in a map shared with the seats it hands out; take adds one
 * under the mutex or refuses at the cap, and the seat's deleter takes it off again.
 */
#include "server/host/ObjectQuota.h"

#include "platform/socket/SocketErrors.h"

namespace kv::host {

ObjectQuota::Seat ObjectQuota::take(const std::string& holder, std::size_t cap)
{
    {
        const std::lock_guard lock(held_->mutex);
        std::size_t& count = held_->counts[holder];
        if (count >= cap) {
            // Only when cap is 0: the lookup above has just made this entry, and holders with no
            // object stay out of the map.
            if (count == 0) held_->counts.erase(holder);
            throw EInterpreterError("Too many objects (" + std::to_string(cap) + ")");
        }
        ++count;
    }
    // The pointer is null and only the deleter matters; it keeps held_ alive, so it can run after
    // the quota is gone.
    return Seat(nullptr, [held = held_, holder](const void*) {
        const std::lock_guard lock(held->mutex);
        if (const auto found = held->counts.find(holder); found != held->counts.end() && --found->second == 0)
            held->counts.erase(found);
    });
}

} // namespace kv::host
