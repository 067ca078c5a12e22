/*
 * Reads the peer uid of a connected Unix socket through SO_PEERCRED. A peer is admitted only when
 * that uid is known and equals the daemon's own.
 */
#include "outside/logon/PeerAccount.h"

#include <sys/socket.h>

namespace kv::logond {

std::optional<uid_t> PeerUid(int fd)
{
    ucred credentials{};
    socklen_t size = sizeof credentials;
    // A short or oversized answer is treated like a failed call, so partly filled credentials are
    // never trusted as a uid.
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 || size != sizeof credentials)
        return std::nullopt;
    return credentials.uid;
}

bool PeerMayConnect(std::optional<uid_t> peer, uid_t own)
{
    return peer && *peer == own;
}

} // namespace kv::logond
