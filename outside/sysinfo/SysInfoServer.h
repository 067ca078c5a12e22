#pragma once
// The listening side of the service: a TCP listener on 127.0.0.1 and, when set, a Unix socket
// beside it for local clients; one thread that accepts and opens connections, and a pool of worker
// threads that serve opened ones.
//
// A new connection must complete its opening (hello and proof of the channel key, see
// platform/sysinfo/ChannelOpening.h) within the limits' opening time. Until then it costs the
// service a file descriptor and a few dozen bytes, no thread: the accepting thread opens all of
// them at once. Each listener has its own number of openings at once, and each peer its own number
// of connections (being opened or served): a TCP peer by its address, a Unix-socket peer by its
// account (peer credentials). Every local TCP caller has the same address, so on the loopback port
// one account's flood can fill that address's share; on the Unix socket it fills only its own
// account's. A newcomer beyond a limit is told the service is busy and closed; a connection in the
// middle of its opening is never pushed out for it. Refused and failed openings are logged (peer
// and reason, never key material).
//
// An opened connection goes to a worker, kept for the next connection because starting a thread
// costs more than a whole call, and serves requests in turn until the peer closes it, stays silent
// for kIdleTimeout, sends garbage or a frame that fails authentication. At most maxConnections are
// served at once; beyond that a client is told the service is busy. Stop() closes the listeners and
// every connection and joins the threads.

#include "outside/sysinfo/LocalListener.h"
#include "outside/sysinfo/ServiceLimits.h"
#include "outside/sysinfo/SysInfoService.h"
#include "platform/sysinfo/ChannelOpening.h"
#include "platform/sysinfo/KeyFiles.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace kv::sysinfo {

// Where the service listens: 127.0.0.1:port (0: an ephemeral port) and, when not empty, a Unix socket.
struct ServiceEndpoints {
    ServiceEndpoints(std::uint16_t tcpPort = 0, std::filesystem::path socket = {})   // NOLINT: a port alone will do
        : port(tcpPort), unixSocket(std::move(socket))
    {
    }
    std::uint16_t port;
    std::filesystem::path unixSocket;
};

class SysInfoServer {
public:
    static constexpr std::chrono::seconds kIdleTimeout{30};
    static constexpr std::chrono::seconds kIoTimeout{5};
    // Receives one line of the service's log; called from one thread at a time.
    using LogSink = std::function<void(const std::string&)>;

    // Binds the endpoints. Throws kv::ESocketError. Without a sink the log goes to standard error.
    SysInfoServer(SysInfoService& service, const ChannelKey& key, const ServiceEndpoints& endpoints,
                  const ServiceLimits& limits = {}, LogSink log = {});
    ~SysInfoServer();
    SysInfoServer(const SysInfoServer&) = delete;
    SysInfoServer& operator=(const SysInfoServer&) = delete;

    std::uint16_t port() const { return port_; }
    const ServiceLimits& limits() const { return limits_; }
    void Start();
    void Stop();

private:
    enum Via { kTcp = 0, kLocal = 1 };
    // Who is connecting: `peer` for the log, `holder` for the limit per peer (address or account).
    struct Peer {
        std::string peer;
        std::string holder;
    };
    // A connection being opened; only the accepting thread touches these.
    struct Opening {
        int fd;
        Via via;
        Peer who;
        std::chrono::steady_clock::time_point deadline;
        std::unique_ptr<ServerOpening> state;
    };
    struct Opened {
        int fd;
        std::unique_ptr<ServerOpening> state;
    };

    void acceptLoop();
    void acceptBatch(Via via);
    std::string admit(Via via, const std::string& holder);
    void advance(std::list<Opening>::iterator opening);
    void drop(std::list<Opening>::iterator opening, const std::string& reason);
    void forget(std::list<Opening>::iterator opening);
    void release(const std::string& holder);
    bool handOver(Opening& opening);
    void workerLoop();
    void serve(Opened connection);
    void log(const std::string& line);

    SysInfoService& service_;
    ChannelKey key_;
    ServiceLimits limits_;
    LogSink log_;
    int listener_ = -1;
    std::unique_ptr<LocalListener> local_;
    int wake_[2] = {-1, -1};
    std::uint16_t port_ = 0;
    std::thread acceptor_;
    std::list<Opening> openings_;       // in order of arrival
    int openingsVia_[2] = {0, 0};
    std::chrono::steady_clock::time_point acceptRestUntil_{};
    std::chrono::steady_clock::time_point logSecond_{};
    int logLines_ = 0, logSkipped_ = 0;

    std::mutex mutex_;
    std::condition_variable work_;
    std::deque<Opened> pending_;                 // opened, waiting for a worker
    std::map<int, std::string> connections_;     // pending or being served, with their holder
    std::map<std::string, int> held_;            // connections being opened or served, per holder
    std::vector<std::thread> workers_;
    int idleWorkers_ = 0;
    bool stopping_ = false;
};

} // namespace kv::sysinfo
