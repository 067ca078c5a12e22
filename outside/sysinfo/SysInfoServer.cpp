#include "outside/sysinfo/SysInfoServer.h"

#include "platform/sysinfo/SecureChannel.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/crypto.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kv::sysinfo {

SysInfoServer::SysInfoServer(SysInfoService& service, const ChannelKey& key, std::uint16_t port)
    : service_(service), key_(key)
{
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0) throw ESocketError(std::string("socket: ") + std::strerror(errno));
    const int one = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener_, 64) != 0) {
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
    for (int fd : pending_) ::close(fd);
    pending_.clear();
    connections_.clear();
}

void SysInfoServer::acceptLoop()
{
    for (;;) {
        pollfd fds[2] = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[1].revents != 0) return;
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        std::lock_guard lock(mutex_);
        if (stopping_ || static_cast<int>(connections_.size()) >= kMaxConnections) {
            ::close(fd);
            continue;
        }
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        connections_.insert(fd);
        pending_.push_back(fd);
        if (idleWorkers_ < static_cast<int>(pending_.size()) && static_cast<int>(workers_.size()) < kMaxConnections)
            workers_.emplace_back([this] { workerLoop(); });
        work_.notify_one();
    }
}

void SysInfoServer::workerLoop()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        ++idleWorkers_;
        work_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
        --idleWorkers_;
        if (stopping_) return;
        const int fd = pending_.front();
        pending_.pop_front();
        lock.unlock();
        serve(fd);
        lock.lock();
    }
}

void SysInfoServer::serve(int fd)
{
    // Nothing escapes the thread: a failed hello, garbage, a time-out or an unauthentic frame
    // ends the connection and nothing else. The channel works on a duplicate, so `fd` stays ours
    // (and registered for Stop) until it is unregistered and closed below.
    try {
        SecureChannel channel(Socket(::dup(fd)), key_, SecureChannel::Role::Server, kIoTimeout);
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
    connections_.erase(fd);
    ::close(fd);
}

} // namespace kv::sysinfo
