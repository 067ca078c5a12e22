// The service under local peers that do not hold the channel key: connections that never open,
// that announce long frames, that prove another key, that come beyond their peer's share; and a
// service that is full. Clients with the key are served throughout, and each refusal reaches the
// client and the log as what it is.

#include "outside/sysinfo/SysInfoServer.h"
#include "platform/sysinfo/SysInfoProxy.h"
#include "runtime/core/Exceptions.h"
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
#include <sys/un.h>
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

// The time to open is short here so the tests that wait for it stay short.
ServiceLimits testLimits()
{
    ServiceLimits limits;
    limits.openingTimeout = 1000ms;
    return limits;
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

    // A plain connection to the service (its loopback port, or its Unix socket when `local`), kept
    // until the test ends.
    int connectRaw(bool local = false, const SysInfoServer* server = nullptr)
    {
        if (!server) server = &server_;
        const int fd = ::socket(local ? AF_UNIX : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        EXPECT_GE(fd, 0) << std::strerror(errno);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(server->port());
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        sockaddr_un path{};
        path.sun_family = AF_UNIX;
        socket().native().copy(path.sun_path, sizeof path.sun_path - 1);
        const int connected = local ? ::connect(fd, reinterpret_cast<sockaddr*>(&path), sizeof path)
                                    : ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        EXPECT_EQ(connected, 0) << std::strerror(errno);
        const timeval patience{3, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
        raw_.push_back(fd);
        return fd;
    }
    std::filesystem::path socket() const { return temp_.path() / "kvsysinfod.sock"; }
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
    std::string platformClientOverSocket()
    {
        SysInfoConnection connection(Socket::connectLocal(socket(), 2s), key_, 2s);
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
    SysInfoServer server_{service_, key_, {0, socket()}, testLimits(), [this](const std::string& line) {
                              std::lock_guard lock(logMutex_);
                              log_.push_back(line);
                          }};
    std::vector<int> raw_;

private:
    int unused_ = (raiseDescriptorLimit(), 0);
};

// Waves of 200 connections on the loopback port that hold on without the key (silent, or a hello
// and nothing more) do not keep a client with the key out of the Unix socket; the 128 that fit the
// address's share hold on until their time to open is up, the others are told the service is busy
// at once, and every one of them is closed.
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
        for (int call = 0; call < 5; ++call) EXPECT_EQ(platformClientOverSocket(), "CommonFilesKovexClient=/c/\r\n");
        EXPECT_LT(SteadyClock::now() - started, 2s) << "wave " << wave;

        int closed = 0;
        for (int fd : junk) closed += closedBy(fd, started + server_.limits().openingTimeout + 3s);
        EXPECT_EQ(closed, 200) << "wave " << wave;
    }
}

// A connection in the middle of its opening (both hellos exchanged) is never pushed out by
// newcomers of the same peer address (loopback port) or account (Unix socket): they are told the
// service is busy at once, and the first one then proves the key and gets the service's proof.
TEST_F(ServerLimits, NewcomersBeyondThePeersShareAreRefusedNotTheOpeningUnderWay)
{
    ServiceLimits limits = testLimits();
    limits.openingTimeout = 5s;   // no opening here may end for lack of time
    limits.maxPerAddress = 6;
    limits.maxPerAccount = 4;
    server_.Stop();
    SysInfoServer server(service_, key_, {0, socket()}, limits, [](const std::string&) {});
    server.Start();
    for (const bool local : {false, true}) {
        const int share = local ? limits.maxPerAccount : limits.maxPerAddress;
        const int first = connectRaw(local, &server);
        const auto mine = MakeHello();
        sendAll(first, mine.data(), mine.size());
        std::array<std::uint8_t, kHelloSize> theirs{};
        ASSERT_EQ(::recv(first, theirs.data(), theirs.size(), MSG_WAITALL), static_cast<ssize_t>(theirs.size()));
        ASSERT_TRUE(IsHello(theirs.data()));

        for (int i = 1; i < share; ++i) connectRaw(local, &server);
        for (int i = 0; i < 40; ++i) {
            std::uint8_t answer[kRefusalSize + 1];
            EXPECT_EQ(::recv(connectRaw(local, &server), answer, sizeof answer, MSG_WAITALL), static_cast<ssize_t>(kRefusalSize))
                << "local " << local;
            EXPECT_TRUE(IsRefusal(answer)) << "local " << local;
            EXPECT_EQ(answer[4], static_cast<std::uint8_t>(Refusal::Busy)) << "local " << local;
        }

        DirectionKeys keys;
        DeriveDirectionKeys(key_, mine.data() + 5, theirs.data() + 5, keys);
        FrameCipher out(keys.clientToServer), in(keys.serverToClient);
        const std::string proof = ProofFrame(out);
        sendAll(first, proof.data(), proof.size());
        std::array<std::uint8_t, kProofFrameSize> answer{};
        ASSERT_EQ(::recv(first, answer.data(), answer.size(), MSG_WAITALL), static_cast<ssize_t>(answer.size()))
            << "local " << local;
        EXPECT_TRUE(ChecksProof(in, answer.data())) << "local " << local;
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
    EXPECT_TRUE(closedBy(fd, started + server_.limits().openingTimeout / 2));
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
    for (int i = 0; i < 3000 && logLines().empty(); ++i) std::this_thread::sleep_for(10ms);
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
    for (int i = 0; i < server_.limits().maxConnections; ++i)
        held.push_back(std::make_unique<SysInfoConnection>("127.0.0.1", server_.port(), key_, 2s));
    EXPECT_THROW(platformClient(key_), EServiceBusy);

    held.pop_back();
    // The freed place is taken back once the worker notices the close.
    bool served = false;
    for (int i = 0; i < 3000 && !served; ++i) {
        try {
            served = platformClient(key_) == "CommonFilesKovexClient=/c/\r\n";
        } catch (const EServiceBusy&) {
            std::this_thread::sleep_for(10ms);
        }
    }
    EXPECT_TRUE(served);
}

// The limits come from Services.Ini, each its default when absent; a value that is not a number or
// lies outside its range stops the service with the key named, never a silent default.
TEST(ServiceLimitSettings, ReadFromServicesIniAndCheckedAgainstTheirRanges)
{
    os::testing::TempFolder temp;
    const auto ini = temp.path() / "Services.Ini";
    const auto write = [&](const std::string& lines) {
        std::ofstream(ini, std::ios::binary | std::ios::trunc) << "[SysInfoService]\r\nPort=9097\r\n" << lines;
    };
    write("");
    const ServiceLimits defaults = LoadServiceLimits(ini);
    EXPECT_EQ(defaults.openingTimeout, 3000ms);
    EXPECT_EQ(defaults.maxConnections, 64);
    EXPECT_EQ(defaults.maxOpenings, 256);
    EXPECT_EQ(defaults.maxPerAddress, 128);
    EXPECT_EQ(defaults.maxPerAccount, 32);

    write("OpeningTimeoutMs=1000\r\nMaxConnections=8\r\nMaxOpenings=20\r\nMaxConnectionsPerAddress=10\r\n"
          "MaxConnectionsPerAccount=4\r\n");
    const ServiceLimits set = LoadServiceLimits(ini);
    EXPECT_EQ(set.openingTimeout, 1000ms);
    EXPECT_EQ(set.maxConnections, 8);
    EXPECT_EQ(set.maxOpenings, 20);
    EXPECT_EQ(set.maxPerAddress, 10);
    EXPECT_EQ(set.maxPerAccount, 4);

    for (const std::string bad : {"OpeningTimeoutMs=50", "MaxConnections=0", "MaxOpenings=muchas",
                                  "MaxConnectionsPerAddress=5000", "MaxConnectionsPerAccount=-1"}) {
        write(bad + "\r\n");
        const auto equals = bad.find('=');
        try {
            LoadServiceLimits(ini);
            ADD_FAILURE() << bad << " was taken";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message().rfind("El valor de [SysInfoService] " + bad.substr(0, equals) + " no es válido (" +
                                            bad.substr(equals + 1) + "): admite de ", 0), 0u) << e.Message();
        }
    }
}

} // namespace
} // namespace kv::sysinfo
