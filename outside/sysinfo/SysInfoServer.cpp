/*
 * Runs the service's connection side: one acceptor thread takes peers from a loopback TCP listener
 * and an optional Unix socket, and a pool of workers serves authenticated connections. Only the
 * acceptor touches openings_, the connections still in the ServerOpening handshake. It polls them
 * alongside the listeners and a wake pipe, drops them at their deadline, and moves finished ones
 * into pending_ through handOver. connections_, held_, pending_, workers_, idleWorkers_ and
 * stopping_ are shared under mutex_, with work_ waking the workers. admit and release keep held_
 * counting each holder's connections from acceptance until forget or serve gives them back.
 */
#include "outside/sysinfo/SysInfoServer.h"

#include "platform/sysinfo/SecureChannel.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <iterator>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/crypto.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace kv::sysinfo {

namespace {

using SteadyClock = std::chrono::steady_clock;

// A flood of refused peers must not flood the log: at most this many lines a second.
constexpr int kLogLinesPerSecond = 20;
// The time the listeners are left out of poll after accept runs out of descriptors or memory; it
// also caps the poll wait while resting.
constexpr std::chrono::milliseconds kAcceptRest{50};
// Accepts per listener and turn of the loop: a flood of newcomers must not keep the openings
// under way (and the other listener) waiting.
constexpr int kAcceptBatch = 64;

// Small writes on a fresh connection: the socket buffer takes them whole or the peer is not worth
// waiting for.
bool sendNow(int fd, std::string_view bytes)
{
    // A partial send counts as failure like any other; MSG_NOSIGNAL keeps a vanished peer from
    // raising SIGPIPE.
    return ::send(fd, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

std::string peerName(const sockaddr_in& address)
{
    char text[INET_ADDRSTRLEN] = "?";
    ::inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
    return std::string(text) + ":" + std::to_string(ntohs(address.sin_port));
}

// The account of a Unix-socket peer, from the kernel; nothing when it cannot be told.
bool localPeer(int fd, std::string& peer, std::string& holder)
{
    ucred credentials{};
    socklen_t length = sizeof credentials;
    // The length check rejects a reply that does not fill ucred; on failure the caller closes the
    // connection unserved.
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 || length != sizeof credentials)
        return false;
    // Unix peers are counted per uid, so all processes of one account share one budget; the pid
    // only goes into the log text.
    holder = "uid " + std::to_string(credentials.uid);
    peer = holder + " (pid " + std::to_string(credentials.pid) + ")";
    return true;
}

} // namespace

SysInfoServer::SysInfoServer(SysInfoService& service, const ChannelKey& key, const ServiceEndpoints& endpoints,
                             const ServiceLimits& limits, LogSink log)
    : service_(service), key_(key), limits_(limits), log_(std::move(log))
{
    // Without a sink, lines go to stderr with the daemon's prefix.
    if (!log_) log_ = [](const std::string& line) { std::cerr << "kvsysinfod: " << line << std::endl; };
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listener_ < 0) throw ESocketError(std::string("socket: ") + std::strerror(errno));
    const int one = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(endpoints.port);
    // Only loopback is bound, so the TCP listener is reachable from this machine alone.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, SOMAXCONN) != 0) {
        const std::string reason = std::strerror(errno);
        ::close(listener_);
        throw ESocketError("No fue posible escuchar en 127.0.0.1:" + std::to_string(endpoints.port) + ": " + reason);
    }
    // Reading back the bound address gives the real port in port_, including the one the kernel
    // chose when the endpoint asked for port 0.
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    // The TCP listener is already open here, so a failure creating the Unix listener or the wake
    // pipe closes it before rethrowing.
    try {
        if (!endpoints.unixSocket.empty()) local_ = std::make_unique<LocalListener>(endpoints.unixSocket);
        if (::pipe2(wake_, O_CLOEXEC) != 0) throw ESocketError(std::string("pipe: ") + std::strerror(errno));
    } catch (...) {
        ::close(listener_);
        throw;
    }
}

SysInfoServer::~SysInfoServer()
{
    Stop();
    ::close(listener_);
    ::close(wake_[0]);
    ::close(wake_[1]);
    // The server's copy of the channel key is wiped from memory on destruction.
    OPENSSL_cleanse(key_.data(), key_.size());
}

void SysInfoServer::Start()
{
    {
        std::lock_guard lock(mutex_);
        // Four workers start up front; handOver adds more, up to maxConnections in all, when
        // queued connections outnumber idle workers.
        for (int i = 0; i < 4; ++i) workers_.emplace_back([this] { workerLoop(); });
    }
    acceptor_ = std::thread([this] { acceptLoop(); });
}

