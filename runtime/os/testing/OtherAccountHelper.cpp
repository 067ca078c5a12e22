// kvotheraccount DOORWAY-FD CONTROL-FD TARGET: the test helper behind OtherAccountDoorway. It drops
// to uid and gid 65534 with no supplementary groups, says 'r' on the control channel, then carries
// every connection accepted on the doorway to the Unix socket TARGET over a connection it makes as
// that account, both ways, each direction's end passed on as a half-close; a connection it could
// not make closes the doorway's at once. It ends when the control channel closes. One thread, no allocation beyond the connections' buffers: it is test plumbing.

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <grp.h>
#include <memory>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr uid_t kNobody = 65534;
constexpr std::size_t kBuffer = 64 * 1024;

// One direction of a carried connection: what was read from `from` and is still to go to `to`.
struct Flow {
    int from = -1, to = -1;
    std::string pending;
    bool ended = false;    // `from` said it sends no more
    bool passed = false;   // ... and `to` was told so
};

struct Carried {
    Flow up, down;   // doorway to target, target to doorway
    bool broken = false;
    bool done() const { return broken || (up.passed && down.passed); }
};

int ConnectTarget(const char* target)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, target, sizeof address.sun_path - 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
    if (fd >= 0) ::close(fd);
    return -1;
}

short EventsOf(const Flow& reading, const Flow& writing)
{
    short events = 0;
    if (!reading.ended && reading.pending.size() < kBuffer) events |= POLLIN;
    if (!writing.pending.empty()) events |= POLLOUT;
    return events;
}

// Moves what the flow's source has and what its sink takes; false when either side failed.
bool Move(Flow& flow)
{
    if (!flow.ended && flow.pending.size() < kBuffer) {
        char chunk[kBuffer];
        const ssize_t n = ::recv(flow.from, chunk, kBuffer - flow.pending.size(), MSG_DONTWAIT);
        if (n > 0) flow.pending.append(chunk, static_cast<std::size_t>(n));
        else if (n == 0) flow.ended = true;
        else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return false;
    }
    if (!flow.pending.empty()) {
        const ssize_t n = ::send(flow.to, flow.pending.data(), flow.pending.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) flow.pending.erase(0, static_cast<std::size_t>(n));
        else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return false;
    }
    if (flow.ended && flow.pending.empty() && !flow.passed) {
        ::shutdown(flow.to, SHUT_WR);
        flow.passed = true;
    }
    return true;
}

// Carries the next connection of the doorway, and says on the control channel whether the target
// was reached ('c') or not ('x'); a test that does not listen for the word is never held by it.
void Accept(int doorway, int control, const char* target, std::vector<std::unique_ptr<Carried>>& carried)
{
    const int inside = ::accept4(doorway, nullptr, nullptr, SOCK_CLOEXEC);
    if (inside < 0) return;
    const int outside = ConnectTarget(target);
    ::send(control, outside < 0 ? "x" : "c", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (outside < 0) {
        ::close(inside);   // the other account could not reach the target: the test sees the end
        return;
    }
    auto c = std::make_unique<Carried>();
    c->up.from = c->down.to = inside;
    c->up.to = c->down.from = outside;
    carried.push_back(std::move(c));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) return 2;
    const int doorway = std::atoi(argv[1]), control = std::atoi(argv[2]);
    const char* target = argv[3];
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) return 126;
    if (::getuid() != kNobody || ::setuid(0) == 0) return 126;   // the drop must not be undoable
    if (::send(control, "r", 1, MSG_NOSIGNAL) != 1) return 1;

    std::vector<std::unique_ptr<Carried>> carried;
    for (;;) {
        std::vector<pollfd> waits{{doorway, POLLIN, 0}, {control, POLLIN, 0}};
        for (const auto& c : carried) {
            // A side with nothing to wait for is left out: a closed one would wake poll at once.
            const short inside = EventsOf(c->up, c->down), outside = EventsOf(c->down, c->up);
            waits.push_back({inside ? c->up.from : -1, inside, 0});
            waits.push_back({outside ? c->down.from : -1, outside, 0});
        }
        if (::poll(waits.data(), waits.size(), -1) < 0 && errno != EINTR) return 1;
        if (waits[1].revents != 0) return 0;   // the test let go
        for (std::size_t i = 0; i < carried.size(); ++i) {
            Carried& c = *carried[i];
            if ((waits[2 + 2 * i].revents | waits[3 + 2 * i].revents) != 0) c.broken = !Move(c.up) || !Move(c.down);
        }
        std::erase_if(carried, [](const std::unique_ptr<Carried>& c) {
            if (!c->done()) return false;
            ::close(c->up.from);
            ::close(c->up.to);
            return true;
        });
        if (waits[0].revents & POLLIN) Accept(doorway, control, target, carried);
    }
}
