/*
 * Runs the accept loop and gives each connection a thread of its own. The constructor binds the
 * socket, first replacing a stale socket file, and makes an eventfd. serve polls both until
 * requestStop writes to the eventfd. Each accepted peer of this account gets a Connection in a
 * std::list; its thread runs ServeConnection and then sets finished. The destructor shuts every
 * connection down before joining any thread.
 */
#include "outside/admproc/AdmProcDaemon.h"

#include "platform/log/TLogFile.h"
#include "platform/socket/BlockChannel.h"
#include "platform/socket/SocketErrors.h"
#include "platform/socket/TDataBlockInterpreter.h"
#include "runtime/os/InstallFolders.h"
#include "runtime/text/Text.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace kv::admproc {

namespace fs = std::filesystem;

namespace {

// 16 MiB (16 << 20), handed both to every BlockChannel and to each interpreter's limits.
constexpr std::size_t kMaxBlockBytes = std::size_t(16) << 20;
constexpr std::size_t kMaxObjects = 64;

// The protocol's interpreter for one connection: it makes the one class this daemon serves.
class AdmProcInterpreter final : public TDataBlockInterpreter {
public:
    AdmProcInterpreter(SendDataBlockRef sender, AdmProcPlace place)
        : TDataBlockInterpreter(std::move(sender), std::string(), Factory(std::move(place)),
                                InterpreterLimits{kMaxBlockBytes, kMaxObjects})
    {
    }

    Variant CreateObjectByName(std::string_view name) override
    {
        // The program id is matched ignoring ASCII case only, so "kvadmproc.procesos" makes the
        // same object; any other name goes to the base.
        if (text::asciiUpper(name) == text::asciiUpper(AdmProcProgId)) return CreateLocalObject(AdmProcClsid);
        return TDataBlockInterpreter::CreateObjectByName(name);
    }

private:
    static LocalObjectFactory Factory(AdmProcPlace place)
    {
        // The factory holds its own copy of the place and gives it to each object it makes; a
        // class id other than AdmProcClsid yields null.
        return [place = std::move(place)](const Guid& clsid) -> std::shared_ptr<IDispatchObj> {
            return clsid == AdmProcClsid ? std::make_shared<TAdmProcServer>(place) : nullptr;
        };
    }
};

sockaddr_un AddressOf(const fs::path& socket)
{
    sockaddr_un address{};
    const std::string path = socket.string();
    // The zeroed address keeps a terminating zero only while the path is shorter than sun_path
    // (108 bytes on Linux), so a longer path is refused rather than cut.
    if (path.size() >= sizeof address.sun_path) throw EAdmProcStart("Ruta de socket demasiado larga: " + path);
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.data(), path.size());
    return address;
}

// A socket file nobody answers at is left from a daemon that died: it is replaced.
void ClearStaleSocket(const sockaddr_un& address, const fs::path& socket)
{
    std::error_code error;
    if (!fs::exists(fs::symlink_status(socket, error))) return;
    const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // A successful connect means a daemon still answers there; a failed one means the file is left
    // over, and removing it lets bind succeed.
    const bool live = probe >= 0 && ::connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (probe >= 0) ::close(probe);
    if (live) throw EAdmProcStart("Ya atiende un servidor en " + socket.string());
    fs::remove(socket, error);
}

int Listen(const fs::path& socket)
{
    const sockaddr_un address = AddressOf(socket);
    os::MakeFolders(socket.parent_path());   // 0755 whatever the umask; a failure shows at bind
    ClearStaleSocket(address, socket);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw EAdmProcStart("No se pudo crear el socket");
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::chmod(socket.c_str(), 0600) != 0 || ::listen(fd, 16) != 0) {
        const std::string reason = std::strerror(errno);
        ::close(fd);
        throw EAdmProcStart("No se pudo atender en " + socket.string() + ": " + reason);
    }
    return fd;
}

bool SameAccount(int fd)
{
    ucred peer{};
    socklen_t size = sizeof peer;
    // SO_PEERCRED gives the credentials the peer had when it connected; a failed or short read
    // counts as another account.
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof peer &&
           peer.uid == ::geteuid();
}

