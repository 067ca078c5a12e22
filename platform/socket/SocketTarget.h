#pragma once
// Where a client socket connects: a Unix socket path, or a TCP port on an address (numeric only)
// or a host name (resolved). The first of path, address and host that is set is used.

#include <chrono>
#include <optional>
#include <string>

namespace kv {

inline constexpr int kDefaultSocketPort = 211;

struct SocketTarget {
    std::string path;
    std::string address;
    std::string host;
    int port = kDefaultSocketPort;

    bool empty() const noexcept { return path.empty() && address.empty() && host.empty(); }
};

// A connected stream socket (close-on-exec, blocking), owned by the caller. Without a time-out
// the connect waits as long as the system lets it. Raises ESocketConnectionError with the
// system's text (or the resolver's) when no address of the target accepts.
int OpenClientSocket(const SocketTarget& target, std::optional<std::chrono::milliseconds> timeout = std::nullopt);

} // namespace kv
