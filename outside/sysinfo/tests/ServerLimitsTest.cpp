// The service under local peers that do not hold the channel key: connections that never open,
// that announce long frames, that prove another key; and a service that is full. Clients with the
// key are served throughout, and each refusal reaches the client and the log as what it is.

#include "outside/sysinfo/SysInfoServer.h"
#include "platform/sysinfo/SysInfoProxy.h"
#include "runtime/os/tests/TestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstring>
#include <fstream>
#include <mutex>
#include <thread>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kv::sysinfo {
namespace {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

ChannelKey keyOf(std::uint8_t seed)
{
    ChannelKey key{};
    for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(seed + 3 * i);
    return key;
}

// Room for a few hundred sockets on both ends in one process.
void raiseDescriptorLimit()
{
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = std::max<rlim_t>(limit.rlim_cur, std::min<rlim_t>(limit.rlim_max, 4096));
    ::setrlimit(RLIMIT_NOFILE, &limit);
}

class ServerLimits : public ::testing::Test {
protected:
    ServerLimits()
    {
        std::ofstream(temp_.path() / "platform-client.txt", std::ios::binary) << "CommonFilesKovexClient=/c/\r\n";
        server_.Start();
    }
    ~ServerLimits() override
    {
        for (int fd : raw_) ::close(fd);
    }

    // A plain loopback connection to the service, kept until the test ends.
    int connectRaw()
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        EXPECT_GE(fd, 0) << std::strerror(errno);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(server_.port());
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
        raw_.push_back(fd);
        return fd;
    }
    static void sendAll(int fd, const void* bytes, std::size_t size)
    {
        ASSERT_EQ(::send(fd, bytes, size, MSG_NOSIGNAL), static_cast<ssize_t>(size));
    }
    // Reads until the service closes the connection; false when it is still open at the deadline.
    static bool closedBy(int fd, SteadyClock::time_point deadline)
    {
        char buffer[256];
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
            pollfd p{fd, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) return true;
        }
    }
    std::string platformClient(const ChannelKey& key)
    {
        SysInfoConnection connection("127.0.0.1", server_.port(), key, 2s);
        return CoSvr_SysInfo::Create(connection)->GetPlatformClient();
    }
    std::vector<std::string> logLines()
    {
        std::lock_guard lock(logMutex_);
        return log_;
    }

    os::testing::TempFolder temp_;
    ChannelKey key_ = keyOf(5);
    SysInfoService service_{RecordStore(temp_.path())};
    std::mutex logMutex_;
    std::vector<std::string> log_;
    SysInfoServer server_{service_, key_, 0, [this](const std::string& line) {
                              std::lock_guard lock(logMutex_);
                              log_.push_back(line);
                          }};
    std::vector<int> raw_;

private:
    int unused_ = (raiseDescriptorLimit(), 0);
};

// Waves of 200 connections that hold on without the key (silent, or a hello and nothing more)
// do not keep a client with the key out; each of them is closed once its time to open is up.
TEST_F(ServerLimits, ClientsAreServedWhileConnectionsWithoutTheKeyHoldOn)
{
    for (int wave = 0; wave < 3; ++wave) {
        const auto started = SteadyClock::now();
        std::vector<int> junk;
        for (int i = 0; i < 200; ++i) {
            junk.push_back(connectRaw());
            if (i % 2 == 1) {
                const auto hello = MakeHello();
                sendAll(junk.back(), hello.data(), hello.size());
            }
        }
        for (int call = 0; call < 5; ++call) EXPECT_EQ(platformClient(key_), "CommonFilesKovexClient=/c/\r\n");
        EXPECT_LT(SteadyClock::now() - started, 2s) << "wave " << wave;

        int closed = 0;
        for (int fd : junk) closed += closedBy(fd, started + SysInfoServer::kOpeningTimeout + 3s);
        EXPECT_EQ(closed, 200) << "wave " << wave;
    }
}

// A proof that announces a long frame is refused as soon as its length arrives, long before the
// time to open is up: nothing is read or kept for it.
TEST_F(ServerLimits, LongFrameBeforeAuthenticationIsRefusedAtOnce)
{
    const int fd = connectRaw();
    const auto hello = MakeHello();
    sendAll(fd, hello.data(), hello.size());
    std::uint8_t length[4];
    PutFrameLength(length, static_cast<std::uint32_t>(kMaxFrameBody));
    sendAll(fd, length, sizeof length);
    const auto started = SteadyClock::now();
    EXPECT_TRUE(closedBy(fd, started + SysInfoServer::kOpeningTimeout / 2));
    const auto lines = logLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(std::to_string(kMaxFrameBody) + " bytes antes de autenticarse"), std::string::npos) << lines[0];
}

// Another key: the client is told the key was refused, and the service logs the peer and the
// reason, never the key.
TEST_F(ServerLimits, RefusedKeyIsToldToTheClientAndLogged)
{
    try {
        platformClient(keyOf(9));
        ADD_FAILURE() << "served with another key";
    } catch (const EChannelKeyRefused& e) {
        EXPECT_EQ(e.Message(), "El servicio de información del sistema rechazó la clave del canal: "
                               "el archivo de clave no es el del servicio");
    }
    // The client sees the refusal as soon as it is sent; the log line follows it.
    for (int i = 0; i < 100 && logLines().empty(); ++i) std::this_thread::sleep_for(10ms);
    const auto lines = logLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("conexión rechazada de 127.0.0.1:", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(": la clave del canal no coincide"), std::string::npos) << lines[0];
    EXPECT_EQ(platformClient(key_), "CommonFilesKovexClient=/c/\r\n");
}

// A full service says so, which a client tells apart from a service that went away.
TEST_F(ServerLimits, FullServiceTellsTheClientItIsBusy)
{
    std::vector<std::unique_ptr<SysInfoConnection>> held;
    for (int i = 0; i < SysInfoServer::kMaxConnections; ++i)
        held.push_back(std::make_unique<SysInfoConnection>("127.0.0.1", server_.port(), key_, 2s));
    EXPECT_THROW(platformClient(key_), EServiceBusy);

    held.pop_back();
    // The freed place is taken back once the worker notices the close.
    bool served = false;
    for (int i = 0; i < 100 && !served; ++i) {
        try {
            served = platformClient(key_) == "CommonFilesKovexClient=/c/\r\n";
        } catch (const EServiceBusy&) {
            std::this_thread::sleep_for(10ms);
        }
    }
    EXPECT_TRUE(served);
}

} // namespace
} // namespace kv::sysinfo