// Serves one accepted connection until its peer goes or sends a damaged block.
void ServeConnection(int fd, const AdmProcPlace& place) noexcept
{
    try {
        auto channel = std::make_shared<BlockChannel>(fd, kMaxBlockBytes);
        AdmProcInterpreter interpreter(channel, place);
        channel->setInterpreter(&interpreter);
        for (;;) {
            DataBlockRef block;
            try {
                block = channel->read();
            } catch (const EInvalidDataPacket&) {
                // A malformed block is answered once with the protocol's error, then the
                // connection ends.
                channel->sendError(std::string(kInvalidDataPacket));
                break;
            }
            if (!block) break;
            interpreter.InterpretBlock(block);
            if (channel->damaged()) break;
        }
    } catch (const std::exception& e) {
        // Nothing escapes this noexcept function: errors are logged, and the thread still goes on
        // to set its finished flag.
        LogFile().WriteException(ltError, "kvadmprocd: conexión terminada", e);
    } catch (...) {
    }
    // The peer sees the end now, not when the descriptor is reaped at a later connection.
    ::shutdown(fd, SHUT_RDWR);
}

} // namespace

AdmProcDaemon::AdmProcDaemon(AdmProcSettings settings) : settings_(std::move(settings))
{
    listener_ = Listen(settings_.socket);
    // The listener is closed here because the destructor does not run for a constructor that
    // throws.
    wake_ = ::eventfd(0, EFD_CLOEXEC);
    if (wake_ < 0) {
        ::close(listener_);
        throw EAdmProcStart("No se pudo crear el aviso de parada");
    }
}

AdmProcDaemon::~AdmProcDaemon()
{
    ::close(listener_);
    std::error_code error;
    fs::remove(settings_.socket, error);
    // Every connection is shut down first so each blocked read returns; only then is each thread
    // joined and its descriptor closed, so no thread is left using a closed descriptor.
    for (Connection& connection : connections_) ::shutdown(connection.fd, SHUT_RDWR);
    for (Connection& connection : connections_) {
        if (connection.thread.joinable()) connection.thread.join();
        ::close(connection.fd);
    }
    ::close(wake_);
}

void AdmProcDaemon::requestStop() noexcept
{
    const std::uint64_t one = 1;
    // Adds one to the eventfd counter, which makes it readable for serve's poll; nothing reads it
    // back, so a later serve call also returns at once.
    [[maybe_unused]] const ssize_t written = ::write(wake_, &one, sizeof one);
}

void AdmProcDaemon::serve()
{
    for (;;) {
        pollfd ready[2] = {{listener_, POLLIN, 0}, {wake_, POLLIN, 0}};
        if (::poll(ready, 2, -1) < 0) {
            if (errno == EINTR) continue;
            throw EAdmProcStart(std::string("poll: ") + std::strerror(errno));
        }
        // The wake descriptor is checked first, so a stop wins over a pending connection; any
        // event on it, an error included, ends the loop.
        if (ready[1].revents) return;
        if (ready[0].revents & POLLIN) accept();
    }
}

void AdmProcDaemon::accept()
{
    const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    // A failed accept is dropped, and serve polls again.
    if (fd < 0) return;
    if (!SameAccount(fd)) {
        LogFile().WriteLog(ltFail, "kvadmprocd: rechazada una cuenta ajena");
        return refuse(fd, "Acceso denegado: este servidor atiende solo a su propia cuenta");
    }
    // Finished connections are reaped before counting, so they free their slots: with 32 allowed,
    // 32 entries and 3 finished, 29 remain and the new one is taken.
    reapFinished();
    if (connections_.size() >= settings_.maxConnections) return refuse(fd, "Demasiadas conexiones al servidor");
    // A std::list element keeps its address while others are added or erased, so the thread may
    // hold a reference to it; the place is copied into the thread.
    Connection& connection = connections_.emplace_back();
    connection.fd = fd;
    connection.thread = std::thread([&connection, place = AdmProcPlace{settings_.folder, settings_.sessionSocket}] {
        ServeConnection(connection.fd, place);
        connection.finished = true;
    });
}

void AdmProcDaemon::refuse(int fd, const std::string& message) noexcept
{
    try {
        BlockChannel(fd, kMaxBlockBytes).sendError(message);
    } catch (...) {
    }
    ::close(fd);
}

void AdmProcDaemon::reapFinished()
{
    for (auto it = connections_.begin(); it != connections_.end();) {
        if (!it->finished) {
            ++it;
            continue;
        }
        // finished is the thread's last step, so this join returns promptly; the descriptor is
        // closed only after the thread is done with it.
        it->thread.join();
        ::close(it->fd);
        it = connections_.erase(it);
    }
}

} // namespace kv::admproc
