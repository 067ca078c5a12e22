// What one peer can hold of the daemon, played against the real daemon: connections that never
// read their replies, idle and header-only connections, a slow drip, object holders that never
// sign on, objects made over many connections, floods from one address and from another local
// account, and a link planted where the socket file goes. Each time a real client is still served.

#include "server/host/tests/HostTestSupport.h"
#include "server/host/tests/TwoServersSupport.h"

#include "platform/socket/TDataBlock.h"
#include "platform/socket/VariantCodec.h"
#include "platform/socket/tests/RawExchange.h"
#include "runtime/com/IDispatchObj.h"
#include "runtime/core/testing/AtScopeEnd.h"
#include "runtime/core/testing/TestThread.h"
#include "runtime/os/testing/LoopbackSockets.h"
#include "runtime/os/testing/OtherAccount.h"
#include "server/objects/Vostrel_TLB.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <thread>

namespace kv::host::testing {
namespace {

constexpr const char* kTooMany = "Se alcanzó el número máximo de conexiones";

class ConnectionLimitsTest : public ::testing::Test {
protected:
    kv::testing::TempFolder root;
    std::filesystem::path ini = root / "vostreld.ini";
    std::filesystem::path socket = root / "v.sock";

    void SetUp() override { ::setenv("KOVEX_ROOT", root.path().c_str(), 1); }
    void TearDown() override { ::unsetenv("KOVEX_ROOT"); }

