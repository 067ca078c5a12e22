#include "outside/dashboard/HttpServer.h"

#include "platform/guard/SignOnSource.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <climits>
#include <charconv>
#include <optional>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace kv::tablero {

namespace {

std::string lower(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string_view trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

using Clock = std::chrono::steady_clock;

// Waits until the socket is ready for `events` or the deadline passes; false on the deadline or an error.
bool waitFor(int fd, short events, Clock::time_point deadline)
{
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd p{fd, events, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, INT_MAX)));
        if (ready > 0) return true;
        if (ready < 0 && errno != EINTR) return false;
    }
}

// Sends everything before the deadline: a peer that does not read cannot hold the thread longer.
bool sendAll(int fd, std::string_view data, Clock::time_point deadline)
{
    while (!data.empty()) {
        const ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            data.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && waitFor(fd, POLLOUT, deadline)) continue;
        return false;
    }
    return true;
}

// Reads the bytes that have arrived into `buffer` (so it grows only with them); false on end,
// error or the deadline.
bool readMore(int fd, std::string& buffer, Clock::time_point deadline)
{
    for (;;) {
        if (!waitFor(fd, POLLIN, deadline)) return false;
        char chunk[16384];
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, MSG_DONTWAIT);
        if (n > 0) {
            buffer.append(chunk, static_cast<std::size_t>(n));
            return true;
        }
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        return false;
    }
}

// Whether `data` holds a whole request: its head and as many body bytes as its Content-Length
// says (a head without a sound one is whole too: it is refused at once).
bool arrivedWhole(std::string_view data)
{
    const std::size_t headEnd = data.find("\r\n\r\n");
    if (headEnd == std::string_view::npos) return false;
    const std::string head = lower(data.substr(0, headEnd)) + "\r\n";
    const std::size_t at = head.find("\r\ncontent-length:");
    if (at == std::string::npos) return true;
    const std::size_t from = at + 17;
    const std::string_view value = trim(std::string_view(head).substr(from, head.find("\r\n", from) - from));
    std::size_t length = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), length);
    if (error != std::errc() || end != value.data() + value.size()) return true;
    return data.size() - headEnd - 4 >= length;
}

// What the peer has sent by the time its connection is accepted (a real client's whole request,
// as a rule), without waiting for more; the buffer holds only the bytes that came.
std::string arrivedAlready(int fd)
{
    char chunk[16384];
    const ssize_t n = ::recv(fd, chunk, sizeof chunk, MSG_DONTWAIT);
    return n > 0 ? std::string(chunk, static_cast<std::size_t>(n)) : std::string();
}

const char* reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 411: return "Length Required";
    case 413: return "Payload Too Large";
    case 503: return "Service Unavailable";
    default: return "Internal Server Error";
    }
}

bool reply(int fd, const HttpAnswer& answer, bool keepAlive, Clock::time_point deadline)
{
    const bool xml = answer.body.rfind("<?xml", 0) == 0;
    std::string head = "HTTP/1.1 " + std::to_string(answer.status) + " " + reason(answer.status) + "\r\n" +
                       "Content-Type: " + (xml ? "text/xml; charset=utf-8" : "text/plain; charset=utf-8") + "\r\n" +
                       "Content-Length: " + std::to_string(answer.body.size()) + "\r\n" +
                       (keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n") + "\r\n";
    if (answer.truncate) return sendAll(fd, head + answer.body.substr(0, answer.body.size() / 2), deadline) && false;
    return sendAll(fd, head + answer.body, deadline);
}

} // namespace

HttpServer::HttpServer(TableroService& service, HttpLimits limits)
    : service_(service), limits_(limits), slots_(limits.maxConnections, limits.maxPerAddress)
{
}

HttpServer::~HttpServer() { Stop(); }

std::uint16_t HttpServer::Listen(std::uint16_t port)
{
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0) throw std::runtime_error("socket");
    const int one = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener_, 64) != 0)
        throw std::runtime_error("no se puede escuchar en 127.0.0.1:" + std::to_string(port));
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

void HttpServer::Run()
{
    while (!stopping_.load()) {
        sockaddr_in peer{};
        socklen_t peerLength = sizeof peer;
        const int fd = ::accept4(listener_, reinterpret_cast<sockaddr*>(&peer), &peerLength, SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            if (stopping_.load()) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));   // out of descriptors: wait, do not spin
            continue;
        }
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        if (!admit(fd, ntohl(peer.sin_addr.s_addr), arrivedAlready(fd))) {
            // Refused: a short answer that fits the socket's buffer, so the accepting thread never waits.
            const HttpAnswer busy = TableroService::Fault(503, "Server", "Demasiadas conexiones");
            reply(fd, busy, false, Clock::now());
            ::close(fd);
        }
    }
}

// Takes the connection in and starts its thread when the caps allow it, shutting down the
// connections that give way to it (their threads see the end and leave); false when the newcomer
// is to be refused. A request that arrived whole with the connection is being answered from the
// start: however many newcomers follow before its thread runs, it never gives way.
bool HttpServer::admit(int fd, std::uint32_t address, std::string arrived)
{
    std::lock_guard lock(mutex_);
    if (stopping_.load()) return false;
    const auto id = static_cast<admission::ConnectionSlots::Id>(fd);
    const auto pushedOut = slots_.admit(id, address, Clock::now());
    if (!pushedOut) return false;
    for (const auto other : *pushedOut) ::shutdown(static_cast<int>(other), SHUT_RDWR);
    if (arrivedWhole(arrived)) slots_.setStage(id, Stage::Answering, Clock::now());
    try {
        std::thread([this, fd, arrived = std::move(arrived)]() mutable { serve(fd, std::move(arrived)); }).detach();
    } catch (const std::exception&) {
        slots_.remove(id);   // no thread to be had: refused like a newcomer beyond the cap
        return false;
    }
    ++active_;
    return true;
}

