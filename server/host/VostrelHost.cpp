#include "server/host/VostrelHost.h"

#include "runtime/complus/ComPlusHost.h"
#include "platform/guard/SignOnSource.h"
#include "platform/socket/BlockChannel.h"
#include "server/host/HeldSessions.h"
#include "server/host/HostConnection.h"
#include "server/host/HostMessages.h"
#include "server/host/HostedObject.h"
#include "server/host/PeerHelloServer.h"
#include "server/host/WorkerPool.h"
#include "server/objects/Vostrel_TLB.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>

namespace kv::host {
namespace {

constexpr int kBacklog = 64;

[[noreturn]] void startFailure(const std::string& what)
{
    throw EHostStart(what + ": " + std::strerror(errno));
}

sockaddr_un unixAddress(const std::filesystem::path& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    return address;
}

// True when a daemon answers on the socket file: it must not be taken from under it.
bool someoneListens(const std::filesystem::path& path)
{
    const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (probe < 0) return false;
    const sockaddr_un address = unixAddress(path);
    const bool answered = ::connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(probe);
    return answered;
}

int tcpListener(const std::string& host, int port, int& boundPort)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) startFailure("No se pudo crear el socket TCP");
    const int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    ::inet_pton(AF_INET, host.c_str(), &address.sin_addr);
    const std::string where = host + ":" + std::to_string(port);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, kBacklog) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        startFailure("No se pudo escuchar en " + where);
    }
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    boundPort = ntohs(address.sin_port);
    return fd;
}

// Any local program may connect; who it is decides what it may do (AllowedGroups, TrustedGroups).
// The socket file is made with its mode, never changed by its path afterwards: whoever may write
// in its folder could have put a link there by then, and the change would follow it. The mode
// is the socket's own, taken at bind, less the umask, which is cleared for the bind only (the
// daemon serves nobody yet, and no other thread makes files meanwhile).
bool bindOpenToAll(int fd, const sockaddr_un& address)
{
    if (::fchmod(fd, 0666) != 0) return false;
    const mode_t umask = ::umask(0);
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    const int error = errno;
    ::umask(umask);
    errno = error;
    return bound;
}

int unixListener(const std::filesystem::path& path)
{
    if (someoneListens(path)) throw EHostStart("Otro servidor atiende ya en " + path.string());
    ::unlink(path.c_str());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) startFailure("No se pudo crear el socket local");
    const sockaddr_un address = unixAddress(path);
    if (!bindOpenToAll(fd, address) || ::listen(fd, kBacklog) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        startFailure("No se pudo escuchar en " + path.string());
    }
    return fd;
}

// The account of a Unix-socket peer; nullopt when its credentials cannot be read.
std::optional<ucred> credentialsOf(int fd)
{
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 || length != sizeof credentials)
        return std::nullopt;
    return credentials;
}

std::string addressText(const sockaddr_in& address)
{
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
    return text;
}

} // namespace

VostrelHost::VostrelHost(HostSettings settings, std::shared_ptr<ComPlusHost> host, std::unordered_set<Guid> creatable,
                         std::shared_ptr<const PeerKey> peerKey)
    : settings_(std::move(settings)), host_(std::move(host)), creatable_(std::move(creatable)), peerKey_(std::move(peerKey)),
      policy_(settings_.allowedGroups, settings_.trustedGroups), stop_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      ended_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), workers_(std::make_unique<WorkerPool>(settings_.workers))
{
    if (stop_ < 0 || ended_ < 0) startFailure("No se pudo crear el aviso de parada");
}

VostrelHost::~VostrelHost()
{
    closeListeners();
    stopConnections();
    workers_.reset();
    ::close(stop_);
    ::close(ended_);
}

void VostrelHost::listen()
{
    tcp_ = tcpListener(settings_.address, settings_.port, port_);
    if (!settings_.unixSocket.empty()) unix_ = unixListener(settings_.unixSocket);
}

void VostrelHost::requestStop() noexcept
{
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(stop_, &one, sizeof one);
}