    std::unique_ptr<Daemon> start(const std::string& limits)
    {
        writeFile(ini, "[Host]\nLibrary=" KV_VOSTREL_LIBRARY "\nComputerName=SRV1\n[Limits]\n" + limits);
        auto daemon = std::make_unique<Daemon>(
            root.path(), std::vector<std::string>{"--config", ini.string(), "--port", "0", "--socket", socket.string(),
                                                  "--pid-file", (root / "v.pid").string()});
        EXPECT_TRUE(daemon->waitListening()) << daemon->errors();
        return daemon;
    }
};

void setTimeouts(int fd, std::chrono::milliseconds limit)
{
    const timeval wait{static_cast<time_t>(limit.count() / 1000), static_cast<suseconds_t>(limit.count() % 1000 * 1000)};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
}

// A TCP connection from `from` (any 127.x.y.z address is this machine) to the daemon.
int connectTcp(int port, const char* from = "127.0.0.1", int receiveBuffer = 0)
{
    const int fd = os::testing::ConnectLoopbackFrom(port, from, {.receiveBuffer = receiveBuffer});
    setTimeouts(fd, 5s);
    return fd;
}

int connectUnix(const std::filesystem::path& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    setTimeouts(fd, 5s);
    return fd;
}

bool sendAll(int fd, const std::uint8_t* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool receiveAll(int fd, std::uint8_t* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::recv(fd, data, size, 0);
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

std::vector<std::uint8_t> bytesOf(const DataBlockRef& block)
{
    const auto stream = block->Stream();
    return *stream;
}

// The next block from the daemon; nullptr when none comes within the socket's time-out.
DataBlockRef readServedBlock(int fd)
{
    std::vector<std::uint8_t> bytes(8);
    if (!receiveAll(fd, bytes.data(), 8)) return nullptr;
    std::int32_t size = 0;
    std::memcpy(&size, bytes.data() + 4, 4);
    if (size < 0 || size > (1 << 25)) return nullptr;
    bytes.resize(8 + static_cast<std::size_t>(size));
    if (!receiveAll(fd, bytes.data() + 8, static_cast<std::size_t>(size))) return nullptr;
    DataBlockRef block = TDataBlock::Create();
    block->InitFromBuffer(bytes.data(), bytes.size(), true, std::size_t(1) << 25);
    return block;
}

DataBlockRef request(std::int32_t action, const std::vector<Variant>& values)
{
    DataBlockRef block = TDataBlock::Create();
    for (const Variant& value : values) WriteVariant(*block, value, nullptr);
    block->SetSignature(CallSig | action);
    return block;
}

DataBlockRef createSession() { return request(asCreateObject, {Variant(std::string_view("Vostrel.TalvoSession"))}); }

// An invoke of `id` on the connection's first object with one argument by reference, which the
// daemon writes back in its reply.
DataBlockRef invokeWithReference(DispId id, Variant& argument)
{
    return request(asInvoke, {Variant(std::int32_t(0)), Variant(std::int32_t(id)), Variant(std::int32_t(DISPATCH_METHOD)),
                              Variant(false), Variant(std::int32_t(1)), Variant(std::int32_t(0)), Variant::reference(argument)});
}

DataBlockRef roundTrip(int fd, const DataBlockRef& block)
{
    const std::vector<std::uint8_t> bytes = bytesOf(block);
    if (!sendAll(fd, bytes.data(), bytes.size())) return nullptr;
    return readServedBlock(fd);
}

// A real client's whole conversation: a session object made, Alive looked up and called; true
// when Alive answered true, each reply within the socket's time-out.
bool servedAlive(int fd)
{
    if (fd < 0) return false;
    const std::unique_ptr<int, void (*)(int*)> closing(&fd, [](int* open) { ::close(*open); });
    const DataBlockRef created = roundTrip(fd, createSession());
    if (!created || created->Signature() != (ResultSig | asCreateObject)) return false;
    const DataBlockRef named =
        roundTrip(fd, request(asGetID, {Variant(std::int32_t(0)), Variant(std::string_view("Alive"))}));
    if (!named || named->Signature() != (ResultSig | asGetID) || ReadVariant(*named, nullptr).toInt32() != 0) return false;
    const DispId alive = ReadVariant(*named, nullptr).toInt32();
    Variant answer;
    const DataBlockRef reply = roundTrip(fd, invokeWithReference(alive, answer));
    if (!reply || reply->Signature() != (ResultSig | asInvoke) || ReadVariant(*reply, nullptr).toInt32() != 0) return false;
    return ReadVariant(*reply, nullptr).toBool();
}

// True when the daemon ended the connection: its end (after whatever it had sent) or a reset
// comes before the socket's time-out.
bool endedByDaemon(int fd)
{
    std::uint8_t buffer[65536];
    for (;;) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n > 0) continue;
        return n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
    }
}

// True when the daemon reset the connection by `deadline`, seen without reading from it (a
// reader would let the daemon's writes go on).
bool resetByDaemon(int fd, std::chrono::steady_clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd ready{fd, POLLRDHUP, 0};
    if (::poll(&ready, 1, static_cast<int>(std::max<std::int64_t>(left.count(), 0))) <= 0) return false;
    return (ready.revents & (POLLERR | POLLHUP)) != 0;
}

// The refusal the daemon sent at once, if any ("" when the connection was taken and is silent).
std::string refusalOn(int fd)
{
    pollfd ready{fd, POLLIN, 0};
    if (::poll(&ready, 1, 0) <= 0) return "";
    const DataBlockRef block = readServedBlock(fd);
    return block ? VarToStr(ReadVariant(*block, nullptr)) : "(ended)";
}

std::size_t residentKib(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stoul(line.substr(6));
    return 0;
}

// Bytes the daemon has not yet read from each of its TCP connections, by the peer's port.
std::map<int, long> unreadByPeerPort(int daemonPort)
{
    std::map<int, long> unread;
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line);
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues;
        fields >> slot >> local >> remote >> state >> queues;
        if (std::stoi(local.substr(local.find(':') + 1), nullptr, 16) != daemonPort) continue;
        unread[std::stoi(remote.substr(remote.find(':') + 1), nullptr, 16)] =
            std::stol(queues.substr(queues.find(':') + 1), nullptr, 16);
    }
    return unread;
}

