#pragma once
// How many objects of one connection hold a signed-on session. Only while one does may the
// connection idle past IdleTimeout: making an object needs no sign-on, so holding objects alone
// proves nothing. Counted up and down by the objects' sign-on watches, read by the connection's
// reader between calls.

#include <atomic>
#include <cstddef>

namespace kv::host {

class HeldSessions {
public:
    void add() noexcept { count_.fetch_add(1); }
    void remove() noexcept { count_.fetch_sub(1); }
    bool any() const noexcept { return count_.load() > 0; }

private:
    std::atomic<std::size_t> count_{0};
};

} // namespace kv::host
