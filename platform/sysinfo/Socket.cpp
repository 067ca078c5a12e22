/*
 * Wraps a socket descriptor so that every connect, read and write is bounded by a deadline. Reads
 * and writes are attempted without blocking, and only when the kernel answers EAGAIN does waitFor
 * poll for the time still left. The TCP connect runs non-blocking and checks SO_ERROR once the
 * socket is writable; the Unix connect blocks under SO_SNDTIMEO. The class owns one descriptor,
 * moved by release and closed once.
 */
#include "platform/sysinfo/Socket.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace kv::sysinfo {

namespace {

constexpr const char* kClosed = "El servicio de información del sistema cerró la conexión";
constexpr const char* kTimedOut = "Tiempo de espera agotado en la conexión con el servicio de información del sistema";

int msLeft(Deadline deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // The remaining time is clamped to between 0 and 2^30 ms to fit poll's int argument; a passed
    // deadline gives 0, so poll only checks readiness once.
    return left.count() <= 0 ? 0 : static_cast<int>(std::min<long long>(left.count(), 1 << 30));
}

// Waits until the socket is ready for `events`; throws on time-out.
void waitFor(int fd, short events, Deadline deadline)
{
    for (;;) {
        pollfd p{fd, events, 0};
        const int r = ::poll(&p, 1, msLeft(deadline));
        if (r > 0) return;
        if (r == 0) throw ESocketError(kTimedOut);
        // After an interrupted poll the loop recomputes the time left, so repeated signals do not
        // extend the deadline.
        if (errno != EINTR) throw ESocketError(std::string("poll: ") + std::strerror(errno));
    }
}

} // namespace

Socket::~Socket() { close(); }

Socket& Socket::operator=(Socket&& other) noexcept
{
    // Without this check, self-assignment would close the descriptor it is about to keep.
    if (this != &other) {
        close();
        fd_ = other.release();
    }
    return *this;
}

void Socket::close() noexcept
{
    if (fd_ >= 0) ::close(fd_);
    // Resetting to -1 lets close run again, as the destructor does, without closing a reused
    // descriptor number.
    fd_ = -1;
}

Socket Socket::connect(const std::string& host, std::uint16_t port, std::chrono::milliseconds timeout)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    // Only numeric IPv4 addresses are accepted; host names are not resolved.
    if (::inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1)
        throw ESocketError("Dirección no válida: " + host);

    // The socket is non-blocking so connect returns EINPROGRESS at once and the wait is bounded by
    // poll.
    Socket s(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!s.valid()) throw ESocketError(std::string("socket: ") + std::strerror(errno));
    const int one = 1;
    ::setsockopt(s.fd(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);

    const Deadline deadline = std::chrono::steady_clock::now() + timeout;
    if (::connect(s.fd(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        if (errno != EINPROGRESS)
            throw ESocketError("No fue posible conectar con " + host + ":" + std::to_string(port) + ": " + std::strerror(errno));
        // The socket becomes writable when the connect ends either way; SO_ERROR then says whether
        // it succeeded.
        waitFor(s.fd(), POLLOUT, deadline);
        int error = 0;
        socklen_t length = sizeof error;
        ::getsockopt(s.fd(), SOL_SOCKET, SO_ERROR, &error, &length);
        if (error != 0)
            throw ESocketError("No fue posible conectar con " + host + ":" + std::to_string(port) + ": " + std::strerror(error));
    }
    return s;
}

Socket Socket::connectLocal(const std::filesystem::path& path, std::chrono::milliseconds timeout)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The >= leaves room for the terminating NUL, which the zeroed address already supplies after
    // the copy.
    if (path.native().size() >= sizeof address.sun_path)
        throw ESocketError("La ruta del socket local es demasiado larga: " + path.string());
    path.native().copy(address.sun_path, path.native().size());

    // A Unix connect does not go on in the background: a blocking one, bounded by the send time-out,
    // waits while the service's queue is full. Reads and writes never block (MSG_DONTWAIT).
    Socket s(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!s.valid()) throw ESocketError(std::string("socket: ") + std::strerror(errno));
    // At least 1 ms, because a zero timeval disables the SO_SNDTIMEO limit; 2500 ms becomes {2,
    // 500000}.
    const auto ms = std::max<long long>(timeout.count(), 1);
    const timeval limit{static_cast<time_t>(ms / 1000), static_cast<suseconds_t>(ms % 1000 * 1000)};
    ::setsockopt(s.fd(), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    while (::connect(s.fd(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        if (errno == EINTR) continue;
        // EISCONN after a retried connect means the interrupted one completed.
        if (errno == EISCONN) break;
        // No socket file, or a file with no listener, gives an invalid socket so the caller can
        // try another route.
        if (errno == ENOENT || errno == ECONNREFUSED) return Socket();
        // An expired SO_SNDTIMEO wait, or a full queue, is reported as a time-out.
        if (errno == EAGAIN || errno == EINPROGRESS) throw ESocketError(kTimedOut);
        throw ESocketError("No fue posible conectar con " + path.string() + ": " + std::strerror(errno));
    }
    return s;
}

void Socket::readExact(void* buffer, std::size_t size, Deadline deadline)
{
    auto* p = static_cast<unsigned char*>(buffer);
    while (size > 0) {
        // MSG_DONTWAIT keeps even the blocking Unix socket from blocking here; all waiting happens
        // in poll, under the deadline.
        const ssize_t n = ::recv(fd_, p, size, MSG_DONTWAIT);
        if (n > 0) { p += n; size -= static_cast<std::size_t>(n); continue; }
        if (n == 0) throw ESocketError(kClosed);
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) throw ESocketError(std::string(kClosed) + ": " + std::strerror(errno));
        waitFor(fd_, POLLIN, deadline);
    }
}

void Socket::writeAll(const void* data, std::size_t size, Deadline deadline)
{
    auto* p = static_cast<const unsigned char*>(data);
    while (size > 0) {
        // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE error instead of SIGPIPE.
        const ssize_t n = ::send(fd_, p, size, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n > 0) { p += n; size -= static_cast<std::size_t>(n); continue; }
        if (n < 0 && errno == EINTR) continue;
        // A zero-byte send or EAGAIN falls through to wait until the socket is writable again.
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) throw ESocketError(std::string(kClosed) + ": " + std::strerror(errno));
        waitFor(fd_, POLLOUT, deadline);
    }
}

} // namespace kv::sysinfo
