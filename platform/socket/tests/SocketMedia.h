#pragma once
// The four ways a connection test reaches its server: over TCP or a Unix socket, with the support
// callbacks set or not.

#include "platform/socket/TSocketConnection.h"
#include "platform/socket/tests/BlockServer.h"

#include <string>

namespace kv::testing {

struct Medium {
    const char* what;
    bool unixSocket;
    bool callbacks;
};
inline constexpr Medium kMedia[] = {{"tcp, callbacks", false, true},
                                    {"tcp, no callbacks", false, false},
                                    {"unix, callbacks", true, true},
                                    {"unix, no callbacks", true, false}};

// Points `connection` at `server` through `m` (the Unix socket is `socketPath`).
inline void aimAt(TSocketConnection& connection, const Medium& m, const BlockServer& server,
                  const std::string& socketPath)
{
    connection.SetSupportCallbacks(m.callbacks);
    if (m.unixSocket) {
        connection.SetSocketPath(socketPath);
    } else {
        connection.SetAddress("127.0.0.1");
        connection.SetPort(server.port());
    }
}

} // namespace kv::testing
