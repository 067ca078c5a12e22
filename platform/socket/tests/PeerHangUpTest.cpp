#include "platform/socket/TSocketConnection.h"
#include "platform/socket/tests/BlockServer.h"
#include "platform/socket/tests/RawExchange.h"
#include "platform/socket/tests/SocketMedia.h"
#include "runtime/ini/tests/TempFolder.h"
#include "runtime/registry/tests/ScopedEnv.h"

#include <gtest/gtest.h>

#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <semaphore>
#include <thread>

namespace kv {
namespace {

using namespace kv::testing;
using namespace std::chrono_literals;

// Keeps the server's end open until the client closes its own (bounded), reading what it sends.
void holdUntilClientLeaves(int fd)
{
    char buffer[256];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 30000) <= 0 || ::read(fd, buffer, sizeof buffer) <= 0) return;
    }
}

// Until the client's end has taken what the server wrote over TCP: nothing is left unacknowledged
// (over a Unix socket a write lands in the client's end at once). False when 10 s passed first.
bool deliveredOverTcp(int fd)
{
    const auto limit = std::chrono::steady_clock::now() + 10s;
    for (int unacknowledged = 1; ::ioctl(fd, SIOCOUTQ, &unacknowledged) == 0 && unacknowledged > 0;) {
        if (std::chrono::steady_clock::now() > limit) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// The transport thread notices a close on its own time: waited for, within a bound.
bool hangUpSeen(const TSocketConnection& connection)
{
    const auto limit = std::chrono::steady_clock::now() + 10s;
    while (!connection.PeerHungUp()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// A server that answers the creation, may send a block nobody asked for, and then hangs up or
// stays. Only its close is a hang-up: a block waiting is not, nor is a silent server; and the
// answer comes without a call, while Connected (without callbacks) still knows nothing of it.
TEST(PeerHangUp, OnlyTheServersCloseIsAHangUp)
{
    struct Case { const char* what; bool unasked; bool closes; };
    constexpr Case kCases[] = {{"silent", false, false},
                               {"a block waiting", true, false},
                               {"closed", false, true},
                               {"closed after a block", true, true}};
    testfs::TempFolder root;
    testfs::ScopedEnv kovexRoot{"KOVEX_ROOT", root.path().string()};
    const std::string socketPath = (root.path() / "server.sock").string();
    const std::vector<std::uint8_t> created = BlockBytes(ResultSig | asCreateObject, {Variant(std::int32_t(1))});
    // A reply nobody waits for: served by being dropped, so the server need not read an answer.
    const std::vector<std::uint8_t> unasked = BlockBytes(ResultSig | asGetAppServers, {});
    for (const Medium& m : kMedia) {
        for (const Case& c : kCases) {
            const std::string what = std::string(m.what) + ", " + c.what;
            std::binary_semaphore delivered{0};   // the unasked block lies in the client's end
            BlockServer server(m.unixSocket ? socketPath : std::string(), [&](int fd) {
                if (!skipBlock(fd)) return;
                writeBytes(fd, created.data(), created.size());
                if (c.unasked) {
                    writeBytes(fd, unasked.data(), unasked.size());
                    if (m.unixSocket || deliveredOverTcp(fd)) delivered.release();
                }
                if (!c.closes) holdUntilClientLeaves(fd);
            });
            TSocketConnection connection;
            EXPECT_FALSE(connection.PeerHungUp()) << what << ": not connected";
            aimAt(connection, m, server, socketPath);
            connection.SetServerName("Test.App");
            connection.SetConnected(true);
            if (c.closes) {
                EXPECT_TRUE(server.waitConnectionsEnded(1)) << what;
                EXPECT_TRUE(hangUpSeen(connection)) << what;
                if (!m.callbacks) {
                    EXPECT_TRUE(connection.Connected()) << what;
                }
            } else {
                if (c.unasked) {
                    EXPECT_TRUE(delivered.try_acquire_for(10s)) << what << ": the block never came";
                }
                EXPECT_FALSE(connection.PeerHungUp()) << what;
                EXPECT_TRUE(connection.Connected()) << what;
            }
            if (c.unasked && !c.closes && !m.callbacks) {
                // The look took nothing: the waiting block is read whole (a byte short would be a
                // damaged block).
                EXPECT_NO_THROW(connection.ProcessEvents()) << what;
            }
        }
    }
}

} // namespace
} // namespace kv
