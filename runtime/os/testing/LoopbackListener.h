#pragma once
// Test support: a listener on 127.0.0.1 (an ephemeral port), for tests that look at the server's
// end of the connections they make.

namespace kv::os::testing {

class LoopbackListener {
public:
    // Throws std::runtime_error when no loopback port can be had.
    LoopbackListener();
    ~LoopbackListener();
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    int port() const noexcept { return port_; }
    // The server's end of the next connection (close-on-exec); -1 on failure.
    int accept() const;

private:
    int fd_ = -1;
    int port_ = 0;
};

} // namespace kv::os::testing
