/*
 * Makes client TCP sockets to 127.0.0.1. ConnectLoopback blocks until it is connected.
 * ConnectLoopbackFrom binds a chosen source address first and can set a small receive buffer or
 * only begin a non-blocking connect. UnusedLoopbackPort binds port 0, reads the port the kernel
 * chose, then closes the socket.
 */
#include "runtime/os/testing/LoopbackSockets.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

namespace kv::os::testing {

namespace {

sockaddr_in LoopbackAddress(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 asks the kernel to choose a port at bind.
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    return address;
}

} // namespace

int ConnectLoopback(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = LoopbackAddress(port);
    if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        if (fd >= 0) ::close(fd);
        throw std::runtime_error("nobody accepts on 127.0.0.1:" + std::to_string(port));
    }
    return fd;
}

int ConnectLoopbackFrom(int port, const std::string& source, const LoopbackDial& dial)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | (dial.beginOnly ? SOCK_NONBLOCK : 0), 0);
    if (fd < 0) throw std::runtime_error(std::string("no socket: ") + std::strerror(errno));
    const int one = 1;
    ::setsockopt(fd, IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT, &one, sizeof one);
    // The receive buffer is set before connect so that the window offered in the handshake
    // reflects it.
    if (dial.receiveBuffer > 0) ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &dial.receiveBuffer, sizeof dial.receiveBuffer);
    sockaddr_in from = LoopbackAddress(0);
    // inet_pton overwrites the loopback address set just before it, while the family and port 0
    // stay as set.
    if (::inet_pton(AF_INET, source.c_str(), &from.sin_addr) != 1) {
        ::close(fd);
        throw std::runtime_error("not an IPv4 address: " + source);
    }
    const sockaddr_in to = LoopbackAddress(port);
    // In beginOnly mode, EINPROGRESS from the non-blocking connect counts as success. The caller
    // then waits for the socket to become writable.
    const bool made = ::bind(fd, reinterpret_cast<const sockaddr*>(&from), sizeof from) == 0 &&
                      (::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0 ||
                       (dial.beginOnly && errno == EINPROGRESS));
    if (!made) {
        // errno is saved before close can change it.
        const std::string why = std::strerror(errno);
        ::close(fd);
        throw std::runtime_error("no connection from " + source + " to 127.0.0.1:" + std::to_string(port) + ": " + why);
    }
    return fd;
}

int UnusedLoopbackPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = LoopbackAddress(0);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (fd >= 0) ::close(fd);
        throw std::runtime_error("no loopback port to spare");
    }
    ::close(fd);
    // The port was read before the socket was closed, so it is still valid to answer.
    return ntohs(address.sin_port);
}

} // namespace kv::os::testing