void HttpServer::setStage(int fd, Stage stage)
{
    std::lock_guard lock(mutex_);
    slots_.setStage(static_cast<admission::ConnectionSlots::Id>(fd), stage, Clock::now());
}

void HttpServer::Stop()
{
    if (stopping_.exchange(true)) return;
    if (listener_ >= 0) ::shutdown(listener_, SHUT_RDWR);
    {
        std::unique_lock lock(mutex_);
        for (const auto fd : slots_.ids()) ::shutdown(static_cast<int>(fd), SHUT_RDWR);
        finished_.wait(lock, [this] { return active_ == 0; });
    }
    if (listener_ >= 0) ::close(listener_);
    listener_ = -1;
}

void HttpServer::serve(int fd, std::string pending)
{
    try {
        // Between requests the connection is idle: the first to give way to a newcomer.
        while (!stopping_.load() && serveOne(fd, pending)) setStage(fd, Stage::Idle);
    } catch (...) {
        // Nothing leaves a connection's thread: the connection is closed instead.
    }
    // A lingering close: what the peer still sends (a refused body) is read and dropped for a
    // moment, so that our answer is not lost to a reset; a second at most, however it drips.
    ::shutdown(fd, SHUT_WR);
    const auto lingerEnd = Clock::now() + std::chrono::seconds(1);
    std::size_t drained = 0;
    while (drained < 8 * kMaxBody && !stopping_.load()) {
        std::string dropped;
        if (!readMore(fd, dropped, lingerEnd)) break;
        drained += dropped.size();
    }
    std::lock_guard lock(mutex_);
    slots_.remove(static_cast<admission::ConnectionSlots::Id>(fd));
    ::close(fd);
    --active_;
    finished_.notify_all();
}

// Serves one request; false when the connection is to be closed. The request's deadline runs from
// its first byte, whatever the pace of the reads after it.
bool HttpServer::serveOne(int fd, std::string& pending)
{
    if (pending.empty() && !readMore(fd, pending, Clock::now() + limits_.idleTimeout)) return false;
    setStage(fd, arrivedWhole(pending) ? Stage::Answering : Stage::Incoming);
    const Clock::time_point deadline = Clock::now() + limits_.requestTimeout;
    const auto refuse = [&](int status, std::string_view text) {
        return reply(fd, TableroService::Fault(status, "Client", text), false, Clock::now() + limits_.requestTimeout);
    };
    std::size_t headEnd;
    while ((headEnd = pending.find("\r\n\r\n")) == std::string::npos) {
        if (pending.size() > kMaxHeader) return refuse(400, "Cabecera demasiado grande");
        if (!readMore(fd, pending, deadline)) return false;
    }
    const std::string head = pending.substr(0, headEnd);
    pending.erase(0, headEnd + 4);

    const std::size_t lineEnd = head.find("\r\n");
    const std::string requestLine = head.substr(0, lineEnd);
    const std::size_t sp1 = requestLine.find(' '), sp2 = requestLine.rfind(' ');
    if (sp1 == std::string::npos || sp2 <= sp1) return refuse(400, "Solicitud HTTP no válida");
    const std::string method = requestLine.substr(0, sp1);
    std::string path = requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
    if (const auto q = path.find('?'); q != std::string::npos) path.resize(q);

    std::string soapAction, connection;
    std::optional<std::size_t> length;
    bool chunked = false;
    std::size_t at = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
    while (at < head.size()) {
        std::size_t end = head.find("\r\n", at);
        if (end == std::string::npos) end = head.size();
        const std::string_view line(head.data() + at, end - at);
        at = end + 2;
        const auto colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        const std::string name = lower(trim(line.substr(0, colon)));
        const std::string_view value = trim(line.substr(colon + 1));
        if (name == "soapaction") soapAction = value;
        else if (name == "connection") connection = lower(value);
        else if (name == "transfer-encoding") chunked = true;
        else if (name == "content-length") {
            std::size_t n = 0;
            const auto [end2, error] = std::from_chars(value.data(), value.data() + value.size(), n);
            if (error != std::errc() || end2 != value.data() + value.size())
                return refuse(400, "Content-Length no válido");
            length = n;
        }
    }
    if (lower(path) != "/apertura") return refuse(404, "Ruta desconocida");
    if (method != "POST") return refuse(405, "Solo se admite POST");
    if (chunked || !length) return refuse(411, "Falta Content-Length");
    if (*length > kMaxBody) return refuse(413, "Mensaje demasiado grande");
    while (pending.size() < *length)
        if (!readMore(fd, pending, deadline)) return false;
    const std::string body = pending.substr(0, *length);
    pending.erase(0, *length);
    setStage(fd, Stage::Answering);

    const HttpAnswer answer = service_.Handle(soapAction, body, guard::SignOnSourceOf(fd));
    const bool keepAlive = connection != "close" && (answer.status == 200 || answer.status == 500);
    return reply(fd, answer, keepAlive, Clock::now() + limits_.requestTimeout) && keepAlive;
}

} // namespace kv::tablero
