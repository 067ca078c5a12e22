/*
 * Opens the client socket that a SocketTarget describes. OpenClientSocket takes the Unix path, the
 * numeric address or the resolved host, in that order. openUnix and openTcp create close-on-exec
 * stream sockets and pass them to connectWithin, which makes the socket non-blocking only while
 * connecting, so that poll can enforce the time-out, and then restores the original flags. A
 * failure is raised as ESocketConnectionError with the system's or the resolver's text, and a
 * socket that failed to connect is closed before the exception is raised.
 */
#include "platform/socket/SocketTarget.h"

#include "platform/socket/SocketErrors.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

namespace kv {

namespace {

[[noreturn]] void raiseSystemError(int error)
{
    throw ESocketConnectionError(std::strerror(error));
}

int waitMs(std::optional<std::chrono::milliseconds> timeout)
{
    if (!timeout) return -1;
    // No time-out gives -1, so poll waits without limit. A negative count becomes 0, so poll
    // returns at once, and the count is capped at 2^30 ms so that it fits an int; 5000 ms stays
    // 5000.
    return static_cast<int>(std::clamp<long long>(timeout->count(), 0, 1 << 30));
}

// Connects `fd` within the time-out (none: without limit) and leaves it blocking. 0 or the errno.
int connectWithin(int fd, const sockaddr* address, socklen_t length, std::optional<std::chrono::milliseconds> timeout)
{
    const int flags = ::fcntl(fd, F_GETFL);
    ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    int error = 0;
    if (::connect(fd, address, length) != 0) {
        error = errno;
        // On a non-blocking socket, EINPROGRESS is the usual answer and EINTR leaves the connect
        // running; in both cases the code waits until the socket becomes writable.
        if (error == EINPROGRESS || error == EINTR) {
            pollfd p{fd, POLLOUT, 0};
            int ready;
            // After each interruption poll starts again with the full time-out.
            do ready = ::poll(&p, 1, waitMs(timeout));
            while (ready < 0 && errno == EINTR);
            if (ready < 0) return errno;
            if (ready == 0) return ETIMEDOUT;
            socklen_t size = sizeof error;
            // Writability only means that the attempt has ended; SO_ERROR gives its outcome, which
            // is 0 on success.
            if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) error = errno;
        }
    }
    ::fcntl(fd, F_SETFL, flags);
    return error;
}

int openUnix(const std::string& path, std::optional<std::chrono::milliseconds> timeout)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path keeps the terminating zero of the zero-initialised struct, so the path must be
    // shorter than the array.
    if (path.size() >= sizeof address.sun_path) raiseSystemError(ENAMETOOLONG);
    std::memcpy(address.sun_path, path.data(), path.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) raiseSystemError(errno);
    if (const int error = connectWithin(fd, reinterpret_cast<sockaddr*>(&address), sizeof address, timeout)) {
        ::close(fd);
        raiseSystemError(error);
    }
    return fd;
}

int openTcp(const std::string& name, bool numeric, int port, std::optional<std::chrono::milliseconds> timeout)
{
    // A port of 0, a negative port or one above 65535 is rejected as EINVAL before any resolving.
    if (port <= 0 || port > 65535) raiseSystemError(EINVAL);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // The port is always passed as a numeric string; the host is numeric only for the address
    // field, so that field never causes a name lookup.
    hints.ai_flags = AI_NUMERICSERV | (numeric ? AI_NUMERICHOST : 0);
    addrinfo* found = nullptr;
    // For EAI_SYSTEM the cause is in errno rather than in the resolver code.
    if (const int rc = ::getaddrinfo(name.c_str(), std::to_string(port).c_str(), &hints, &found); rc != 0)
        throw ESocketConnectionError(rc == EAI_SYSTEM ? std::strerror(errno) : ::gai_strerror(rc));
    // The list is freed on every exit, including the raise after the loop.
    const std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> list(found, ::freeaddrinfo);

    // Each failed address overwrites the error, so the last address's error is the one raised; the
    // initial value covers a result list with no entries.
    int error = EHOSTUNREACH;
    for (const addrinfo* a = found; a; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) {
            error = errno;
            continue;
        }
        // Each address gets the full time-out, so the total wait can be several time-outs long.
        error = connectWithin(fd, a->ai_addr, a->ai_addrlen, timeout);
        if (error == 0) {
            // Requests and replies are small and each waits for the other: no coalescing delay.
            const int one = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            return fd;
        }
        ::close(fd);
    }
    raiseSystemError(error);
}

} // namespace

int OpenClientSocket(const SocketTarget& target, std::optional<std::chrono::milliseconds> timeout)
{
    // A set path wins even when an address or host is also set.
    if (!target.path.empty()) return openUnix(target.path, timeout);
    if (!target.address.empty()) return openTcp(target.address, true, target.port, timeout);
    return openTcp(target.host, false, target.port, timeout);
}

} // namespace kv