void SysInfoServer::Stop()
{
    {
        std::lock_guard lock(mutex_);
        // Setting stopping_ makes admit and handOver refuse from now on. Shutting down each served
        // socket makes the blocked receive in serve fail, while the descriptor itself stays open
        // until serve closes it.
        stopping_ = true;
        for (const auto& [fd, holder] : connections_) ::shutdown(fd, SHUT_RDWR);
    }
    const char byte = 0;
    // One byte on the wake pipe makes the acceptor's poll return and its loop end.
    [[maybe_unused]] auto written = ::write(wake_[1], &byte, 1);
    if (acceptor_.joinable()) acceptor_.join();
    // The Unix listener, and with it its socket file, goes only after the acceptor has stopped
    // polling its descriptor.
    local_.reset();
    work_.notify_all();
    std::vector<std::thread> workers;
    {
        std::lock_guard lock(mutex_);
        // The thread list is moved out under the lock and joined outside it, because each worker
        // needs mutex_ to leave its wait.
        workers.swap(workers_);
    }
    for (auto& worker : workers) worker.join();
    std::lock_guard lock(mutex_);
    // Connections still queued never reached a worker, so their descriptors are closed here;
    // served ones were closed by serve.
    for (const auto& connection : pending_) ::close(connection.fd);
    pending_.clear();
    connections_.clear();
    held_.clear();
}

