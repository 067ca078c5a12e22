#pragma once
// A TCP or Unix socket with bounded waits: every connect, read and write takes a deadline and fails
// with kv::ESocketError when it passes, so no caller ever hangs on a silent peer.

#include "runtime/core/Exceptions.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace kv::sysinfo {

using Deadline = std::chrono::steady_clock::time_point;

class Socket {
public:
    Socket() = default;
    explicit Socket(int fd) : fd_(fd) {}
    ~Socket();
    Socket(Socket&& other) noexcept : fd_(other.release()) {}
    Socket& operator=(Socket&& other) noexcept;
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    // Connects to an IPv4 address ("127.0.0.1") and port within the time-out.
    static Socket connect(const std::string& host, std::uint16_t port, std::chrono::milliseconds timeout);
    // Connects to a Unix socket within the time-out. Answers an invalid socket when no service is
    // there (no such file, or one left by a service that is gone); throws on any other failure.
    static Socket connectLocal(const std::filesystem::path& path, std::chrono::milliseconds timeout);

    // Exactly `size` bytes. Throws kv::ESocketError on time-out, error or a closed peer.
    void readExact(void* buffer, std::size_t size, Deadline deadline);
    void writeAll(const void* data, std::size_t size, Deadline deadline);

    int fd() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    int release() noexcept { int fd = fd_; fd_ = -1; return fd; }
    void close() noexcept;

private:
    int fd_ = -1;
};

} // namespace kv::sysinfo
