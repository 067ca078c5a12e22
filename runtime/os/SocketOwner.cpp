#include "runtime/os/SocketOwner.h"

#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kv::os {

namespace {

struct DiagRequest {
    nlmsghdr header;
    inet_diag_req_v2 body;
};

// The connecting socket's own view of the connection: its local end is our peer, its remote end us.
template <class Address, class Ip>
void FillEnds(const sockaddr_storage& local, const sockaddr_storage& peer, in_port_t Address::*port, Ip Address::*ip,
              inet_diag_sockid& id)
{
    const auto& from = reinterpret_cast<const Address&>(peer);
    const auto& to = reinterpret_cast<const Address&>(local);
    id.idiag_sport = from.*port;
    id.idiag_dport = to.*port;
    std::memcpy(id.idiag_src, &(from.*ip), sizeof(Ip));
    std::memcpy(id.idiag_dst, &(to.*ip), sizeof(Ip));
}

bool FillIdentity(const sockaddr_storage& local, const sockaddr_storage& peer, inet_diag_req_v2& request)
{
    request.sdiag_family = static_cast<__u8>(peer.ss_family);
    request.sdiag_protocol = IPPROTO_TCP;
    request.idiag_states = ~0U;
    request.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
    request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
    if (peer.ss_family != local.ss_family) return false;
    if (peer.ss_family == AF_INET)
        FillEnds(local, peer, &sockaddr_in::sin_port, &sockaddr_in::sin_addr, request.id);
    else if (peer.ss_family == AF_INET6)
        FillEnds(local, peer, &sockaddr_in6::sin6_port, &sockaddr_in6::sin6_addr, request.id);
    else
        return false;
    return true;
}

// One answer for one exact look-up: the socket's description, or an error message (not found).
// A socket no process holds (closed, or kept only as a time-wait entry) has no inode, and its uid
// is no owner's (a time-wait entry says 0, root's).
ConnectingSocket Ask(int diag, const DiagRequest& request)
{
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    if (::sendto(diag, &request, sizeof request, 0, reinterpret_cast<const sockaddr*>(&kernel), sizeof kernel) !=
        static_cast<ssize_t>(sizeof request))
        return {};
    alignas(nlmsghdr) char answer[8192];
    for (;;) {
        const ssize_t n = ::recv(diag, answer, sizeof answer, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return {};
        int left = static_cast<int>(n);
        for (auto* message = reinterpret_cast<nlmsghdr*>(answer); NLMSG_OK(message, left);
             message = NLMSG_NEXT(message, left)) {
            if (message->nlmsg_seq != request.header.nlmsg_seq) continue;
            if (message->nlmsg_type == NLMSG_ERROR) {
                const auto* error = static_cast<const nlmsgerr*>(NLMSG_DATA(message));
                return {error->error == -ENOENT, std::nullopt};
            }
            if (message->nlmsg_type == NLMSG_DONE) return {true, std::nullopt};
            if (message->nlmsg_type != SOCK_DIAG_BY_FAMILY ||
                message->nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg)))
                continue;
            const auto* found = static_cast<const inet_diag_msg*>(NLMSG_DATA(message));
            if (found->idiag_inode == 0) return {true, std::nullopt};
            return {true, static_cast<uid_t>(found->idiag_uid)};
        }
    }
}

} // namespace

ConnectingSocket ConnectingSocketOf(int fd)
{
    sockaddr_storage local{}, peer{};
    socklen_t localLength = sizeof local, peerLength = sizeof peer;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localLength) != 0 ||
        ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0)
        return {};
    DiagRequest request{};
    if (!FillIdentity(local, peer, request.body)) return {};
    request.header.nlmsg_len = sizeof request;
    request.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    request.header.nlmsg_flags = NLM_F_REQUEST;
    request.header.nlmsg_seq = 1;

    const int diag = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (diag < 0) return {};
    // The kernel answers at once; the bound only keeps a daemon's accepting thread from ever hanging here.
    const timeval bound{1, 0};
    ::setsockopt(diag, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
    const ConnectingSocket found = Ask(diag, request);
    ::close(diag);
    return found;
}

} // namespace kv::os