void VostrelHost::serve()
{
    for (;;) {
        pollfd ready[4] = {{stop_, POLLIN, 0}, {ended_, POLLIN, 0}, {tcp_, POLLIN, 0}, {unix_, POLLIN, 0}};
        if (::poll(ready, unix_ >= 0 ? 4 : 3, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (ready[0].revents) break;
        if (ready[1].revents) {
            std::uint64_t count = 0;
            [[maybe_unused]] const ssize_t n = ::read(ended_, &count, sizeof count);
        }
        reapFinished();
        if (ready[2].revents & POLLIN) accept(tcp_, false);
        if (unix_ >= 0 && (ready[3].revents & POLLIN)) accept(unix_, true);
    }
    closeListeners();
    gate_.close();
    gate_.waitIdle(stopGrace_);
    stopConnections();
}

void VostrelHost::accept(int listener, bool local)
{
    sockaddr_in address{};
    socklen_t length = sizeof address;
    const int fd = ::accept4(listener, local ? nullptr : reinterpret_cast<sockaddr*>(&address), local ? nullptr : &length,
                             SOCK_CLOEXEC);
    if (fd < 0) return;
    std::optional<CallerInfo> caller;
    Peer peer{local, {}};
    if (!local) {
        caller = PeerPolicy::networkCaller();
        peer.who = addressText(address);
    } else if (const std::optional<ucred> credentials = credentialsOf(fd)) {
        caller = policy_.callerOf(credentials->uid, credentials->gid);
        peer.who = std::to_string(credentials->uid);
    }
    if (!caller) return refuse(fd, kAccessDenied);
    if (!hasRoomFor(peer)) return refuse(fd, kTooManyConnections);
    // What the connection's password checks and forwarded calls count against.
    caller->origin = guard::SignOnSourceOf(fd);

    const InterpreterLimits limits{settings_.maxBlockBytes, settings_.maxObjects};
    const ChannelLimits channelLimits{settings_.maxBlockBytes, settings_.blockTimeout, settings_.idleTimeout,
                                      settings_.sendTimeout};
    const ConnectionDeadlines deadlines{settings_.sessionIdleTimeout, settings_.unsignedLifetime};
    try {
        // The hello may turn the connection into a peer server's; objects are made for whoever it
        // is when they are made (no object is made before a hello: a hello after a call is refused).
        auto hello = std::make_shared<PeerHelloServer>(peerKey_, host_->computerName(), *caller);
        auto sessions = std::make_shared<HeldSessions>();
        auto factory = [this, hello, peer, sessions](const Guid& clsid) {
            return create(clsid, hello->caller(), peer, sessions);
        };
        auto ended = [signal = ended_] {
            const std::uint64_t one = 1;
            [[maybe_unused]] const ssize_t n = ::write(signal, &one, sizeof one);
        };
        connections_.push_back(Served{peer, std::make_unique<HostConnection>(fd, std::move(factory), hello, limits,
                                                                             channelLimits, *workers_, gate_, ended,
                                                                             sessions, deadlines)});
    } catch (...) {
        ::close(fd);
    }
}

// The transport's slots, and the share of them one address or account may take.
bool VostrelHost::hasRoomFor(const Peer& peer) const
{
    std::size_t sameTransport = 0, samePeer = 0;
    for (const Served& served : connections_) {
        if (served.peer.local != peer.local) continue;
        ++sameTransport;
        if (served.peer == peer) ++samePeer;
    }
    if (peer.local)
        return sameTransport < settings_.maxUnixConnections && samePeer < settings_.maxUnixConnectionsPerAccount;
    return sameTransport < settings_.maxConnections && samePeer < settings_.maxConnectionsPerAddress;
}

// The peer reads the refusal as the answer to its first request.
void VostrelHost::refuse(int fd, const char* message)
{
    // Only as much as the socket takes at once: the accepting thread never waits on a peer.
    ChannelLimits once;
    once.sendTimeout = std::chrono::milliseconds(1);
    try {
        BlockChannel(fd, once).sendError(message);
    } catch (...) {
    }
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
}

// Runs on a worker: the quota is shared by every connection's calls.
std::shared_ptr<IDispatchObj> VostrelHost::create(const Guid& clsid, const CallerInfo& caller, const Peer& peer,
                                                  const std::shared_ptr<HeldSessions>& sessions)
{
    // The library's word decides, not the hive's: a class for this process only never leaves it.
    if (!creatable_.contains(clsid)) return nullptr;
    const std::string key = clsid.toString();
    if (!host_->isRegistered(key)) return nullptr;
    ObjectQuota::Seat seat = peer.local ? quota_.take("account " + peer.who, settings_.maxObjectsPerAccount)
                                        : quota_.take("address " + peer.who, settings_.maxObjectsPerAddress);
    auto watch = clsid == objects::CLASS_TalvoSession ? std::make_unique<SignOnWatch>(sessions) : nullptr;
    return std::make_shared<HostedObject>(host_->createHandle(key), caller, std::move(seat), std::move(watch));
}

void VostrelHost::reapFinished()
{
    connections_.remove_if([](const Served& served) { return served.connection->finished(); });
}

void VostrelHost::closeListeners() noexcept
{
    if (tcp_ >= 0) ::close(tcp_);
    tcp_ = -1;
    if (unix_ >= 0) {
        ::close(unix_);
        ::unlink(settings_.unixSocket.c_str());
    }
    unix_ = -1;
}

void VostrelHost::stopConnections()
{
    for (Served& served : connections_) served.connection->close();
    connections_.clear();
}

} // namespace kv::host
