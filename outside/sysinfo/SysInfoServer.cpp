#include "outside/sysinfo/SysInfoServer.h"

#include "platform/sysinfo/SecureChannel.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/crypto.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kv::sysinfo {

namespace {

using SteadyClock = std::chrono::steady_clock;

// A flood of refused peers must not flood the log: at most this many lines a second.
constexpr int kLogLinesPerSecond = 20;
constexpr std::chrono::milliseconds kAcceptRest{50};

// Small writes on a fresh connection: the socket buffer takes them whole or the peer is not worth
// waiting for.
bool sendNow(int fd, std::string_view bytes)
{
    return ::send(fd, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

std::string peerName(const sockaddr_in& address)
{
    char text[INET_ADDRSTRLEN] = "?";
    ::inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
    return std::string(text) + ":" + std::to_string(ntohs(address.sin_port));
}

std::string peerAddress(const std::string& peer)
{
    return peer.substr(0, peer.rfind(':'));
}

} // namespace

SysInfoServer::SysInfoServer(SysInfoService& service, const ChannelKey& key, std::uint16_t port, LogSink log)
    : service_(service), key_(key), log_(std::move(log))
{
    if (!log_) log_ = [](const std::string& line) { std::cerr << "kvsysinfod: " << line << std::endl; };
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listener_ < 0) throw ESocketError(std::string("socket: ") + std::strerror(errno));
    const int one = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, SOMAXCONN) != 0) {
        const std::string reason = std::strerror(errno);
        ::close(listener_);
        throw ESocketError("No fue posible escuchar en 127.0.0.1:" + std::to_string(port) + ": " + reason);
    }
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    if (::pipe2(wake_, O_CLOEXEC) != 0) {
        ::close(listener_);
        throw ESocketError(std::string("pipe: ") + std::strerror(errno));
    }
}

SysInfoServer::~SysInfoServer()
{
    Stop();
    ::close(listener_);
    ::close(wake_[0]);
    ::close(wake_[1]);
    OPENSSL_cleanse(key_.data(), key_.size());
}

void SysInfoServer::Start()
{
    {
        std::lock_guard lock(mutex_);
        for (int i = 0; i < 4; ++i) workers_.emplace_back([this] { workerLoop(); });
    }
    acceptor_ = std::thread([this] { acceptLoop(); });
}

void SysInfoServer::Stop()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        for (int fd : connections_) ::shutdown(fd, SHUT_RDWR);
    }
    const char byte = 0;
    [[maybe_unused]] auto written = ::write(wake_[1], &byte, 1);
    if (acceptor_.joinable()) acceptor_.join();
    work_.notify_all();
    std::vector<std::thread> workers;
    {
        std::lock_guard lock(mutex_);
        workers.swap(workers_);
    }
    for (auto& worker : workers) worker.join();
    std::lock_guard lock(mutex_);
    for (const auto& connection : pending_) ::close(connection.fd);
    pending_.clear();
    connections_.clear();
}

void SysInfoServer::acceptLoop()
{
    std::vector<pollfd> fds;
    std::vector<std::list<Opening>::iterator> polled;
    for (;;) {
        // Out of descriptors: the listener rests a moment instead of waking the loop at once.
        const bool resting = SteadyClock::now() < acceptRestUntil_;
        fds.assign({{resting ? -1 : listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}});
        polled.clear();
        for (auto it = openings_.begin(); it != openings_.end(); ++it) {
            fds.push_back({it->fd, POLLIN, 0});
            polled.push_back(it);
        }
        // Deadlines follow the order of arrival: the first opening is the next to expire.
        int timeout = -1;
        if (!openings_.empty()) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(openings_.front().deadline - SteadyClock::now());
            timeout = static_cast<int>(std::max<long long>(left.count(), 0));
        }
        if (resting) timeout = timeout < 0 ? static_cast<int>(kAcceptRest.count()) : std::min(timeout, static_cast<int>(kAcceptRest.count()));
        if (::poll(fds.data(), fds.size(), timeout) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (fds[1].revents != 0) break;
        for (std::size_t i = 0; i < polled.size(); ++i)
            if (fds[i + 2].revents != 0) advance(polled[i]);
        const auto now = SteadyClock::now();
        while (!openings_.empty() && openings_.front().deadline <= now)
            drop(openings_.begin(), "no se autenticó a tiempo");
        if (fds[0].revents != 0) acceptAll();
    }
    for (const auto& opening : openings_) ::close(opening.fd);
    openings_.clear();
}

void SysInfoServer::acceptAll()
{
    for (;;) {
        sockaddr_in address{};
        socklen_t length = sizeof address;
        const int fd = ::accept4(listener_, reinterpret_cast<sockaddr*>(&address), &length, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            // EAGAIN: all taken. Out of descriptors: the backlog waits until openings end.
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
                acceptRestUntil_ = SteadyClock::now() + kAcceptRest;
            return;
        }
        bool full = false;
        {
            std::lock_guard lock(mutex_);
            full = stopping_ || static_cast<int>(connections_.size()) >= kMaxConnections;
        }
        Opening opening{fd, peerName(address), SteadyClock::now() + kOpeningTimeout, std::make_unique<ServerOpening>(key_)};
        if (full) {
            sendNow(fd, RefusalNotice(Refusal::Busy));
            ::close(fd);
            continue;
        }
        if (!sendNow(fd, opening.state->hello())) {
            ::close(fd);
            continue;
        }
        makeRoomFor(opening.peer);
        openings_.push_back(std::move(opening));
    }
}

