/*
 * Sets up the listening Unix socket (folder checked, stale file cleared, socket made 0600), then
 * serve polls it together with an eventfd. Each accepted peer of this account gets a Connection in
 * a list and a thread running ServeConnection. The eventfd, shared with the connections as the
 * context's stopFd, ends the loop. Finished connections are joined and closed before a new one is
 * admitted, and the destructor shuts down, joins and closes the rest, then removes the socket
 * file.
 */
#include "outside/logon/LogOnDaemon.h"

#include "outside/logon/LogOnInterpreter.h"
#include "outside/logon/PeerAccount.h"
#include "platform/log/TLogFile.h"
#include "platform/socket/SocketErrors.h"
#include "platform/socket/BlockChannel.h"
#include "runtime/os/PrivateFolder.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace kv::logond {

namespace fs = std::filesystem;

namespace {

// 16 << 20 = 16,777,216 bytes: the largest block a channel accepts, also handed to each
// interpreter's limits.
constexpr std::size_t kMaxBlockBytes = std::size_t(16) << 20;
constexpr std::size_t kMaxObjects = 256;

sockaddr_un AddressOf(const fs::path& socket)
{
    sockaddr_un address{};
    const std::string path = socket.string();
    // The path must be strictly shorter than sun_path so that the zeroed address keeps a
    // terminating NUL.
    if (path.size() >= sizeof address.sun_path) throw ELogOnStart("Ruta de socket demasiado larga: " + path);
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.data(), path.size());
    return address;
}

// The socket's folder, entered only by this account: made 0700 when missing, and refused when it
// belongs to another account (whoever owns it could swap the socket) or is a link (in /tmp anyone
// may plant one, to lead the daemon into a folder it would then take over).
void PrepareFolder(const fs::path& folder)
{
    // An empty parent path, as for a socket named relative to the current folder, is reported as
    // ".".
    const std::string name = folder.empty() ? std::string(".") : folder.string();
    switch (os::MakePrivateFolder(folder)) {
    case os::FolderCheck::Private: return;
    case os::FolderCheck::Missing: throw ELogOnStart("No se pudo crear la carpeta del socket " + name);
    case os::FolderCheck::NotAFolder:
        throw ELogOnStart("La carpeta del socket " + name + " es un enlace o no es una carpeta");
    case os::FolderCheck::OtherAccount: throw ELogOnStart("La carpeta del socket " + name + " pertenece a otra cuenta");
    // A folder still open to others falls through to the final throw, as does any value the switch
    // does not list.
    case os::FolderCheck::OpenToOthers: break;
    }
    throw ELogOnStart("No se pudo proteger la carpeta " + name);
}

// A socket file nobody answers at is left from a daemon that died: it is replaced.
void ClearStaleSocket(const sockaddr_un& address, const fs::path& socket)
{
    std::error_code error;
    // symlink_status counts a link, even a dangling one, as present. A failure to read the status
    // is treated as absent.
    if (!fs::exists(fs::symlink_status(socket, error))) return;
    const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // A successful connect means some process is listening there; a failed one marks the file as
    // stale.
    const bool live = probe >= 0 && ::connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (probe >= 0) ::close(probe);
    if (live) throw ELogOnStart("Ya atiende un servidor de conexión en " + socket.string());
    fs::remove(socket, error);
}

int Listen(const fs::path& socket)
{
    const sockaddr_un address = AddressOf(socket);
    PrepareFolder(socket.parent_path());
    ClearStaleSocket(address, socket);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw ELogOnStart("No se pudo crear el socket");
    // The file exists only after bind, and it is narrowed to 0600 before listen starts queuing
    // connections.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::chmod(socket.c_str(), 0600) != 0 || ::listen(fd, 16) != 0) {
        // errno is read before close can overwrite it.
        const std::string reason = std::strerror(errno);
        ::close(fd);
        throw ELogOnStart("No se pudo atender en " + socket.string() + ": " + reason);
    }
    return fd;
}

} // namespace

