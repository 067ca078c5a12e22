#include "runtime/os/SocketOwner.h"

#include "runtime/os/testing/ActingAccount.h"
#include "runtime/os/testing/LoopbackListener.h"
#include "runtime/os/testing/LoopbackSockets.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace kv::os {
namespace {

using testing::LoopbackListener;

// Whatever loopback address a local program binds, the server learns the account that made the
// connecting socket: its own, or another account's.
TEST(SocketOwner, ALoopbackPeerIsTheAccountThatMadeItsSocket)
{
    LoopbackListener listener;
    for (const std::string source : {"127.0.0.1", "127.45.6.7"}) {
        const int client = testing::ConnectLoopbackFrom(listener.port(), source);
        const int served = listener.accept();
        EXPECT_EQ(ConnectingSocketOf(served).owner, ::geteuid()) << source;
        ::close(served);
        ::close(client);
    }
    if (::geteuid() != 0) GTEST_SKIP() << "acting as another account needs root";
    int client = -1;
    {
        testing::ThreadActsAs nobody;
        client = testing::ConnectLoopbackFrom(listener.port(), "127.9.9.9");
    }
    const int served = listener.accept();
    EXPECT_EQ(ConnectingSocketOf(served).owner, testing::kNobodyAccount);
    ::close(served);
    ::close(client);
}

// A connection whose connecting socket was closed has no owner any more (what the kernel still
// keeps of it would say root): the kernel answered, and told no owner. A socket that is no TCP
// connection is not asked about.
TEST(SocketOwner, NoOwnerForAClosedPeerNorForAnythingButTcp)
{
    LoopbackListener listener;
    const int client = testing::ConnectLoopbackFrom(listener.port(), "127.0.0.3");
    const int served = listener.accept();
    ::close(client);
    const ConnectingSocket closed = ConnectingSocketOf(served);
    EXPECT_TRUE(closed.answered);
    EXPECT_EQ(closed.owner, std::nullopt);
    ::close(served);

    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    EXPECT_FALSE(ConnectingSocketOf(pair[0]).answered);
    EXPECT_FALSE(ConnectingSocketOf(-1).answered);
    ::close(pair[0]);
    ::close(pair[1]);
}

} // namespace
} // namespace kv::os
