#include "platform/guard/SignOnSource.h"

#include "runtime/os/testing/ActingAccount.h"
#include "runtime/os/testing/LoopbackListener.h"
#include "runtime/os/testing/LoopbackSockets.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace kv::guard {
namespace {

// The source the server names for a connection from `address`, made by this thread as it is.
std::string SourceOfConnectionFrom(const os::testing::LoopbackListener& listener, const std::string& address)
{
    const int client = os::testing::ConnectLoopbackFrom(listener.port(), address);
    const int served = listener.accept();
    std::string source = SignOnSourceOf(served);
    ::close(served);
    ::close(client);
    return source;
}

// A local program is its account whatever loopback address it binds: two accounts, each over
// several 127.x.y.z addresses, are two sources, the same ones their Unix-socket connections are.
TEST(SignOnSource, ALocalProgramIsItsAccountWhateverLoopbackAddressItBinds)
{
    os::testing::LoopbackListener listener;
    for (const std::string address : {"127.0.0.1", "127.0.0.2", "127.200.1.9"})
        EXPECT_EQ(SourceOfConnectionFrom(listener, address), AccountSource(::geteuid())) << address;

    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    EXPECT_EQ(SignOnSourceOf(pair[0]), AccountSource(::geteuid()));
    ::close(pair[0]);
    ::close(pair[1]);

    // A peer that closed its socket before it was looked at can no longer be told: it is no account
    // and not its address either, but the one source of all such peers.
    const int gone = os::testing::ConnectLoopbackFrom(listener.port(), "127.0.0.9");
    const int served = listener.accept();
    ::close(gone);
    EXPECT_EQ(SignOnSourceOf(served), UnknownLocalSource);
    ::close(served);

    if (::geteuid() != 0) GTEST_SKIP() << "acting as another account needs root";
    for (const std::string address : {"127.0.0.1", "127.77.0.3"}) {
        os::testing::ThreadActsAs nobody;
        EXPECT_EQ(SourceOfConnectionFrom(listener, address), AccountSource(os::testing::kNobodyAccount)) << address;
    }
}

// An IPv6 listener at `address` (a v4-mapped one takes IPv4 connections) and the source the server
// names for a connection to it from `from` (same family as the socket the client makes).
std::string SourceOverIPv6(const char* address, int clientFamily, const char* from)
{
    sockaddr_in6 listening{};
    listening.sin6_family = AF_INET6;
    ::inet_pton(AF_INET6, address, &listening.sin6_addr);
    const int listener = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int both = 0;
    ::setsockopt(listener, IPPROTO_IPV6, IPV6_V6ONLY, &both, sizeof both);
    socklen_t length = sizeof listening;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&listening), sizeof listening) != 0 || ::listen(listener, 4) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&listening), &length) != 0) {
        ::close(listener);
        throw std::runtime_error(std::string("no IPv6 listener at ") + address);
    }
    int client = -1;
    if (clientFamily == AF_INET) {
        client = os::testing::ConnectLoopbackFrom(ntohs(listening.sin6_port), from);
    } else {
        client = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ::connect(client, reinterpret_cast<sockaddr*>(&listening), sizeof listening);
    }
    const int served = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    std::string source = SignOnSourceOf(served);
    for (const int fd : {served, client, listener}) ::close(fd);
    return source;
}

// Over IPv6 a local program is its account too: from ::1, and from a loopback IPv4 address to a
// listener that takes IPv4 connections on an IPv6 socket (the peer a v4-mapped address).
TEST(SignOnSource, ALocalProgramOverIPv6IsItsAccount)
{
    EXPECT_EQ(SourceOverIPv6("::1", AF_INET6, nullptr), AccountSource(::geteuid()));
    EXPECT_EQ(SourceOverIPv6("::ffff:127.0.0.1", AF_INET, "127.0.0.5"), AccountSource(::geteuid()));
}

sockaddr_storage PeerAt(int family, const char* text)
{
    sockaddr_storage peer{};
    peer.ss_family = static_cast<sa_family_t>(family);
    void* address = family == AF_INET ? static_cast<void*>(&reinterpret_cast<sockaddr_in&>(peer).sin_addr)
                                      : static_cast<void*>(&reinterpret_cast<sockaddr_in6&>(peer).sin6_addr);
    if (::inet_pton(family, text, address) != 1) throw std::invalid_argument(text);
    return peer;
}

// A remote peer is its IPv4 address, or the /64 network its IPv6 address belongs to, so hopping
// among the addresses of one site's network makes no new source.
TEST(SignOnSource, ARemotePeerIsItsAddressOrItsIPv6Network)
{
    struct Case { int family; const char* address; const char* source; };
    for (const Case& c : std::vector<Case>{{AF_INET, "192.0.2.7", "192.0.2.7"},
                                           {AF_INET6, "::ffff:192.0.2.8", "192.0.2.8"},
                                           {AF_INET6, "2001:db8:1:2:a:b:c:d", "2001:db8:1:2::/64"},
                                           {AF_INET6, "2001:db8:1:2::ffff", "2001:db8:1:2::/64"},
                                           {AF_INET6, "2001:db8:1:2:ab00::1", "2001:db8:1:2::/64"},
                                           {AF_INET6, "2001:db8:1:3::1", "2001:db8:1:3::/64"}})
        EXPECT_EQ(RemotePeerSource(PeerAt(c.family, c.address)), c.source) << c.address;
}

} // namespace
} // namespace kv::guard
