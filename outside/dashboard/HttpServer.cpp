#include "outside/dashboard/HttpServer.h"

#include <arpa/inet.h>
#include <cerrno>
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

bool sendAll(int fd, std::string_view data)
{
    while (!data.empty()) {
        const ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Reads more bytes into `buffer`; false on end, error or idle time-out.
bool readMore(int fd, std::string& buffer)
{
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(std::chrono::milliseconds(HttpServer::kIdleTimeout).count()));
    if (ready <= 0) return false;
    char chunk[16384];
    const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n <= 0) return false;
    buffer.append(chunk, static_cast<std::size_t>(n));
    return true;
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

bool reply(int fd, const HttpAnswer& answer, bool keepAlive)
{
    const bool xml = answer.body.rfind("<?xml", 0) == 0;
    std::string head = "HTTP/1.1 " + std::to_string(answer.status) + " " + reason(answer.status) + "\r\n" +
                       "Content-Type: " + (xml ? "text/xml; charset=utf-8" : "text/plain; charset=utf-8") + "\r\n" +
                       "Content-Length: " + std::to_string(answer.body.size()) + "\r\n" +
                       (keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n") + "\r\n";
    if (answer.truncate) return sendAll(fd, head + answer.body.substr(0, answer.body.size() / 2)) && false;
    return sendAll(fd, head + answer.body);
}

} // namespace

HttpServer::HttpServer(TableroService& service) : service_(service) {}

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
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            if (stopping_.load()) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));   // out of descriptors: wait, do not spin
            continue;
        }
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        std::lock_guard lock(mutex_);
        if (stopping_.load() || static_cast<int>(connections_.size()) >= kMaxConnections) {
            ::close(fd);
            continue;
        }
        connections_.insert(fd);
        ++active_;
        std::thread([this, fd] { serve(fd); }).detach();
    }
}

void HttpServer::Stop()
{
    if (stopping_.exchange(true)) return;
    if (listener_ >= 0) ::shutdown(listener_, SHUT_RDWR);
    {
        std::unique_lock lock(mutex_);
        for (int fd : connections_) ::shutdown(fd, SHUT_RDWR);
        finished_.wait(lock, [this] { return active_ == 0; });
    }
    if (listener_ >= 0) ::close(listener_);
    listener_ = -1;
}

void HttpServer::serve(int fd)
{
    std::string pending;
    try {
        while (!stopping_.load() && serveOne(fd, pending)) {
        }
    } catch (...) {
        // Nothing leaves a connection's thread: the connection is closed instead.
    }
    // A lingering close: what the peer still sends (a refused body) is read and dropped for a
    // moment, so that our answer is not lost to a reset.
    ::shutdown(fd, SHUT_WR);
    std::size_t drained = 0;
    for (int idle = 0; idle < 10 && drained < 8 * kMaxBody && !stopping_.load();) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) {
            ++idle;
            continue;
        }
        char chunk[16384];
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) break;
        drained += static_cast<std::size_t>(n);
    }
    std::lock_guard lock(mutex_);
    connections_.erase(fd);
    ::close(fd);
    --active_;
    finished_.notify_all();
}

// Serves one request; false when the connection is to be closed.
bool HttpServer::serveOne(int fd, std::string& pending)
{
    std::size_t headEnd;
    while ((headEnd = pending.find("\r\n\r\n")) == std::string::npos) {
        if (pending.size() > kMaxHeader) return reply(fd, TableroService::Fault(400, "Client", "Cabecera demasiado grande"), false);
        if (!readMore(fd, pending)) return false;
    }
    const std::string head = pending.substr(0, headEnd);
    pending.erase(0, headEnd + 4);

    const std::size_t lineEnd = head.find("\r\n");
    const std::string requestLine = head.substr(0, lineEnd);
    const std::size_t sp1 = requestLine.find(' '), sp2 = requestLine.rfind(' ');
    if (sp1 == std::string::npos || sp2 <= sp1) return reply(fd, TableroService::Fault(400, "Client", "Solicitud HTTP no válida"), false);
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
                return reply(fd, TableroService::Fault(400, "Client", "Content-Length no válido"), false);
            length = n;
        }
    }
    if (lower(path) != "/apertura") return reply(fd, TableroService::Fault(404, "Client", "Ruta desconocida"), false);
    if (method != "POST") return reply(fd, TableroService::Fault(405, "Client", "Solo se admite POST"), false);
    if (chunked || !length) return reply(fd, TableroService::Fault(411, "Client", "Falta Content-Length"), false);
    if (*length > kMaxBody) return reply(fd, TableroService::Fault(413, "Client", "Mensaje demasiado grande"), false);
    while (pending.size() < *length)
        if (!readMore(fd, pending)) return false;
    const std::string body = pending.substr(0, *length);
    pending.erase(0, *length);

    const HttpAnswer answer = service_.Handle(soapAction, body);
    const bool keepAlive = connection != "close" && (answer.status == 200 || answer.status == 500);
    return reply(fd, answer, keepAlive) && keepAlive;
}

} // namespace kv::tablero
