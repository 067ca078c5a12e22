#pragma once
// The objects each holder keeps here across all its connections: an account over the Unix socket,
// an address over TCP. A connection's own table caps one connection only (MaxObjects); without this
// a holder would multiply that cap by its connections. Every object made for a holder takes a seat
// and gives it back when the object goes, whichever thread lets it go.

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace kv::host {

class ObjectQuota {
public:
    // Held by the object it was taken for; the seat is free again when the last copy goes.
    using Seat = std::shared_ptr<const void>;

    // A seat for one more object of `holder`. EInterpreterError "Too many objects (N)", the refusal
    // of a full object table, when the holder keeps `cap` objects already.
    Seat take(const std::string& holder, std::size_t cap);

private:
    struct Held {
        std::mutex mutex;
        std::unordered_map<std::string, std::size_t> counts;   // holders with no object are left out
    };
    // Shared with the seats: an object let go after the quota still gives its seat back safely.
    std::shared_ptr<Held> held_ = std::make_shared<Held>();
};

} // namespace kv::host
