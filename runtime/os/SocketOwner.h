#pragma once
// The account that owns the connecting end of a TCP connection made on this machine, as the
// kernel's socket diagnostics report it (NETLINK_SOCK_DIAG, the socket found by the connection's
// exact addresses and ports; `ss -e` shows the same uid). A local program may bind any loopback
// address, so the address of a loopback peer tells nothing about who it is: the owner does.

#include <optional>
#include <sys/types.h>

namespace kv::os {

// What the kernel said of the connecting socket of a connection.
struct ConnectingSocket {
    bool answered = false;       // the kernel took the question and answered it
    std::optional<uid_t> owner;  // the account of a socket some process still holds
};

// `fd`: a connected TCP socket (IPv4 or IPv6) this process accepted. No owner when the kernel knows
// no socket at the peer's end (a peer on another machine, a connection already gone) or only one
// that no process holds any more (closed: the kernel no longer tells whose it was); not answered
// when the diagnostics cannot be asked (not built into the kernel, no answer in time).
ConnectingSocket ConnectingSocketOf(int fd);

} // namespace kv::os
