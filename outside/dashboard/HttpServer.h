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
// and per peer address. A newcomer beyond a cap takes the place of a connection of that scope as
// ConnectionSlots chooses (the one idle longest between requests, else the one whose request has
// been incoming longest, whatever its age); when every one is being answered, the newcomer is
// answered 503 and closed. A request whose bytes have all arrived is being answered: it never
// gives way, from its admission on when it came with the connection.
// Stop() closes the listener and every connection and waits for the connection threads to end.

#include "outside/dashboard/TableroService.h"
#include "outside/slots/ConnectionSlots.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <condition_variable>
#include <mutex>
#include <string>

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

    explicit HttpServer(TableroService& service, HttpLimits limits = {});
    ~HttpServer();

    // Listens on 127.0.0.1:port (0: an ephemeral port); answers the port. std::runtime_error on failure.
    std::uint16_t Listen(std::uint16_t port);
    // Accepts and serves until Stop().
    void Run();
    void Stop();

private:
    using Clock = std::chrono::steady_clock;
    using Stage = admission::ConnectionSlots::Stage;

    bool admit(int fd, std::uint32_t address, std::string arrived);
    void setStage(int fd, Stage stage);
    void serve(int fd, std::string pending);
    bool serveOne(int fd, std::string& pending);

    TableroService& service_;
    const HttpLimits limits_;
    int listener_ = -1;
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    admission::ConnectionSlots slots_;   // the connections that count against the caps, by descriptor
    std::condition_variable finished_;
    int active_ = 0;   // connection threads still running (they are detached)
};

} // namespace kv::tablero
