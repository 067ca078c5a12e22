// kvpingd against peers that hold connections: idle ones, slow ones, and a cap's worth of them,
// while a real ping is answered.

#include "outside/ping/testing/KvpingdProcess.h"
#include "outside/ping/tests/CallBytes.h"
#include "outside/slots/testing/ChurnFlood.h"
#include "runtime/os/testing/LoopbackSockets.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace kv::ping {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using testing::KvpingdProcess;
using testing::PingBytes;
using testing::RawExchange;


// Waits (bounded) until the daemon closes the connection, sending one byte of `drip` every 100 ms
// meanwhile; answers how long the connection lasted.
std::optional<Clock::duration> LastsFor(int fd, std::string_view drip, Clock::duration bound)
{
    const auto start = Clock::now();
    std::size_t sent = 0;
    while (Clock::now() - start < bound) {
        if (sent < drip.size() && ::send(fd, drip.data() + sent, 1, MSG_NOSIGNAL) == 1) ++sent;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        char buffer[4096];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) return Clock::now() - start;
    }
    return std::nullopt;
}

std::string Ping(int port)
{
    const std::string body = PingBytes("1", "A=1");
    return RawExchange(port, "POST /brping/Bin HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " +
                                 std::to_string(body.size()) + "\r\n\r\n" + body);
}

// A connection that stays silent is dropped at the idle deadline; one whose request drips in is
// dropped at the request deadline from its first byte, though bytes keep coming.
TEST(KvpingdLimits, SilentAndSlowPeersAreDroppedAtTheirDeadlines)
{
    KvpingdProcess daemon(KV_PINGD, {"--idle-timeout", "400", "--request-timeout", "800"});
    struct Case {
        const char* what;
        std::string drip;
        Clock::duration atLeast;
    };
    const std::string endless = "POST /brping/Bin HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Relleno: " + std::string(200, 'a');
    for (const Case& c : std::vector<Case>{{"silent", "", 350ms}, {"dripping", endless, 750ms}}) {
        const int fd = os::testing::ConnectLoopback(daemon.port());
        const auto lasted = LastsFor(fd, c.drip, 8s);
        ::close(fd);
        ASSERT_TRUE(lasted) << c.what << ": never dropped";
        EXPECT_GE(*lasted, c.atLeast) << c.what;
        EXPECT_LT(*lasted, c.atLeast + 4s) << c.what;
    }
    EXPECT_EQ(Ping(daemon.port()).substr(0, 15), "HTTP/1.1 200 OK");
}

// Connections beyond the cap push out the ones silent longest, so no more than the cap is held;
// and a cap's worth of silent connections does not keep a real ping out: it is answered at once,
// long before any idle deadline, in the place of the connection silent longest.
TEST(KvpingdLimits, ACapOfSilentConnectionsDoesNotKeepARealPingOut)
{
    KvpingdProcess daemon(KV_PINGD, {"--max-connections", "8", "--max-per-address", "8"});
    std::vector<int> silent;
    for (int i = 0; i < 16; ++i) silent.push_back(os::testing::ConnectLoopback(daemon.port()));
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(LastsFor(silent[i], "", 5s)) << "connection " << i << " beyond the cap";
    const auto start = Clock::now();
    EXPECT_EQ(Ping(daemon.port()).substr(0, 15), "HTTP/1.1 200 OK");
    EXPECT_LT(Clock::now() - start, 5s);
    EXPECT_TRUE(LastsFor(silent[8], "", 5s)) << "the connection silent longest gave way";
    EXPECT_EQ(daemon.logLines().size(), 1u);
    for (int fd : silent) ::close(fd);
}

// A peer churning connections from four loopback addresses, each replaced before it has been
// arriving for a second, keeps every slot full of young requests; real pings from one of those
// addresses are answered all the same (they push out the request incoming longest).
TEST(KvpingdLimits, RealPingsAreAnsweredWhileAFloodChurnsItsConnections)
{
    KvpingdProcess daemon(KV_PINGD);
    admission::testing::ChurnFlood flood(daemon.port(), 16, 600ms);
    ASSERT_TRUE(flood.waitUntilTurnedAway(64, 30s)) << "the flood never filled the slots";
    int answered = 0;
    for (int i = 0; i < 20; ++i) answered += Ping(daemon.port()).substr(0, 15) == "HTTP/1.1 200 OK";
    EXPECT_GE(answered, 18) << "real pings answered, of 20";
}

} // namespace
} // namespace kv::ping
