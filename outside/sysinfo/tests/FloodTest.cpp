// A real kvsysinfod under another local account (nobody) that floods it with connections that
// never open, on its loopback port and on its Unix socket, holding them and opening more. Every
// local caller has the same address on the loopback port, so there the flood fills the one share;
// on the Unix socket it fills only its own account's, and this account's clients, which prefer the
// socket, are served throughout.

#include "outside/sysinfo/tests/ServiceProcess.h"
#include "platform/sysinfo/ChannelOpening.h"
#include "platform/sysinfo/TKvSysInfoGateWay.h"
#include "platform/sysinfo/tests/SysInfoTestSupport.h"
#include "runtime/core/Exceptions.h"
#include "runtime/core/testing/TestThread.h"
#include "runtime/os/testing/OtherAccount.h"

#include <arpa/inet.h>
#include <algorithm>
#include <array>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace kv::sysinfo {
namespace {

constexpr int kAccountShare = 8;   // MaxConnectionsPerAccount of these tests

// What the other account does runs on a test thread; its Unix-socket connections go through the
// doorway of the helper that became that account (`local`).
struct Target {
    std::uint16_t port;
    sockaddr_un local;
    std::array<std::uint8_t, kHelloSize> hello;
};

int connectTcp(const Target& target)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(target.port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return fd;
    if (fd >= 0) ::close(fd);
    return -1;
}

// A Unix-socket connection and what the service said first: 'H' its hello, 'B' busy, 0 nothing.
int connectLocal(const Target& target, char& said)
{
    said = 0;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&target.local), sizeof target.local) != 0) {
        ::close(fd);
        return -1;
    }
    const timeval patience{2, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    std::uint8_t first[kRefusalSize];
    if (::recv(fd, first, sizeof first, MSG_WAITALL) == static_cast<ssize_t>(sizeof first))
        said = IsRefusal(first) ? (first[4] == static_cast<std::uint8_t>(Refusal::Busy) ? 'B' : 0) : 'H';
    return fd;
}

// Reads what is left of the hello: open when nothing more comes and the service has not closed.
bool stillOpen(int fd)
{
    std::uint8_t rest[64];
    for (int i = 0; i < 4; ++i) {
        const ssize_t n = ::recv(fd, rest, sizeof rest, MSG_DONTWAIT);
        if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK;
        if (n == 0) return false;
    }
    return false;
}

bool told(int stop)
{
    pollfd p{stop, POLLIN, 0};
    return ::poll(&p, 1, 0) != 0;
}

double secondsNow()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Opens connections on both endpoints without end (until told to stop, 20 s at most), sixteen TCP
// ones to one on the Unix socket, holding the newest 600 (fewer when its descriptors are fewer)
// and sending a hello on every other TCP one. Says "ready" once it has opened 300 TCP connections
// and twice its account's share on the Unix socket. Answers 0 when it got there and the service
// refused it on the Unix socket (its share was full), 1 otherwise.
int flood(const Target& target, int ready, int stop)
{
    // As many as the account's descriptors allow, with room to spare.
    int held[600] = {};
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    const int room = static_cast<int>(std::min<rlim_t>(std::size(held), limit.rlim_cur > 64 ? limit.rlim_cur - 48 : 16));
    int next = 0, tcp = 0, local = 0, refused = 0;
    bool announced = false;
    const auto keep = [&](int fd) {
        if (held[next] > 0) ::close(held[next]);
        held[next] = fd;
        next = (next + 1) % room;
    };
    const double until = secondsNow() + 20;
    while (!told(stop) && secondsNow() < until) {
        for (int i = 0; i < 16; ++i) {
            const int t = connectTcp(target);
            if (t < 0) continue;
            if (++tcp % 2 == 0) ::send(t, target.hello.data(), target.hello.size(), MSG_NOSIGNAL);
            keep(t);
        }
        char said = 0;
        const int u = connectLocal(target, said);
        if (u >= 0) {
            keep(u);
            ++local;
        }
        refused += said == 'B';
        if (!announced && local >= 2 * kAccountShare && tcp >= 300) announced = ::write(ready, "r", 1) == 1;
    }
    for (int fd : held)
        if (fd > 0) ::close(fd);
    return announced && refused > 0 ? 0 : 1;
}

// Opens twice the account's share on the Unix socket at once and holds them: the first share get
// the service's hello and stay open, the rest are told the service is busy. Says "ready" and holds
// on until told to stop. Answers how many got a hello, 100 more when the count of refusals is not
// the rest or a held one was closed.
int holdShare(const Target& target, int ready, int stop)
{
    int fds[2 * kAccountShare];
    int hellos = 0, busy = 0;
    for (int& fd : fds) {
        char said = 0;
        fd = connectLocal(target, said);
        hellos += said == 'H';
        busy += said == 'B';
    }
    bool open = true;
    for (int i = 0; i < kAccountShare; ++i) open = open && stillOpen(fds[i]);
    const bool sound = busy == 2 * kAccountShare - hellos && open;
    [[maybe_unused]] auto written = ::write(ready, "r", 1);
    pollfd p{stop, POLLIN, 0};
    ::poll(&p, 1, 20000);
    for (int fd : fds)
        if (fd >= 0) ::close(fd);
    return sound ? hellos : 100 + hellos;
}

