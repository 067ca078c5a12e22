#pragma once
// The source a connection's sign-ons count against (GuessPolicy), as the transport proves it.
//
// A local program is its Unix account, whichever way it connects: a Unix socket's peer
// credentials, or for a loopback TCP connection (127.0.0.0/8, ::1) the account that owns the
// connecting socket, so one account is one source whatever 127.x.y.z address it binds (a loopback
// peer that closed its socket before it could be told shares one source with its like). A remote
// peer is its address: an IPv4 address, or the /64 network of an IPv6 one (what one site is
// handed). Every daemon that takes passwords names its connections' sources here.

#include <string>
#include <sys/socket.h>
#include <sys/types.h>

namespace kv::guard {

// The one source of every local peer whose account can no longer be told (its socket closed).
inline constexpr const char* UnknownLocalSource = "cuenta local desconocida";

// The source of a local account.
std::string AccountSource(uid_t uid);

// The source of a peer on another machine: its IPv4 address (an IPv4-mapped IPv6 one too), or its
// IPv6 /64 network; empty for any other family.
std::string RemotePeerSource(const sockaddr_storage& peer);

// The source of an accepted connection (a Unix or TCP stream socket); empty when the socket says
// nothing of its peer.
std::string SignOnSourceOf(int fd);

} // namespace kv::guard
