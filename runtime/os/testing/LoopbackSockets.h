#pragma once
// Test support: plain loopback TCP sockets, for tests that play a peer byte by byte.

#include <string>

namespace kv::os::testing {

// How ConnectLoopbackFrom makes its connection.
struct LoopbackDial {
    int receiveBuffer = 0;    // SO_RCVBUF set before connecting, so the window offered is small (0: the system's)
    bool beginOnly = false;   // a non-blocking socket, returned while its connection may still be under way
};

// A connected socket to 127.0.0.1:port (close-on-exec). Throws std::runtime_error when nobody
// accepts there.
int ConnectLoopback(int port);

// A connection to 127.0.0.1:port from the address `source`: any 127.x.y.z address is this
// machine, so one test plays peers that the server sees at addresses of their own. The local port
// is chosen at connect, so many connections to one port may share a source. Throws
// std::runtime_error when the connection cannot be made (or begun).
int ConnectLoopbackFrom(int port, const std::string& source, const LoopbackDial& dial = {});

// A loopback port that nobody listens on (bound once, then let go).
int UnusedLoopbackPort();

} // namespace kv::os::testing
