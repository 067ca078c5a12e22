#pragma once
// Who may talk to kvlogond: only processes of its own account, as the kernel reports the peer of
// a Unix socket (SO_PEERCRED). A peer whose credentials cannot be read is refused.

#include <optional>
#include <sys/types.h>

namespace kv::logond {

// The peer's uid; nullopt when the kernel does not tell it.
std::optional<uid_t> PeerUid(int fd);

bool PeerMayConnect(std::optional<uid_t> peer, uid_t own);

} // namespace kv::logond
