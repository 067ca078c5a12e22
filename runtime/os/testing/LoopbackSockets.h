#pragma once
// Test support: plain loopback TCP sockets, for tests that play a peer byte by byte.

namespace kv::os::testing {

// A connected socket to 127.0.0.1:port (close-on-exec). Throws std::runtime_error when nobody
// accepts there.
int ConnectLoopback(int port);

// A loopback port that nobody listens on (bound once, then let go).
int UnusedLoopbackPort();

} // namespace kv::os::testing
