#include "server/host/VostrelHost.h"

#include "runtime/complus/ComPlusHost.h"
#include "platform/socket/BlockChannel.h"
#include "server/host/HostConnection.h"
#include "server/host/HostMessages.h"
#include "server/host/HostedObject.h"
#include "server/host/PeerHelloServer.h"
#include "server/host/WorkerPool.h"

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

int unixListener(const std::filesystem::path& path)
{
    if (someoneListens(path)) throw EHostStart("Otro servidor atiende ya en " + path.string());
    ::unlink(path.c_str());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) startFailure("No se pudo crear el socket local");
    const sockaddr_un address = unixAddress(path);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, kBacklog) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        startFailure("No se pudo escuchar en " + path.string());
    }
    // Any local program may connect; who it is decides what it may do (AllowedGroups, TrustedGroups).
    ::chmod(path.c_str(), 0666);
    return fd;
}

} // namespace

VostrelHost::VostrelHost(HostSettings settings, std::shared_ptr<ComPlusHost> host, std::unordered_set<Guid> creatable,
                         std::shared_ptr<const PeerKey> peerKey)
    : settings_(std::move(settings)), host_(std::move(host)), creatable_(std::move(creatable)), peerKey_(std::move(peerKey)),
      policy_(settings_.allowedGroups, settings_.trustedGroups), stop_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      workers_(std::make_unique<WorkerPool>(settings_.workers))
{
    if (stop_ < 0) startFailure("No se pudo crear el aviso de parada");
}

VostrelHost::~VostrelHost()
{
    closeListeners();
    stopConnections();
    workers_.reset();
    ::close(stop_);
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
        pollfd ready[3] = {{stop_, POLLIN, 0}, {tcp_, POLLIN, 0}, {unix_, POLLIN, 0}};
        if (::poll(ready, unix_ >= 0 ? 3 : 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (ready[0].revents) break;
        reapFinished();
        if (ready[1].revents & POLLIN) accept(tcp_, false);
        if (unix_ >= 0 && (ready[2].revents & POLLIN)) accept(unix_, true);
    }
    closeListeners();
    gate_.close();
    gate_.waitIdle(stopGrace_);
    stopConnections();
}

void VostrelHost::accept(int listener, bool local)
{
    const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    if (connections_.size() >= settings_.maxConnections) return refuse(fd, kTooManyConnections);
    const std::optional<CallerInfo> caller = local ? policy_.unixCaller(fd) : PeerPolicy::networkCaller();
    if (!caller) return refuse(fd, kAccessDenied);

    const InterpreterLimits limits{settings_.maxBlockBytes, settings_.maxObjects};
    try {
        // The hello may turn the connection into a peer server's; objects are made for whoever it
        // is when they are made (no object is made before a hello: a hello after a call is refused).
        auto hello = std::make_shared<PeerHelloServer>(peerKey_, host_->computerName(), *caller);
        auto factory = [this, hello](const Guid& clsid) { return create(clsid, hello->caller()); };
        connections_.push_back(
            std::make_unique<HostConnection>(fd, std::move(factory), hello, limits, *workers_, gate_));
    } catch (...) {
        ::close(fd);
    }
}

// The peer reads the refusal as the answer to its first request.
void VostrelHost::refuse(int fd, const char* message)
{
    try {
        BlockChannel(fd, settings_.maxBlockBytes).sendError(message);
    } catch (...) {
    }
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
}

std::shared_ptr<IDispatchObj> VostrelHost::create(const Guid& clsid, const CallerInfo& caller) const
{
    // The library's word decides, not the hive's: a class for this process only never leaves it.
    if (!creatable_.contains(clsid)) return nullptr;
    const std::string key = clsid.toString();
    if (!host_->isRegistered(key)) return nullptr;
    return std::make_shared<HostedObject>(host_->createHandle(key), caller);
}

void VostrelHost::reapFinished()
{
    connections_.remove_if([](const std::unique_ptr<HostConnection>& c) { return c->finished(); });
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
    for (auto& connection : connections_) connection->close();
    connections_.clear();
}

} // namespace kv::host
