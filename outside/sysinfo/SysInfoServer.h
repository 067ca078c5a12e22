#pragma once
// The listening side of the service: a TCP listener on 127.0.0.1, one thread that accepts and opens
// connections, and a pool of worker threads that serve opened ones.
//
// A new connection must complete its opening (hello and proof of the channel key, see
// platform/sysinfo/ChannelOpening.h) within kOpeningTimeout. Until then it costs the service a
// file descriptor and a few dozen bytes, no thread: the accepting thread opens all of them at once.
// At most kMaxOpenings are being opened at a time, kMaxOpeningsPerPeer of them from one peer
// address; a newcomer beyond either limit pushes out the oldest opening (of that peer, or of all),
// so peers that connect and hold on without the key cannot keep a real client out, they only lose
// their own older connections. Failed openings are logged (peer and reason, never key material).
//
// An opened connection goes to a worker, kept for the next connection because starting a thread
// costs more than a whole call, and serves requests in turn until the peer closes it, stays silent
// for kIdleTimeout, sends garbage or a frame that fails authentication. At most kMaxConnections are
// served at once; beyond that a client is told the service is busy. Stop() closes the listener and
// every connection and joins the threads.

#include "outside/sysinfo/SysInfoService.h"
#include "platform/sysinfo/ChannelOpening.h"
#include "platform/sysinfo/KeyFiles.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace kv::sysinfo {

class SysInfoServer {
public:
    static constexpr int kMaxConnections = 64;
    static constexpr int kMaxOpenings = 512;
    static constexpr int kMaxOpeningsPerPeer = 128;
    // Generous enough for a loaded machine (the proof costs key work on both sides); the limits on
    // openings bound what slow or idle ones can hold.
    static constexpr std::chrono::milliseconds kOpeningTimeout{3000};
    static constexpr std::chrono::seconds kIdleTimeout{30};
    static constexpr std::chrono::seconds kIoTimeout{5};
    // Receives one line of the service's log; called from one thread at a time.
    using LogSink = std::function<void(const std::string&)>;

    // Binds 127.0.0.1:port (0: an ephemeral port). Throws kv::ESocketError. Without a sink the log
    // goes to standard error.
    SysInfoServer(SysInfoService& service, const ChannelKey& key, std::uint16_t port, LogSink log = {});
    ~SysInfoServer();
    SysInfoServer(const SysInfoServer&) = delete;
    SysInfoServer& operator=(const SysInfoServer&) = delete;

    std::uint16_t port() const { return port_; }
    void Start();
    void Stop();

private:
    // A connection being opened; only the accepting thread touches these.
    struct Opening {
        int fd;
        std::string peer;
        std::chrono::steady_clock::time_point deadline;
        std::unique_ptr<ServerOpening> state;
    };
    struct Opened {
        int fd;
        std::unique_ptr<ServerOpening> state;
    };

    void acceptLoop();
    void acceptAll();
    void makeRoomFor(const std::string& peer);
    void advance(std::list<Opening>::iterator opening);
    void drop(std::list<Opening>::iterator opening, const std::string& reason);
    bool handOver(Opening& opening);
    void workerLoop();
    void serve(Opened connection);
    void log(const std::string& line);

    SysInfoService& service_;
    ChannelKey key_;
    LogSink log_;
    int listener_ = -1;
    int wake_[2] = {-1, -1};
    std::uint16_t port_ = 0;
    std::thread acceptor_;
    std::list<Opening> openings_;       // in order of arrival
    std::chrono::steady_clock::time_point acceptRestUntil_{};
    std::chrono::steady_clock::time_point logSecond_{};
    int logLines_ = 0, logSkipped_ = 0;

    std::mutex mutex_;
    std::condition_variable work_;
    std::deque<Opened> pending_;        // opened, waiting for a worker
    std::set<int> connections_;         // pending or being served
    std::vector<std::thread> workers_;
    int idleWorkers_ = 0;
    bool stopping_ = false;
};

} // namespace kv::sysinfo
