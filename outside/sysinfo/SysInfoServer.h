#pragma once
// The listening side of the service: a TCP listener on 127.0.0.1 and a pool of worker threads,
// one connection per worker at a time (at most kMaxConnections at once; more are closed at once).
// Workers are kept for the next connection, because starting a thread costs more than a whole
// call. A connection serves requests in turn until the peer closes it, stays silent for
// kIdleTimeout, sends garbage or a frame that fails authentication. Stop() closes the listener
// and every connection and joins the workers.

#include "outside/sysinfo/SysInfoService.h"
#include "platform/sysinfo/KeyFiles.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <cstdint>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace kv::sysinfo {

class SysInfoServer {
public:
    static constexpr int kMaxConnections = 64;
    static constexpr std::chrono::seconds kIdleTimeout{30};
    static constexpr std::chrono::seconds kIoTimeout{5};

    // Binds 127.0.0.1:port (0: an ephemeral port). Throws kv::ESocketError.
    SysInfoServer(SysInfoService& service, const ChannelKey& key, std::uint16_t port);
    ~SysInfoServer();
    SysInfoServer(const SysInfoServer&) = delete;
    SysInfoServer& operator=(const SysInfoServer&) = delete;

    std::uint16_t port() const { return port_; }
    void Start();
    void Stop();

private:
    void acceptLoop();
    void workerLoop();
    void serve(int fd);

    SysInfoService& service_;
    ChannelKey key_;
    int listener_ = -1;
    int wake_[2] = {-1, -1};
    std::uint16_t port_ = 0;
    std::thread acceptor_;
    std::mutex mutex_;
    std::condition_variable work_;
    std::deque<int> pending_;           // accepted, waiting for a worker
    std::set<int> connections_;         // pending or being served
    std::vector<std::thread> workers_;
    int idleWorkers_ = 0;
    bool stopping_ = false;
};

} // namespace kv::sysinfo