// The oldest opening of the same peer address gives way first, then the oldest of all.
void SysInfoServer::makeRoomFor(const std::string& peer)
{
    const std::string address = peerAddress(peer);
    auto oldestOfPeer = openings_.end();
    int ofPeer = 0;
    for (auto it = openings_.begin(); it != openings_.end(); ++it) {
        if (peerAddress(it->peer) != address) continue;
        if (ofPeer++ == 0) oldestOfPeer = it;
    }
    if (ofPeer >= kMaxOpeningsPerPeer)
        drop(oldestOfPeer, "desplazada por conexiones más nuevas del mismo interlocutor");
    else if (static_cast<int>(openings_.size()) >= kMaxOpenings)
        drop(openings_.begin(), "desplazada por conexiones más nuevas");
}

void SysInfoServer::advance(std::list<Opening>::iterator opening)
{
    std::array<std::uint8_t, kOpeningSize> buffer{};
    const ssize_t n = ::recv(opening->fd, buffer.data(), opening->state->wanted(), MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    if (n <= 0) {
        // A peer that leaves before its proof (a port probe) is not worth a log line.
        ::close(opening->fd);
        openings_.erase(opening);
        return;
    }
    switch (opening->state->feed(buffer.data(), static_cast<std::size_t>(n))) {
    case ServerOpening::State::Reading:
        return;
    case ServerOpening::State::Refused:
        if (opening->state->keyRefused()) sendNow(opening->fd, RefusalNotice(Refusal::KeyRefused));
        drop(opening, opening->state->reason());
        return;
    case ServerOpening::State::Authenticated:
        if (!handOver(*opening)) ::close(opening->fd);
        openings_.erase(opening);
        return;
    }
}

void SysInfoServer::drop(std::list<Opening>::iterator opening, const std::string& reason)
{
    log("conexión rechazada de " + opening->peer + ": " + reason);
    ::close(opening->fd);
    openings_.erase(opening);
}

// Sends the service's proof and queues the connection for a worker; false when it cannot be served.
bool SysInfoServer::handOver(Opening& opening)
{
    std::lock_guard lock(mutex_);
    if (stopping_) return false;
    if (static_cast<int>(connections_.size()) >= kMaxConnections) {
        sendNow(opening.fd, RefusalNotice(Refusal::Busy));
        return false;
    }
    if (!sendNow(opening.fd, opening.state->proof())) return false;
    const int one = 1;
    ::setsockopt(opening.fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    connections_.insert(opening.fd);
    pending_.push_back({opening.fd, std::move(opening.state)});
    if (idleWorkers_ < static_cast<int>(pending_.size()) && static_cast<int>(workers_.size()) < kMaxConnections)
        workers_.emplace_back([this] { workerLoop(); });
    work_.notify_one();
    return true;
}

void SysInfoServer::workerLoop()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        ++idleWorkers_;
        work_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
        --idleWorkers_;
        if (stopping_) return;
        Opened connection = std::move(pending_.front());
        pending_.pop_front();
        lock.unlock();
        serve(std::move(connection));
        lock.lock();
    }
}

void SysInfoServer::serve(Opened connection)
{
    // Nothing escapes the thread: garbage, a time-out or an unauthentic frame ends the connection
    // and nothing else. The channel works on a duplicate, so the descriptor stays ours (and
    // registered for Stop) until it is unregistered and closed below.
    try {
        SecureChannel channel(Socket(::dup(connection.fd)), *connection.state);
        connection.state.reset();
        for (;;) {
            const std::string message = channel.receive(kIdleTimeout);
            RemoteAnswer answer;
            try {
                answer = service_.Dispatch(DecodeRequest(message));
            } catch (const Exception& e) {
                answer = RemoteAnswer::Failure(e.ClassName(), e.Message());
            }
            channel.send(EncodeAnswer(answer), kIoTimeout);
        }
    } catch (...) {
    }
    std::lock_guard lock(mutex_);
    connections_.erase(connection.fd);
    ::close(connection.fd);
}

void SysInfoServer::log(const std::string& line)
{
    const auto now = SteadyClock::now();
    if (now - logSecond_ >= std::chrono::seconds(1)) {
        if (logSkipped_ > 0) log_("(" + std::to_string(logSkipped_) + " avisos más omitidos)");
        logSecond_ = now;
        logLines_ = logSkipped_ = 0;
    }
    if (logLines_++ < kLogLinesPerSecond)
        log_(line);
    else
        ++logSkipped_;
}

} // namespace kv::sysinfo
