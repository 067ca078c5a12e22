#include "outside/slots/testing/ChurnFlood.h"

#include "runtime/core/testing/TestThread.h"
#include "runtime/os/testing/LoopbackSockets.h"

#include <cerrno>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace kv::admission::testing {

namespace {

using Clock = std::chrono::steady_clock;

// `sent` records whether the byte went out. Until it has, the connection may still be completing,
// so it is also polled for writability.
struct Held {
    int fd = -1;
    Clock::time_point opened;
    bool sent = false;
};

// A connection begun from 127.0.0.<host> without waiting for it to complete; -1 on failure.
int ConnectFrom(int host, int port)
{
    try {
        return os::testing::ConnectLoopbackFrom(port, "127.0.0." + std::to_string(host), {.beginOnly = true});
    } catch (const std::runtime_error&) {
        return -1;   // out of ports for a moment: the flood tries again on its next round
    }
}

// Closed with a reset: the flood's own replacements leave no port waiting.
void Reset(int fd)
{
    // Lingering on with a zero time makes close send a reset, so the port is not left in
    // TIME_WAIT.
    const linger now{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &now, sizeof now);
    ::close(fd);
}

// True when the server has closed the connection or written anything (a refusal) on it.
bool TurnedAway(int fd)
{
    char buffer[512];
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    // A count of 0 or more means data or an orderly close. Any error other than no data yet, an
    // interrupted call, or a connection not yet complete means reset or refused.
    return n >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR && errno != ENOTCONN);
}

} // namespace

ChurnFlood::ChurnFlood(int port, int perAddress, std::chrono::milliseconds lifetime)
    : port_(port), perAddress_(perAddress), lifetime_(lifetime)
{
    thread_ = kv::TestThread([this] { run(); });
}

ChurnFlood::~ChurnFlood()
{
    // run reads this each round, so it ends within one poll timeout; join waits for that.
    stopping_ = true;
    thread_.join();
}

bool ChurnFlood::waitUntilTurnedAway(int count, std::chrono::milliseconds bound)
{
    std::unique_lock lock(mutex_);
    // The predicate is checked under the lock, so no notification between checks is lost. Returns
    // false when `bound` passes with fewer turned away.
    return changed_.wait_for(lock, bound, [&] { return turnedAway_ >= count; });
}

void ChurnFlood::run()
{
    std::vector<std::vector<Held>> hosts(4);
    // Resets every connection still held, both on a normal stop and when an exception leaves the
    // loop.
    const auto closeAll = [&] {
        for (auto& held : hosts)
            for (const Held& h : held) Reset(h.fd);
    };
    try {
        while (!stopping_) {
            std::vector<pollfd> waits;
            int away = 0;
            for (int host = 0; host < 4; ++host) {
                std::vector<Held>& held = hosts[host];
                std::erase_if(held, [&](const Held& h) {
                    const bool gone = TurnedAway(h.fd);
                    // A connection is kept only while the server has not turned it away and it is
                    // younger than lifetime_. Both kinds that go are reset, but only turned-away
                    // ones are counted.
                    if (!gone && Clock::now() - h.opened < lifetime_) return false;
                    away += gone;
                    Reset(h.fd);
                    return true;
                });
                // "<=" keeps perAddress_ + 1 connections, one over the cap: with perAddress 2,
                // each address holds 3.
                while (static_cast<int>(held.size()) <= perAddress_) {
                    const int fd = ConnectFrom(host + 1, port_);
                    // When out of ports, stops filling this address; the next round tries again.
                    if (fd < 0) break;
                    held.push_back({fd, Clock::now(), false});
                }
                for (Held& h : held) {
                    // MSG_DONTWAIT makes a send on a connection still completing fail instead of
                    // blocking, and it is tried again next round. MSG_NOSIGNAL keeps a closed peer
                    // from raising SIGPIPE.
                    if (!h.sent) h.sent = ::send(h.fd, "P", 1, MSG_NOSIGNAL | MSG_DONTWAIT) == 1;
                    // POLLIN wakes the loop early when the server answers or closes.
                    waits.push_back({h.fd, static_cast<short>(POLLIN | (h.sent ? 0 : POLLOUT)), 0});
                }
            }
            if (away > 0) {
                std::lock_guard lock(mutex_);
                turnedAway_ += away;
                changed_.notify_all();
            }
            ::poll(waits.data(), waits.size(), 5);
        }
    } catch (...) {
        closeAll();
        throw;
    }
    closeAll();
}

} // namespace kv::admission::testing
