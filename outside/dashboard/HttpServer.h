#pragma once
// kvtablerod's HTTP/1.1 side: a TCP listener on 127.0.0.1 and one thread per connection. A request
// is a POST to "/Apertura" (the path in any case) with a Content-Length of at most kMaxBody bytes;
// its SOAPAction header and body go to the TableroService. Anything else is answered with a SOAP
// Fault (404, 405, 411, 413, 400) and the connection is closed. Connections stay open between
// requests (keep-alive) until the peer closes, asks for "Connection: close", or is silent for the
// idle time-out. Bodies are never logged.
//
// What one peer can hold is bounded (HttpLimits): a request must arrive whole within the request
// time-out from its first byte, however slowly the bytes drip, and its answer must be taken within
// the same time; buffers grow only with the bytes that arrived; connections are capped in total
// and per peer address. A newcomer beyond a cap takes the place of a connection of that scope: the
// one that has waited longest without a request begun, else the one whose request has been
// arriving longest, if for more than kSlowRequest (a real client's request arrives in one go);
// when there is none, the newcomer is answered 503 and closed.
// Stop() closes the listener and every connection and waits for the connection threads to end.

#include "outside/dashboard/TableroService.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

namespace kv::tablero {

struct HttpLimits {
    int maxConnections = 64;
    int maxPerAddress = 16;
    std::chrono::milliseconds requestTimeout{10000};   // a whole request from its first byte; sending its answer
    std::chrono::milliseconds idleTimeout{30000};      // waiting for a request to begin
};

class HttpServer {
public:
    static constexpr std::size_t kMaxBody = std::size_t(1) << 20;
    static constexpr std::size_t kMaxHeader = 16 * 1024;
    static constexpr std::chrono::seconds kSlowRequest{1};

    explicit HttpServer(TableroService& service, HttpLimits limits = {});
    ~HttpServer();

    // Listens on 127.0.0.1:port (0: an ephemeral port); answers the port. std::runtime_error on failure.
    std::uint16_t Listen(std::uint16_t port);
    // Accepts and serves until Stop().
    void Run();
    void Stop();

private:
    using Clock = std::chrono::steady_clock;
    enum class Stage { Waiting, Receiving, Answering };   // Answering: never shut down to make room
    struct Connection {
        std::uint32_t address = 0;
        Stage stage = Stage::Waiting;
        Clock::time_point since;   // of the stage
        std::uint64_t serial = 0;  // order of admission: breaks ties of `since`
        bool evicted = false;      // shut down to make room; no longer counted
        bool before(const Connection& other) const { return since != other.since ? since < other.since : serial < other.serial; }
    };

    bool admit(int fd, std::uint32_t address);
    bool makeRoom(std::optional<std::uint32_t> address, int cap);
    void setStage(int fd, Stage stage);
    void serve(int fd);
    bool serveOne(int fd, std::string& pending);

    TableroService& service_;
    const HttpLimits limits_;
    int listener_ = -1;
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::map<int, Connection> connections_;
    std::uint64_t admitted_ = 0;
    std::condition_variable finished_;
    int active_ = 0;   // connection threads still running (they are detached)
};

} // namespace kv::tablero
