#pragma once
// A daemon at a peer server's address that never answers a forwarded call in time, as whoever
// holds that address may behave: it accepts every connection on 127.0.0.1 (an ephemeral port) and
// stalls at the chosen point, holding the connection until the other side hangs up or release().
// Past its first byte a stalled reply may go on dripping, a byte at a time, so neither a deadline
// per read nor one restarted by each byte can end the wait; only a whole phase's deadline does.
// It counts what it saw, so a test waits on those events instead of on the clock.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace kv::host {
class PeerKey;
}

namespace kv::host::testing {

enum class Stall {
    Silent,           // reads the hello and answers nothing
    OneByteOfHello,   // reads the hello and answers the first byte of a reply, then nothing more
    OneByteOfCall,    // says the hello (it holds the key), makes the object, answers one byte of the call
};

// How a stalled reply goes on after its first byte.
struct Drip {
    std::chrono::milliseconds every{0};   // a further byte this often (0: none)
    std::size_t bytes = 0;                 // how many further bytes, far short of the whole reply
};

class StallingPeer {
public:
    // `key` and `name` (the server it answers as) serve Stall::OneByteOfCall only.
    explicit StallingPeer(Stall stall, std::shared_ptr<const PeerKey> key = nullptr, std::string name = "SRV2",
                          Drip drip = {});
    // Releases every connection and joins its threads.
    ~StallingPeer();
    StallingPeer(const StallingPeer&) = delete;
    StallingPeer& operator=(const StallingPeer&) = delete;

    int port() const noexcept { return port_; }
    std::size_t accepted() const;
    // Waits until `count` connections reached the stall point; false when `limit` passed first.
    bool waitStalled(std::size_t count, std::chrono::milliseconds limit);
    // Waits until the other side hung up `count` stalled connections (release() counts none).
    bool waitHungUp(std::size_t count, std::chrono::milliseconds limit);
    std::size_t hungUp() const;
    // Ends every connection now: the calls stalled on them fail at once.
    void release();

private:
    struct Connection {
        int fd = -1;
        bool released = false;
        std::thread thread;
    };
    void acceptAll();
    void serve(Connection& connection);
    bool reachStall(int fd);

    const Stall stall_;
    const std::shared_ptr<const PeerKey> key_;
    const std::string name_;
    const Drip drip_;
    int listener_ = -1;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t accepted_ = 0;
    std::size_t stalled_ = 0;
    std::size_t hungUp_ = 0;
    std::list<Connection> connections_;
    std::thread acceptor_;
};

} // namespace kv::host::testing