int localPort(int fd)
{
    sockaddr_in address{};
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

// Ten connections (more than the daemon's eight workers) pipeline invokes whose 6 MiB argument by
// reference comes back in each reply (more than the sockets' buffers hold), and never read. They
// lose their connections when their replies are not taken within SendTimeout; a real client's
// calls are served meanwhile.
TEST_F(ConnectionLimitsTest, PeersThatNeverReadLoseTheirConnectionsNotTheWorkers)
{
    auto daemon = start("SendTimeout=2000\n");
    constexpr int kReaders = 10;
    constexpr int kWorkers = 8;   // the default
    Variant big = Variant::bytes(std::string(std::size_t(6) << 20, 'x'));
    // No such method: the argument comes back as it went.
    const std::vector<std::uint8_t> invoke = bytesOf(invokeWithReference(9999, big));

    std::vector<int> fds;
    std::vector<std::thread> readers;
    for (int i = 0; i < kReaders; ++i) {
        fds.push_back(connectTcp(daemon->port(), "127.0.0.1", 4096));
        ASSERT_NE(roundTrip(fds.back(), createSession()), nullptr);
        setTimeouts(fds.back(), 3s);
    }
    for (const int fd : fds) {
        readers.push_back(kv::TestThread([fd, &invoke] {
            for (int n = 0; n < 3 && sendAll(fd, invoke.data(), invoke.size()); ++n) {
            }
        }));
    }
    // Waits until replies are on their way to as many of them as the daemon has workers.
    const auto answering = [&] {
        int count = 0;
        for (int fd : fds) {
            int waiting = 0;
            count += ::ioctl(fd, FIONREAD, &waiting) == 0 && waiting > 0;
        }
        return count;
    };
    for (int i = 0; i < 3000 && answering() < kWorkers; ++i) std::this_thread::sleep_for(10ms);
    EXPECT_GE(answering(), kWorkers);

    const auto began = std::chrono::steady_clock::now();
    for (int call = 0; call < 3; ++call) EXPECT_TRUE(servedAlive(connectTcp(daemon->port()))) << "call " << call;
    EXPECT_LT(std::chrono::steady_clock::now() - began, 5s);

    const auto deadline = std::chrono::steady_clock::now() + 6s;
    for (int fd : fds) EXPECT_TRUE(resetByDaemon(fd, deadline)) << "a connection that never read is still open";
    for (std::thread& reader : readers) reader.join();
    for (int fd : fds) ::close(fd);
}

// 64 idle connections and 64 that sent only a header announcing 16 MiB: the daemon's memory
// grows by far less than what they announced, and real clients over TCP and the Unix socket are
// served while they stay.
TEST_F(ConnectionLimitsTest, IdleAndHeaderOnlyConnectionsHoldNoMemoryAndLockNobodyOut)
{
    auto daemon = start("MaxConnections=160\nMaxConnectionsPerAddress=140\n");
    ASSERT_TRUE(servedAlive(connectTcp(daemon->port())));
    const std::size_t before = residentKib(daemon->pid());

    std::vector<int> idle, headers;
    for (int i = 0; i < 64; ++i) idle.push_back(connectTcp(daemon->port(), "127.0.0.2"));
    const std::int32_t header[2] = {CallSig | asInvoke, 1 << 24};
    for (int i = 0; i < 64; ++i) {
        headers.push_back(connectTcp(daemon->port(), "127.0.0.2"));
        ASSERT_TRUE(sendAll(headers.back(), reinterpret_cast<const std::uint8_t*>(header), sizeof header));
    }
    // Waits until the daemon has read every header (nothing left unread on its side).
    const auto allHeadersRead = [&] {
        const std::map<int, long> unread = unreadByPeerPort(daemon->port());
        for (int fd : headers)
            if (const auto found = unread.find(localPort(fd)); found == unread.end() || found->second != 0) return false;
        return true;
    };
    for (int i = 0; i < 3000 && !allHeadersRead(); ++i) std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(allHeadersRead());

    const long grown = static_cast<long>(residentKib(daemon->pid())) - static_cast<long>(before);
    EXPECT_LT(grown, 128 * 1024) << "KiB grown for headers announcing 1 GiB in all";
    EXPECT_TRUE(servedAlive(connectTcp(daemon->port())));
    EXPECT_TRUE(servedAlive(connectUnix(socket)));
    for (int fd : idle) ::close(fd);
    for (int fd : headers) ::close(fd);
}

// A connection that sends nothing is closed at IdleTimeout; one that drips a byte at a time,
// each well within IdleTimeout, is closed when its block is not whole BlockTimeout after its
// first byte.
TEST_F(ConnectionLimitsTest, SilentAndDrippingPeersAreDroppedAtTheirDeadlines)
{
    auto daemon = start("BlockTimeout=800\nIdleTimeout=800\n");
    struct Case { const char* what; bool drip; };
    for (const Case c : {Case{"silent", false}, Case{"one byte at a time", true}}) {
        const int fd = connectTcp(daemon->port());
        const auto began = std::chrono::steady_clock::now();
        std::atomic<bool> ended{false};
        std::thread dripper;
        if (c.drip) {
            dripper = kv::TestThread([fd, &ended] {
                const std::int32_t header[2] = {CallSig | asInvoke, 100};
                const auto* bytes = reinterpret_cast<const std::uint8_t*>(header);
                for (int i = 0; i < 40 && !ended; ++i) {
                    std::uint8_t next = i < 8 ? bytes[i] : 0;
                    if (::send(fd, &next, 1, MSG_NOSIGNAL) != 1) return;
                    std::this_thread::sleep_for(150ms);
                }
            });
        }
        EXPECT_TRUE(endedByDaemon(fd)) << c.what;
        const auto took = std::chrono::steady_clock::now() - began;
        ended = true;
        if (dripper.joinable()) dripper.join();
        ::close(fd);
        EXPECT_GE(took, 700ms) << c.what;
        EXPECT_LT(took, 8s) << c.what;   // ten times the deadline: not "never", even on a loaded machine
    }
    EXPECT_TRUE(servedAlive(connectTcp(daemon->port())));
}

// Object holders that never signed on take every TCP slot from two addresses: a newcomer is refused
// while they hold them, and served once they lost them at IdleTimeout (making an object needs no
// sign-on, so holding one earns no longer wait).
TEST_F(ConnectionLimitsTest, ObjectHoldersThatNeverSignOnLoseTheirSlotsAtTheIdleDeadline)
{
    auto daemon = start("MaxConnections=4\nMaxConnectionsPerAddress=2\nIdleTimeout=800\n");
    std::vector<int> holders;
    for (const char* from : {"127.0.0.2", "127.0.0.2", "127.0.0.3", "127.0.0.3"}) {
        holders.push_back(connectTcp(daemon->port(), from));
        const DataBlockRef created = roundTrip(holders.back(), createSession());
        ASSERT_TRUE(created && created->Signature() == (ResultSig | asCreateObject)) << from;
    }
    const int early = connectTcp(daemon->port());
    const DataBlockRef refusal = readServedBlock(early);
    ::close(early);
    ASSERT_TRUE(refusal) << "a newcomer was taken while the holders held every slot";
    EXPECT_EQ(VarToStr(ReadVariant(*refusal, nullptr)), kTooMany);

    for (int fd : holders) EXPECT_TRUE(endedByDaemon(fd)) << "an object holder that never signed on kept its slot";
    for (int fd : holders) ::close(fd);
    EXPECT_TRUE(servedAlive(connectTcp(daemon->port())));
}

// An invoke of method `id` on the connection's first object, arguments in natural order (outputs as
// Variant::reference). The reply carries the outputs last first, after the call's HRESULT.
DataBlockRef invokeMethod(DispId id, const std::vector<Variant>& natural)
{
    std::vector<Variant> values{Variant(std::int32_t(0)), Variant(std::int32_t(id)), Variant(std::int32_t(DISPATCH_METHOD)),
                                Variant(false), Variant(static_cast<std::int32_t>(natural.size())), Variant(std::int32_t(0))};
    values.insert(values.end(), natural.rbegin(), natural.rend());
    return request(asInvoke, values);
}

// Creates a session object on `fd` and signs `user` on through it: the client descriptor, "" when
// the sign-on was refused or the connection failed.
std::string signOn(int fd, const std::string& installation, const std::string& password, const std::string& terminal)
{
    const DataBlockRef created = roundTrip(fd, createSession());
    if (!created || created->Signature() != (ResultSig | asCreateObject)) return "";
    Variant ok(false), descriptor{std::string()}, total(false), talvo, custom, value;
    const DataBlockRef reply = roundTrip(
        fd, invokeMethod(objects::dispid_ITalvoSession::Login,
                         {Variant(installation), Variant(std::string_view("admin")), Variant(password), Variant(terminal),
                          Variant(std::string()), Variant::reference(ok), Variant::reference(descriptor),
                          Variant::reference(total), Variant::reference(talvo), Variant::reference(custom),
                          Variant::reference(value)}));
    if (!reply || reply->Signature() != (ResultSig | asInvoke) || ReadVariant(*reply, nullptr).toInt32() != 0) return "";
    std::vector<Variant> outputs;   // Value, CustomAccess, TalvoAccess, TotalAccess, ClientDescriptor, OK
    for (int i = 0; i < 6; ++i) outputs.push_back(ReadVariant(*reply, nullptr));
    return outputs[0].isEmpty() && outputs[5].toBool() ? VarToStr(outputs[4]) : "";
}

// True when LogOut of `descriptor` through the connection's object answered success.
bool signOff(int fd, const std::string& descriptor)
{
    Variant value;
    const DataBlockRef reply = roundTrip(
        fd, invokeMethod(objects::dispid_ITalvoSession::LogOut, {Variant(descriptor), Variant::reference(value)}));
    return reply && reply->Signature() == (ResultSig | asInvoke) && ReadVariant(*reply, nullptr).toInt32() == 0 &&
           ReadVariant(*reply, nullptr).isEmpty();
}

// A Login with every slot passed by value, OK true and a descriptor among them, for an
// installation that does not exist: what comes back is what the caller wrote. True when answered.
bool forgedSignOn(int fd)
{
    const DataBlockRef created = roundTrip(fd, createSession());
    if (!created || created->Signature() != (ResultSig | asCreateObject)) return false;
    const std::string descriptor(64, 'D');
    const std::vector<Variant> byValue{
        Variant(std::string_view("NOEXISTE")), Variant(std::string_view("admin")), Variant(std::string()),
        Variant(std::string_view("CAJA-9")), Variant(std::string()), Variant(true), Variant(descriptor), Variant(true),
        Variant(), Variant(), Variant()};
    const DataBlockRef reply = roundTrip(fd, invokeMethod(objects::dispid_ITalvoSession::Login, byValue));
    return reply && reply->Signature() == (ResultSig | asInvoke);
}

// Frees the connection's first object (a free has no answer); true once a later call was answered.
bool freeFirstObject(int fd)
{
    const std::vector<std::uint8_t> free = bytesOf(request(asFreeObject, {Variant(std::int32_t(0))}));
    return sendAll(fd, free.data(), free.size()) && roundTrip(fd, createSession()) != nullptr;
}

// A server of a real installation with short idle deadlines; each test starts it.
class SignedOnIdleTest : public TwoServersTest {
protected:
    SignedOnIdleTest()
    {
        startSrv1AndSrv2_ = false;
        hostLimits_ = "IdleTimeout=500\nSessionIdleTimeout=8000\nUnsignedLifetime=3000\n";
    }

    // Returns once twice IdleTimeout has passed: each empty connection, opened one after the
    // other, is closed at that deadline.
    void waitTwoIdleDeadlines(int port)
    {
        for (int deadline = 0; deadline < 2; ++deadline) {
            const int empty = connectTcp(port);
            EXPECT_TRUE(endedByDaemon(empty)) << "a connection holding nothing outlived IdleTimeout";
            ::close(empty);
        }
    }
};

// A client signed on through its session object may idle between its calls past IdleTimeout (its
// next call comes when two idle deadlines have passed since its last reply), but not past
// SessionIdleTimeout, and it outlives UnsignedLifetime. Holders whose sign-on was refused or
// forged (OK and a descriptor passed by value), who signed off again, or whose signed-on object
// went without a LogOut, lose their connections at IdleTimeout: they are found closed long before
// SessionIdleTimeout could end them.
TEST_P(SignedOnIdleTest, ASignedOnClientMayIdleBetweenCallsUntilTheSessionDeadline)
{
    auto daemon = StartAnotherServer("IDLE", "SRV3", "");
    ASSERT_GT(daemon->port(), 0) << daemon->errors();
    const int refused = connectTcp(daemon->port());
    EXPECT_EQ(signOn(refused, key_, Enciphered("otra"), "CAJA-2"), "");
    const int forged = connectTcp(daemon->port());
    EXPECT_TRUE(forgedSignOn(forged));
    const int signedOff = connectTcp(daemon->port());
    const std::string descriptor = signOn(signedOff, key_, Enciphered("r"), "CAJA-3");
    EXPECT_FALSE(descriptor.empty());
    EXPECT_TRUE(signOff(signedOff, descriptor));
    const int freed = connectTcp(daemon->port());
    EXPECT_FALSE(signOn(freed, key_, Enciphered("r"), "CAJA-4").empty());
    EXPECT_TRUE(freeFirstObject(freed));
    waitTwoIdleDeadlines(daemon->port());
    const std::vector<std::pair<int, const char*>> holders{{refused, "whose sign-on was refused"},
                                                           {forged, "whose sign-on was forged"},
                                                           {signedOff, "that signed off"},
                                                           {freed, "whose signed-on object went"}};
    for (const auto& [fd, what] : holders) {
        setTimeouts(fd, 2s);
        EXPECT_TRUE(endedByDaemon(fd)) << "a holder " << what << " outlived IdleTimeout";
        ::close(fd);
    }

    const int client = connectTcp(daemon->port());
    setTimeouts(client, 30s);
    const std::string session = signOn(client, key_, Enciphered("r"), "CAJA-1");
    ASSERT_FALSE(session.empty()) << daemon->errors();
    // Another method of two arguments that names the session first signs nothing off.
    Variant value;
    ASSERT_TRUE(roundTrip(client, invokeMethod(objects::dispid_ITalvoSession::GetHLNumber,
                                               {Variant(session), Variant::reference(value)})));
    waitTwoIdleDeadlines(daemon->port());
    const DataBlockRef named =
        roundTrip(client, request(asGetID, {Variant(std::int32_t(0)), Variant(std::string_view("Alive"))}));
    ASSERT_TRUE(named && named->Signature() == (ResultSig | asGetID)) << "the signed-on client was closed at IdleTimeout";
    const auto lastReply = std::chrono::steady_clock::now();
    EXPECT_TRUE(endedByDaemon(client)) << "the signed-on client outlived SessionIdleTimeout";
    EXPECT_GE(std::chrono::steady_clock::now() - lastReply, 7s);
    ::close(client);
}

// One installation on SQLite is enough: the backends are the dictionary's tests' concern.
INSTANTIATE_TEST_SUITE_P(Sqlite, SignedOnIdleTest, ::testing::Values(DatabaseType::SQLITE),
                         [](const ::testing::TestParamInfo<DatabaseType>&) { return std::string("Sqlite"); });

// A connection that never signs on lives UnsignedLifetime from its accept, however busy: a call
// begun before the lifetime passed is read whole and answered, and the connection is closed right
// after it; one that idles is closed at the lifetime when that comes before IdleTimeout.
TEST_F(ConnectionLimitsTest, AConnectionWithoutASessionIsClosedBetweenCallsOnceItsLifetimePassed)
{
    auto daemon = start("IdleTimeout=6000\nUnsignedLifetime=1500\n");
    const int busy = connectTcp(daemon->port());
    const auto accepted = std::chrono::steady_clock::now();
    ASSERT_TRUE(roundTrip(busy, createSession()));
    const DataBlockRef named =
        roundTrip(busy, request(asGetID, {Variant(std::int32_t(0)), Variant(std::string_view("Alive"))}));
    ASSERT_TRUE(named && named->Signature() == (ResultSig | asGetID));
    ASSERT_EQ(ReadVariant(*named, nullptr).toInt32(), 0);
    Variant answer;
    const std::vector<std::uint8_t> call = bytesOf(invokeWithReference(ReadVariant(*named, nullptr).toInt32(), answer));
    // All but the last byte now, the last one once the lifetime has passed.
    ASSERT_TRUE(sendAll(busy, call.data(), call.size() - 1));
    ASSERT_EQ(kv::testing::DripBytes(busy, std::span(call).last(1), 2500ms), 1u);
    ASSERT_GT(std::chrono::steady_clock::now() - accepted, 1500ms);
    const DataBlockRef reply = readServedBlock(busy);
    ASSERT_TRUE(reply) << "a call under way when the lifetime passed was cut";
    EXPECT_EQ(reply->Signature(), ResultSig | asInvoke);
    const auto replied = std::chrono::steady_clock::now();
    EXPECT_TRUE(endedByDaemon(busy)) << "the connection outlived its lifetime";
    EXPECT_LT(std::chrono::steady_clock::now() - replied, 3s) << "closed at IdleTimeout, not once the call was over";
    ::close(busy);

    const int idle = connectTcp(daemon->port());
    ASSERT_TRUE(roundTrip(idle, createSession()));
    setTimeouts(idle, 4500ms);
    EXPECT_TRUE(endedByDaemon(idle)) << "an idle connection outlived its lifetime";
    ::close(idle);
}

// Objects are capped per account (Unix socket) and per address (TCP) across all connections, with
// the refusal of a full object table; another address has its own share, and objects that go
// (freed, or with their connection) make room again.
TEST_F(ConnectionLimitsTest, AHolderAtItsObjectCapIsRefusedOnEveryConnectionUntilItsObjectsGo)
{
    // Caps that differ, so each is seen to bound its own kind of holder.
    auto daemon = start("MaxObjectsPerAddress=3\nMaxObjectsPerAccount=4\n");
    const auto created = [](int fd) {
        const DataBlockRef reply = roundTrip(fd, createSession());
        if (!reply) return std::string("(sin respuesta)");
        return reply->Signature() == (ResultSig | asCreateObject) ? std::string("creado")
                                                                 : VarToStr(ReadVariant(*reply, nullptr));
    };
    // `another`: a holder apart from the one at its cap (none for the Unix socket: that takes a
    // second account).
    struct Case { const char* what; int cap; std::function<int()> connect; std::function<int()> another; };
    const std::vector<Case> cases{
        {"this account over the Unix socket", 4, [&] { return connectUnix(socket); }, nullptr},
        {"one TCP address", 3, [&] { return connectTcp(daemon->port(), "127.0.0.2"); },
         [&] { return connectTcp(daemon->port(), "127.0.0.3"); }},
    };
    for (const Case& c : cases) {
        const std::string full = "Too many objects (" + std::to_string(c.cap) + ")";
        const int first = c.connect();
        const int second = c.connect();
        for (int i = 1; i < c.cap; ++i) EXPECT_EQ(created(first), "creado") << c.what;
        EXPECT_EQ(created(second), "creado") << c.what;
        EXPECT_EQ(created(second), full) << c.what;
        EXPECT_EQ(created(second), full) << c.what << ": a refusal took a seat";
        if (c.another) {
            const int another = c.another();
            EXPECT_EQ(created(another), "creado") << c.what << ": another address has its own share";
            ::close(another);
        }

        // The free has no answer; the next call on the same connection comes after it.
        const std::vector<std::uint8_t> free = bytesOf(request(asFreeObject, {Variant(std::int32_t(0))}));
        ASSERT_TRUE(sendAll(first, free.data(), free.size()));
        ASSERT_TRUE(roundTrip(first, request(asGetID, {Variant(std::int32_t(1)), Variant(std::string_view("Alive"))})));
        EXPECT_EQ(created(second), "creado") << c.what << ": after a free";
        EXPECT_EQ(created(second), full) << c.what;

        // The daemon lets the connection's objects go before it ends the connection.
        ::shutdown(first, SHUT_WR);
        EXPECT_TRUE(endedByDaemon(first)) << c.what;
        EXPECT_EQ(created(second), "creado") << c.what << ": after the connection went";
        ::close(first);
        ::close(second);
    }
}

// A flood of connections from another address and from another local account takes its own
// share of slots only: the rest are refused, and real clients over TCP and the Unix socket are
// served while the flood holds its connections.
TEST_F(ConnectionLimitsTest, EachAddressAndLocalAccountTakesItsOwnShareOfSlots)
{
    if (!os::testing::CanActAsOtherAccount()) GTEST_SKIP() << "needs root to act as another account";
    ::chmod(root.path().c_str(), 0711);
    auto daemon = start("MaxConnections=6\nMaxConnectionsPerAddress=3\nMaxUnixConnections=6\n"
                        "MaxUnixConnectionsPerAccount=3\n");

    std::vector<int> flood;
    for (int i = 0; i < 6; ++i) flood.push_back(connectTcp(daemon->port(), "127.0.0.2"));

    // The other account's connections, carried by the helper that became it, in the order made.
    os::testing::OtherAccountDoorway otherAccount(socket);
    std::vector<int> others;
    for (int i = 0; i < 6; ++i) {
        others.push_back(connectUnix(otherAccount.path()));
        ASSERT_TRUE(otherAccount.reached()) << "the other account could not reach the socket";
    }
    std::vector<pollfd> answers;
    for (int fd : others) answers.push_back({fd, POLLIN, 0});
    const auto answered = [&] {
        ::poll(answers.data(), answers.size(), 100);
        return std::count_if(answers.begin(), answers.end(), [](const pollfd& p) { return p.revents != 0; });
    };
    const auto patience = std::chrono::steady_clock::now() + 30s;
    while (answered() < 3 && std::chrono::steady_clock::now() < patience) {
    }

    EXPECT_TRUE(servedAlive(connectTcp(daemon->port())));
    EXPECT_TRUE(servedAlive(connectUnix(socket)));
    int refused = 0;
    for (int fd : flood) refused += refusalOn(fd) == kTooMany;
    EXPECT_EQ(refused, 3) << "TCP connections from one address refused";
    refused = 0;
    for (int fd : others) refused += refusalOn(fd) == kTooMany;
    EXPECT_EQ(refused, 3) << "Unix-socket connections of the other account refused";
    for (int fd : flood) ::close(fd);
    for (int fd : others) ::close(fd);
}

// The socket file is made open to every account (whatever the umask) without changing the mode
// of anything by its path: a link planted where it goes is replaced, and what it pointed at
// keeps its mode.
TEST_F(ConnectionLimitsTest, SocketFileIsMadeOpenWithoutFollowingALink)
{
    if (!os::testing::CanActAsOtherAccount()) GTEST_SKIP() << "needs root to act as another account";
    ::chmod(root.path().c_str(), 0711);
    const std::filesystem::path bait = root / "bait";
    writeFile(bait, "private\n");
    ::chmod(bait.c_str(), 0600);
    std::filesystem::create_symlink(bait, socket);

    const mode_t umask = ::umask(077);
    auto daemon = start("");
    ::umask(umask);

    struct stat facts {};
    ASSERT_EQ(::lstat(socket.c_str(), &facts), 0);
    EXPECT_TRUE(S_ISSOCK(facts.st_mode));
    EXPECT_EQ(facts.st_mode & 07777, 0666u);
    ASSERT_EQ(::stat(bait.c_str(), &facts), 0);
    EXPECT_EQ(facts.st_mode & 07777, 0600u);
    os::testing::OtherAccountDoorway otherAccount(socket);
    const int other = connectUnix(otherAccount.path());
    ASSERT_TRUE(otherAccount.reached()) << "another account could not reach the socket";
    EXPECT_TRUE(servedAlive(other));
}

} // namespace
} // namespace kv::host::testing
