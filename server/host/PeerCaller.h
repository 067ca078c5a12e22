#pragma once
// Who is on the other end of a connection, as the transport proves it. A Unix-socket peer is known
// by the kernel's credentials of its process (SO_PEERCRED): its account becomes DOMAIN\LOGIN in all
// four identities of a direct caller, trusted when the account is the daemon's own (the service
// account) or belongs to a trusted group. A TCP peer proves nothing: no identity, never trusted.

#include "runtime/complus/ObjectContext.h"

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace kv::host {

class PeerPolicy {
public:
    // Group names resolved now; EHostSettings for a group this system does not know.
    PeerPolicy(const std::vector<std::string>& allowedGroups, const std::vector<std::string>& trustedGroups);

    // The caller of a Unix-socket connection; nullopt when its account may not connect (it is
    // neither the service account nor in an allowed group, or its credentials cannot be read).
    std::optional<CallerInfo> unixCaller(int fd) const;
    // The caller of a TCP connection.
    static CallerInfo networkCaller() { return CallerInfo{}; }

    // The same decisions for an account, for callers that already hold its credentials.
    std::optional<CallerInfo> callerOf(uid_t uid, gid_t gid) const;

private:
    uid_t serviceUid_;
    std::vector<gid_t> allowed_;
    std::vector<gid_t> trusted_;
};

} // namespace kv::host