void ServeConnection(int fd, const std::shared_ptr<LogOnContext>& context) noexcept
{
    try {
        auto channel = std::make_shared<BlockChannel>(fd, kMaxBlockBytes);
        LogOnInterpreter interpreter(channel, context, InterpreterLimits{kMaxBlockBytes, kMaxObjects});
        channel->setInterpreter(&interpreter);
        for (;;) {
            DataBlockRef block;
            try {
                block = channel->read();
            } catch (const EInvalidDataPacket&) {
                channel->sendError(std::string(kInvalidDataPacket));
                break;
            }
            // An empty block means the peer closed its end.
            if (!block) break;
            interpreter.InterpretBlock(block);
            if (channel->damaged()) break;
        }
    } catch (const std::exception& e) {
        // An error ends only this connection. Because the function is noexcept, every exception,
        // even an unknown one, must be caught here.
        LogFile().WriteException(ltError, "kvlogond: conexión terminada", e);
    } catch (...) {
    }
    // The peer sees the end now, not when the descriptor is reaped at a later connection.
    ::shutdown(fd, SHUT_RDWR);
}

LogOnDaemon::LogOnDaemon(LogOnSettings settings)
    : context_(std::make_shared<LogOnContext>(std::move(settings)))
{
    // If the eventfd fails, the listener is closed by hand, since a throwing constructor runs no
    // destructor.
    listener_ = Listen(context_->settings.socket);
    wake_ = ::eventfd(0, EFD_CLOEXEC);
    if (wake_ < 0) {
        ::close(listener_);
        throw ELogOnStart("No se pudo crear el aviso de parada");
    }
    // Lets the connections' interpreters see the same stop signal.
    context_->stopFd = wake_;
}

LogOnDaemon::~LogOnDaemon()
{
    requestStop();   // a sign-on dialog that still waits gives up, so its connection's thread ends
    ::close(listener_);
    std::error_code error;
    fs::remove(context_->settings.socket, error);
    // Every connection is shut down before any join, so all blocked reads return and the threads
    // wind down together rather than one by one.
    for (Connection& connection : connections_) ::shutdown(connection.fd, SHUT_RDWR);
    for (Connection& connection : connections_) {
        if (connection.thread.joinable()) connection.thread.join();
        ::close(connection.fd);
    }
    ::close(wake_);
}

void LogOnDaemon::requestStop() noexcept
{
    // Adding 1 makes the eventfd readable. Nothing reads it back, so it stays readable and any
    // later poll returns at once.
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(wake_, &one, sizeof one);
}

void LogOnDaemon::serve()
{
    for (;;) {
        pollfd ready[2] = {{listener_, POLLIN, 0}, {wake_, POLLIN, 0}};
        if (::poll(ready, 2, -1) < 0) {
            if (errno == EINTR) continue;
            throw ELogOnStart(std::string("poll: ") + std::strerror(errno));
        }
        // The stop signal is checked first, so a pending connection is not accepted once a stop
        // was asked for.
        if (ready[1].revents) return;
        if (ready[0].revents & POLLIN) accept();
    }
}

void LogOnDaemon::accept()
{
    const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    // A failed accept is dropped, and the loop polls again.
    if (fd < 0) return;
    const std::optional<uid_t> peer = PeerUid(fd);
    if (!PeerMayConnect(peer, ::geteuid())) {
        const std::string account = peer ? std::to_string(*peer) : std::string("?");
        LogFile().WriteLog(ltFail, "kvlogond: rechazada la cuenta " + account);
        return refuse(fd, "Acceso denegado: este servidor de conexión atiende solo a su propia cuenta");
    }
    // Reaping before the limit check frees the slots of connections that have already ended.
    reapFinished();
    if (connections_.size() >= context_->settings.maxConnections)
        return refuse(fd, "Demasiadas conexiones al servidor de conexión");
    // A std::list keeps this element's address fixed while others are added or erased, which the
    // thread's captured reference needs.
    Connection& connection = connections_.emplace_back();
    connection.fd = fd;
    // The context is captured by value, keeping it alive for the whole thread.
    connection.thread = std::thread([&connection, context = context_] {
        ServeConnection(connection.fd, context);
        // This is set only after ServeConnection returns, so reapFinished joins only threads that
        // are ending.
        connection.finished = true;
    });
}

void LogOnDaemon::refuse(int fd, const std::string& message) noexcept
{
    try {
        // Failures sending the error are swallowed, and the descriptor is closed either way.
        BlockChannel(fd, kMaxBlockBytes).sendError(message);
    } catch (...) {
    }
    ::close(fd);
}

void LogOnDaemon::reapFinished()
{
    for (auto it = connections_.begin(); it != connections_.end();) {
        if (!it->finished) {
            ++it;
            continue;
        }
        it->thread.join();
        ::close(it->fd);
        it = connections_.erase(it);
    }
}

} // namespace kv::logond
