#include "platform/guard/SignOnSource.h"

#include "runtime/os/SocketOwner.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>

namespace kv::guard {

namespace {

bool IsLoopback(const in_addr& address)
{
    return (ntohl(address.s_addr) >> 24) == 127;
}

std::string IPv4Text(const in_addr& address)
{
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &address, text, sizeof text);
    return text;
}

// The network of an IPv6 peer: its first 64 bits, the rest zero.
std::string IPv6NetworkText(in6_addr address)
{
    std::memset(address.s6_addr + 8, 0, 8);
    char text[INET6_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET6, &address, text, sizeof text);
    return std::string(text) + "/64";
}

// A loopback peer whose connecting socket the kernel no longer tells the owner of (closed already)
// shares one source with every other such peer, never its address: any account may bind any of
// the 16 million loopback addresses. Only when the diagnostics cannot be asked at all (a kernel
// without them) does a loopback peer count under its address.
std::string LoopbackSource(int fd, const sockaddr_storage& peer)
{
    const os::ConnectingSocket connecting = os::ConnectingSocketOf(fd);
    if (connecting.owner) return AccountSource(*connecting.owner);
    if (connecting.answered) return UnknownLocalSource;
    const in6_addr& v6 = reinterpret_cast<const sockaddr_in6&>(peer).sin6_addr;
    return peer.ss_family == AF_INET6 && IN6_IS_ADDR_LOOPBACK(&v6) ? std::string("::1") : RemotePeerSource(peer);
}

bool IsLoopbackPeer(const sockaddr_storage& peer)
{
    if (peer.ss_family == AF_INET) return IsLoopback(reinterpret_cast<const sockaddr_in&>(peer).sin_addr);
    if (peer.ss_family != AF_INET6) return false;
    const in6_addr& address = reinterpret_cast<const sockaddr_in6&>(peer).sin6_addr;
    return IN6_IS_ADDR_LOOPBACK(&address) || (IN6_IS_ADDR_V4MAPPED(&address) && address.s6_addr[12] == 127);
}

} // namespace

std::string AccountSource(uid_t uid)
{
    return "cuenta " + std::to_string(uid);
}

std::string RemotePeerSource(const sockaddr_storage& peer)
{
    if (peer.ss_family == AF_INET) return IPv4Text(reinterpret_cast<const sockaddr_in&>(peer).sin_addr);
    if (peer.ss_family != AF_INET6) return {};
    const in6_addr& address = reinterpret_cast<const sockaddr_in6&>(peer).sin6_addr;
    if (!IN6_IS_ADDR_V4MAPPED(&address)) return IPv6NetworkText(address);
    in_addr v4;
    std::memcpy(&v4, address.s6_addr + 12, sizeof v4);
    return IPv4Text(v4);
}

std::string SignOnSourceOf(int fd)
{
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0) return {};
    if (peer.ss_family == AF_UNIX) {
        ucred credentials{};
        socklen_t size = sizeof credentials;
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) return {};
        return AccountSource(credentials.uid);
    }
    return IsLoopbackPeer(peer) ? LoopbackSource(fd, peer) : RemotePeerSource(peer);
}

} // namespace kv::guard