class AnotherAccountFloods : public testing::SysInfoFixture {
protected:
    AnotherAccountFloods() : SysInfoFixture(false) {}

    void SetUp() override
    {
        if (!os::testing::CanActAsOtherAccount()) GTEST_SKIP() << "becoming another account needs root";
        writeChannelKey(testing::kTestChannelKey);
        const auto install = data() / "installations" / "PRUEB1%2F001";
        std::filesystem::create_directories(install);
        std::ofstream(install / "client.txt", std::ios::binary)
            << "HLNumber=<S>PRUEB1/001\r\nCountryCustomization=<S>CL\r\nWorkingDir=<S>/srv/trabajo/\r\n";
        std::ofstream(data() / "platform-client.txt", std::ios::binary) << "CommonFilesKovexClient=<S>/opt/comun/\r\n";
        // The other account reaches the socket's folder, and nothing else of this test's.
        std::filesystem::permissions(sockets_.path(), std::filesystem::perms(0755));
        const std::string limits = "MaxConnectionsPerAccount=" + std::to_string(kAccountShare) + "\r\n";
        writeServicesIni("[SysInfoService]\r\n" + limits);
        service_ = std::make_unique<testing::ServiceProcess>(
            std::vector<std::string>{"--port", "0", "--unix-socket", socket().string(), "--data", data().string()});
        writeServicesIni("[SysInfoService]\r\nPort=" + std::to_string(service_->port()) + "\r\nUnixSocket=" +
                         socket().string() + "\r\n" + limits);
        target_.port = static_cast<std::uint16_t>(service_->port());
        target_.local.sun_family = AF_UNIX;
        otherAccount_ = std::make_unique<os::testing::OtherAccountDoorway>(socket());
        otherAccount_->path().native().copy(target_.local.sun_path, sizeof target_.local.sun_path - 1);
        target_.hello = MakeHello();
    }

    std::filesystem::path data() const { return root() / "datos"; }
    std::filesystem::path socket() const { return sockets_.path() / "kvsysinfod.sock"; }

    // What a program of the installation reads at its start, through the platform's client;
    // empty when it got it, else why not.
    static std::string clientRun()
    {
        TKvSysInfoStub::ClearCaches();
        try {
            const auto client = TKvSysInfoGateWay::SysClientNewInstance("PRUEB1/001");
            if (client->WorkingDir() != "/srv/trabajo/") return "working folder " + client->WorkingDir();
            if (TKvSysInfoGateWay::SysPlatformClient()->CommonFilesKovexClient() != "/opt/comun/")
                return "wrong platform record";
            return {};
        } catch (const std::exception& e) {
            return e.what();
        }
    }

    // Runs `work` as the other account in the background; once it says it is ready, makes ten
    // client runs, tells it to stop and answers what it answered. `failures` gets the runs that
    // were not served.
    int whileOtherAccountWorks(int (*work)(const Target&, int, int), std::vector<std::string>& failures)
    {
        int ready[2], stop[2];
        if (::pipe2(ready, O_CLOEXEC) != 0 || ::pipe2(stop, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
        int answer = -1;
        const Target target = target_;
        std::thread other = kv::TestThread([&] { answer = work(target, ready[1], stop[0]); });
        pollfd p{ready[0], POLLIN, 0};
        const bool started = ::poll(&p, 1, 15000) == 1;
        if (started)
            for (int run = 0; run < 10; ++run)
                if (auto failure = clientRun(); !failure.empty()) failures.push_back(failure);
        ::close(stop[1]);
        other.join();
        for (int fd : {ready[0], ready[1], stop[0]}) ::close(fd);
        if (!started) ADD_FAILURE() << "the other account never said it was ready";
        return answer;
    }

    os::testing::TempFolder sockets_;
    std::unique_ptr<testing::ServiceProcess> service_;
    std::unique_ptr<os::testing::OtherAccountDoorway> otherAccount_;
    Target target_{};
};

TEST_F(AnotherAccountFloods, ClientsOfThisAccountAreServedThroughout)
{
    std::vector<std::string> failures;
    EXPECT_EQ(whileOtherAccountWorks(flood, failures), 0) << "the flood did not reach the service's limits";
    EXPECT_EQ(failures, std::vector<std::string>{}) << "runs not served, of 10";
}

// The account's share on the Unix socket: the first ones hold on until their time is up, the ones
// beyond are refused at once; another account's clients keep their own share.
TEST_F(AnotherAccountFloods, EachAccountHasItsShareOfTheUnixSocket)
{
    std::vector<std::string> failures;
    EXPECT_EQ(whileOtherAccountWorks(holdShare, failures), kAccountShare);
    EXPECT_EQ(failures, std::vector<std::string>{}) << "runs not served, of 10";
}

} // namespace
} // namespace kv::sysinfo