void SysInfoServer::acceptLoop()
{
    std::vector<pollfd> fds;
    std::vector<std::list<Opening>::iterator> polled;
    const int local = local_ ? local_->fd() : -1;
    for (;;) {
        // Out of descriptors: the listeners rest a moment instead of waking the loop at once.
        const bool resting = SteadyClock::now() < acceptRestUntil_;
        // Slots 0 to 2 are the wake pipe and the two listeners; poll ignores a negative
        // descriptor, which leaves out resting listeners and an absent Unix listener.
        fds.assign({{wake_[0], POLLIN, 0}, {resting ? -1 : listener_, POLLIN, 0}, {resting ? -1 : local, POLLIN, 0}});
        polled.clear();
        // Openings follow from slot 3, and polled keeps each one's list iterator; erasing one list
        // element leaves the others valid while advance runs.
        for (auto it = openings_.begin(); it != openings_.end(); ++it) {
            fds.push_back({it->fd, POLLIN, 0});
            polled.push_back(it);
        }
        // Deadlines follow the order of arrival: the first opening is the next to expire.
        int timeout = -1;
        if (!openings_.empty()) {
            // Rounding up keeps the loop from waking just before a deadline and spinning; a
            // deadline already past gives 0.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(openings_.front().deadline - SteadyClock::now());
            timeout = static_cast<int>(std::max<long long>(left.count(), 0));
        }
        // While resting, the wait is at most kAcceptRest, so the listeners return to the poll set
        // once the rest is over.
        if (resting) timeout = timeout < 0 ? static_cast<int>(kAcceptRest.count()) : std::min(timeout, static_cast<int>(kAcceptRest.count()));
        if (::poll(fds.data(), fds.size(), timeout) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        // Any event on the wake pipe ends the loop, which then forgets every opening still under
        // way.
        if (fds[0].revents != 0) break;
        for (std::size_t i = 0; i < polled.size(); ++i)
            if (fds[i + 3].revents != 0) advance(polled[i]);
        const auto now = SteadyClock::now();
        // Every opening gets the same timeout and is appended in arrival order, so all expired
        // ones sit at the front.
        while (!openings_.empty() && openings_.front().deadline <= now)
            drop(openings_.begin(), "no se autenticó a tiempo");
        // Accepting comes last, so newcomers added this turn are first polled on the next one.
        if (fds[1].revents != 0) acceptBatch(kTcp);
        if (fds[2].revents != 0) acceptBatch(kLocal);
    }
    while (!openings_.empty()) forget(openings_.begin());
}

void SysInfoServer::acceptBatch(Via via)
{
    for (int accepted = 0; accepted < kAcceptBatch; ++accepted) {
        sockaddr_in address{};
        socklen_t length = sizeof address;
        // Unix peers need no address, because their identity comes from their peer credentials.
        const int fd = via == kTcp ? ::accept4(listener_, reinterpret_cast<sockaddr*>(&address), &length, SOCK_CLOEXEC | SOCK_NONBLOCK)
                                   : ::accept4(local_->fd(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            // A signal or a peer that gave up before acceptance only moves on to the next one; the
            // retry still counts toward the batch.
            if (errno == EINTR || errno == ECONNABORTED) continue;
            // EAGAIN: all taken. Out of descriptors: the backlog waits until openings end.
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
                acceptRestUntil_ = SteadyClock::now() + kAcceptRest;
            // Any other error, EAGAIN included, ends the batch until poll reports the listener
            // ready again.
            return;
        }
        Peer who;
        if (via == kTcp) {
            who.peer = peerName(address);
            // The holder is the address without the port, so every connection from one IP shares
            // MaxConnectionsPerAddress.
            who.holder = who.peer.substr(0, who.peer.rfind(':'));
        } else if (!localPeer(fd, who.peer, who.holder)) {
            ::close(fd);
            continue;
        }
        const std::string refusal = admit(via, who.holder);
        if (!refusal.empty()) {
            // The peer gets the same busy notice whatever the reason, and only on a best-effort
            // basis; the specific reason goes only to the log.
            sendNow(fd, RefusalNotice(Refusal::Busy));
            ::close(fd);
            log("conexión rechazada de " + who.peer + ": " + refusal);
            continue;
        }
        // The deadline starts at acceptance: with the default 3000 ms, an opening accepted at time
        // t is dropped on the first loop turn after t + 3 s.
        openings_.push_back({fd, via, std::move(who), SteadyClock::now() + limits_.openingTimeout,
                             std::make_unique<ServerOpening>(key_)});
        ++openingsVia_[via];
        // The hello must fit the socket buffer at once; if not, the opening is forgotten without a
        // log line, and its count is released.
        if (!sendNow(fd, openings_.back().state->hello())) forget(std::prev(openings_.end()));
    }
}

// Counts the newcomer against its holder and answers nothing, or answers why it is refused. An
// opening under way is never given up for a newcomer: it was there first.
std::string SysInfoServer::admit(Via via, const std::string& holder)
{
    std::lock_guard lock(mutex_);
    if (stopping_ || static_cast<int>(connections_.size()) >= limits_.maxConnections) return "servicio ocupado";
    // openingsVia_ is changed only on the acceptor thread, which is also the only caller of admit.
    if (openingsVia_[via] >= limits_.maxOpenings) return "demasiadas conexiones abriéndose a la vez";
    // operator[] creates a zero entry for a new holder; on refusal, a zero entry is erased again
    // so held_ does not fill with empty holders.
    int& held = held_[holder];
    if (held >= (via == kTcp ? limits_.maxPerAddress : limits_.maxPerAccount)) {
        if (held == 0) held_.erase(holder);
        return via == kTcp ? "demasiadas conexiones de la misma dirección" : "demasiadas conexiones de la misma cuenta";
    }
    // The count covers the connection from here until forget or serve gives it back: with
    // MaxConnectionsPerAccount=32, the 33rd connection from one uid is refused while 32 are
    // opening or being served.
    ++held;
    return {};
}

void SysInfoServer::advance(std::list<Opening>::iterator opening)
{
    std::array<std::uint8_t, kOpeningSize> buffer{};
    // No more than the opening still wants is read, so any bytes beyond the handshake stay in the
    // socket for the channel.
    const ssize_t n = ::recv(opening->fd, buffer.data(), opening->state->wanted(), MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    // Zero means the peer closed; any other error is treated the same way.
    if (n <= 0) {
        // A peer that leaves before its proof (a port probe) is not worth a log line.
        forget(opening);
        return;
    }
    switch (opening->state->feed(buffer.data(), static_cast<std::size_t>(n))) {
    case ServerOpening::State::Reading:
        return;
    case ServerOpening::State::Refused:
        // Only a key refusal is told to the peer; every refusal is logged.
        if (opening->state->keyRefused()) sendNow(opening->fd, RefusalNotice(Refusal::KeyRefused));
        drop(opening, opening->state->reason());
        return;
    case ServerOpening::State::Authenticated:
        if (!handOver(*opening)) {
            forget(opening);
            return;
        }
        // A handed-over connection leaves openings_ without release, because its holder count now
        // goes with connections_ and is returned by serve.
        --openingsVia_[opening->via];
        openings_.erase(opening);
        return;
    }
}

void SysInfoServer::drop(std::list<Opening>::iterator opening, const std::string& reason)
{
    log("conexión rechazada de " + opening->who.peer + ": " + reason);
    forget(opening);
}

// Closes an opening that was not handed over and gives back what it held.
void SysInfoServer::forget(std::list<Opening>::iterator opening)
{
    ::close(opening->fd);
    // The holder count is returned before the entry is erased, while opening still refers to it.
    release(opening->who.holder);
    --openingsVia_[opening->via];
    openings_.erase(opening);
}

void SysInfoServer::release(const std::string& holder)
{
    std::lock_guard lock(mutex_);
    const auto it = held_.find(holder);
    // A missing holder is ignored, and a count that reaches zero removes its entry.
    if (it != held_.end() && --it->second <= 0) held_.erase(it);
}

// Sends the service's proof and queues the connection for a worker; false when it cannot be served.
bool SysInfoServer::handOver(Opening& opening)
{
    std::lock_guard lock(mutex_);
    if (stopping_) return false;
    // admit checked this limit at acceptance, but other openings may have been handed over since
    // then.
    if (static_cast<int>(connections_.size()) >= limits_.maxConnections) {
        sendNow(opening.fd, RefusalNotice(Refusal::Busy));
        return false;
    }
    // The proof is sent before registration, so a connection is queued only if its peer received
    // the proof.
    if (!sendNow(opening.fd, opening.state->proof())) return false;
    // On TCP, Nagle's delay is turned off so the small request and answer frames go out at once.
    if (opening.via == kTcp) {
        const int one = 1;
        ::setsockopt(opening.fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    // Keyed by descriptor, so Stop can shut the connection down and serve can find its holder.
    connections_.emplace(opening.fd, opening.who.holder);
    pending_.push_back({opening.fd, std::move(opening.state)});
    // Workers never leave their loop before Stop, so the pool only grows, and it grows only while
    // queued work outnumbers idle workers.
    if (idleWorkers_ < static_cast<int>(pending_.size()) && static_cast<int>(workers_.size()) < limits_.maxConnections)
        workers_.emplace_back([this] { workerLoop(); });
    work_.notify_one();
    return true;
}

void SysInfoServer::workerLoop()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        ++idleWorkers_;
        // idleWorkers_ counts the threads inside this wait; handOver reads it to decide whether to
        // start another.
        work_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
        --idleWorkers_;
        // On stop, connections left in pending_ are not served; Stop closes them.
        if (stopping_) return;
        Opened connection = std::move(pending_.front());
        pending_.pop_front();
        // The lock is released while serving, so one slow connection blocks neither the other
        // workers nor the acceptor.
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
        // dup gives the channel a descriptor of its own to close, while connection.fd stays
        // registered; shutdown acts on the socket, so Stop still reaches the channel through it.
        SecureChannel channel(Socket(::dup(connection.fd)), *connection.state);
        // The opening state is released as soon as the channel has been built from it.
        connection.state.reset();
        for (;;) {
            // The loop ends only by an exception: an idle timeout, the peer closing, or Stop's
            // shutdown.
            const std::string message = channel.receive(kIdleTimeout);
            RemoteAnswer answer;
            try {
                answer = service_.Dispatch(DecodeRequest(message));
            } catch (const Exception& e) {
                // A service error becomes a failure answer and the connection carries on;
                // exceptions not derived from Exception reach the outer catch and end the
                // connection.
                answer = RemoteAnswer::Failure(e.ClassName(), e.Message());
            }
            channel.send(EncodeAnswer(answer), kIoTimeout);
        }
    } catch (...) {
    }
    std::lock_guard lock(mutex_);
    // Returns the holder count taken in admit and the slot in connections_ before closing the
    // original descriptor.
    const auto it = connections_.find(connection.fd);
    if (it != connections_.end()) {
        const auto held = held_.find(it->second);
        if (held != held_.end() && --held->second <= 0) held_.erase(held);
        connections_.erase(it);
    }
    ::close(connection.fd);
}

void SysInfoServer::log(const std::string& line)
{
    const auto now = SteadyClock::now();
    // Windows start at the first line after the previous one ended; the skipped count is reported
    // only when a later line opens a new window.
    if (now - logSecond_ >= std::chrono::seconds(1)) {
        if (logSkipped_ > 0) log_("(" + std::to_string(logSkipped_) + " avisos más omitidos)");
        logSecond_ = now;
        logLines_ = logSkipped_ = 0;
    }
    // For example, 25 refusals within one second give 20 lines, and the next call after the window
    // prints that 5 were skipped.
    if (logLines_++ < kLogLinesPerSecond)
        log_(line);
    else
        ++logSkipped_;
}

} // namespace kv::sysinfo
