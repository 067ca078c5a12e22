#pragma once
// kvtablerod's HTTP/1.1 side: a TCP listener on 127.0.0.1 and one thread per connection (at most
// kMaxConnections; a newcomer beyond that is closed). A request is a POST to "/Apertura" (the path
// in any case) with a Content-Length of at most kMaxBody bytes; its SOAPAction header and body go
// to the TableroService. Anything else is answered with a SOAP Fault (404, 405, 411, 413, 400) and
// the connection is closed. Connections stay open between requests (keep-alive) until the peer
// closes, asks for "Connection: close", or is silent for kIdleTimeout. Bodies are never logged.
// Stop() closes the listener and every connection and waits for the connection threads to end.

#include "outside/dashboard/TableroService.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

namespace kv::tablero {

class HttpServer {
public:
    static constexpr std::size_t kMaxBody = std::size_t(1) << 20;
    static constexpr std::size_t kMaxHeader = 16 * 1024;
    static constexpr int kMaxConnections = 64;
    static constexpr std::chrono::seconds kIdleTimeout{30};

    explicit HttpServer(TableroService& service);
    ~HttpServer();

    // Listens on 127.0.0.1:port (0: an ephemeral port); answers the port. std::runtime_error on failure.
    std::uint16_t Listen(std::uint16_t port);
    // Accepts and serves until Stop().
    void Run();
    void Stop();

private:
    void serve(int fd);
    bool serveOne(int fd, std::string& pending);

    TableroService& service_;
    int listener_ = -1;
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::set<int> connections_;
    std::condition_variable finished_;
    int active_ = 0;   // connection threads still running (they are detached)
};

} // namespace kv::tablero
