#include "platform/socket/SocketErrors.h"
#include "platform/socket/TDataDispatch.h"
#include "platform/socket/TSocketConnection.h"
#include "platform/socket/tests/BlockServer.h"
#include "platform/socket/tests/SocketMedia.h"
#include "runtime/ini/tests/TempFolder.h"
#include "runtime/registry/Registry.h"
#include "runtime/registry/tests/ScopedEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kv {
namespace {

using namespace kv::testing;

template <class F> std::string connectionFailureOf(F fn)
{
    try {
        fn();
    } catch (const Exception& e) {
        return std::string(e.ClassName()) + ": " + e.Message();
    }
    return "nothing raised";
}

// A TCP port on 127.0.0.1 that refuses connections, kept so while the object lives.
class ClosedPort {
public:
    ClosedPort() : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~ClosedPort() { ::close(fd_); }
    int port() const { return port_; }

private:
    int fd_;
    int port_ = 0;
};


class SocketConnections : public ::testing::Test {
protected:
    testfs::TempFolder root;
    testfs::ScopedEnv kovexRoot{"KOVEX_ROOT", root.path().string()};
    std::string socketPath = (root.path() / "server.sock").string();

    void SetUp() override { registerAppClass(); }

    std::unique_ptr<BlockServer> serverFor(const Medium& m, BlockServer::Script script = {})
    {
        return std::make_unique<BlockServer>(m.unixSocket ? socketPath : std::string(), std::move(script));
    }
    void aim(TSocketConnection& connection, const Medium& m, const BlockServer& server)
    {
        aimAt(connection, m, server, socketPath);
    }
    IDispatchObj& app(TSocketConnection& connection)
    {
        auto object = connection.AppServer().objectAs<TDataDispatch>();
        EXPECT_NE(object, nullptr);
        return *object;
    }
};

// Connecting creates the application object on the server; calls on it travel with their
// results and by-reference outputs; a failure of the server's method is the caller's exception.
TEST_F(SocketConnections, CallsReachTheApplicationObject)
{
    for (const Medium& m : kMedia) {
        auto server = serverFor(m);
        TSocketConnection connection;
        aim(connection, m, *server);
        connection.SetServerName("Test.App");
        connection.SetConnected(true);
        ASSERT_TRUE(connection.Connected()) << m.what;
        EXPECT_EQ(connection.HasTransportThread(), m.callbacks) << m.what;

        EXPECT_EQ(invokeByName(app(connection), "Echo", DISPATCH_METHOD, std::array{Variant("hola")}), Variant("hola"))
            << m.what;
        Variant text = "viejo";
        EXPECT_EQ(invokeByName(app(connection), "Swap", DISPATCH_METHOD, std::array{Variant::reference(text)}),
                  Variant(5))
            << m.what;
        EXPECT_EQ(text, Variant("nuevo:viejo")) << m.what;
        EXPECT_EQ(connectionFailureOf([&] { invokeByName(app(connection), "Fail", DISPATCH_METHOD); }).find("Falló la operación") !=
                      std::string::npos,
                  true)
            << m.what;
        EXPECT_EQ(server->received().front(), CallSig | asCreateObject) << m.what;
    }
}

// A request the server sends while the caller waits for its reply is answered first, on the
// caller's thread: the server's method needs the caller's object to finish.
TEST_F(SocketConnections, ServerRequestsDuringAWaitAreAnsweredFirst)
{
    for (const Medium& m : kMedia) {
        auto server = serverFor(m);
        TSocketConnection connection;
        aim(connection, m, *server);
        connection.SetServerName("Test.App");
        connection.SetConnected(true);
        auto probe = std::make_shared<Probe>();
        EXPECT_EQ(invokeByName(app(connection), "Poke", DISPATCH_METHOD, std::array{Variant::dispatch(probe)}),
                  Variant(8))
            << m.what;
        EXPECT_EQ(probe->value, 7) << m.what;
        // The server asked the caller's side for the name and the call, and had its answers.
        const auto got = server->received();
        for (std::int32_t answer : {ResultSig | asGetID, ResultSig | asInvoke})
            EXPECT_NE(std::find(got.begin(), got.end(), answer), got.end()) << m.what << " " << answer;
    }
}

// An error block from the server (here: a class it may not create) is raised at the caller with
// the server's text, and the connection stays closed.
TEST_F(SocketConnections, ErrorRepliesAreRaisedWithTheServersText)
{
    for (const Medium& m : kMedia) {
        auto server = serverFor(m);
        TSocketConnection connection;
        aim(connection, m, *server);
        connection.SetServerGUID("{5A1D2E30-9999-4C6B-9E0A-00A0C91E6BF1}");
        EXPECT_EQ(connectionFailureOf([&] { connection.SetConnected(true); }),
                  "Exception: Object not available: {5A1D2E30-9999-4C6B-9E0A-00A0C91E6BF1}")
            << m.what;
        EXPECT_FALSE(connection.Connected()) << m.what;
        EXPECT_FALSE(connection.HasTransportThread()) << m.what;
    }
}

// A damaged reply, or a server that goes away mid-reply, fails the waiting call with the
// transport's text and leaves the connection closed.
TEST_F(SocketConnections, TransportFailuresReachTheWaitingCaller)
{
    struct Case { const char* what; std::vector<std::uint8_t> bytes; const char* failure; };
    for (const Medium& m : kMedia) {
        for (const Case& c : {Case{"negative size", rawBlock(ResultSig | asCreateObject, -5),
                                   "EInvalidDataPacket: Invalid data packet"},
                              Case{"bad signature", rawBlock(0x4404, 0), "EInvalidDataPacket: Invalid data packet"},
                              Case{"cut short", rawBlock(ResultSig | asCreateObject, 40, {9, 0, 0, 0}),
                                   "ESocketConnectionError: Error reading from socket"}}) {
            auto server = serverFor(m, [&](int fd) {
                if (!skipBlock(fd)) return;
                writeBytes(fd, c.bytes.data(), c.bytes.size());
            });
            TSocketConnection connection;
            aim(connection, m, *server);
            connection.SetServerName("Test.App");
            EXPECT_EQ(connectionFailureOf([&] { connection.SetConnected(true); }), c.failure) << m.what << ", " << c.what;
            EXPECT_FALSE(connection.Connected()) << m.what << ", " << c.what;
        }
    }
}

// Disconnecting frees the application object on the server, ends the transport thread and
// closes the socket.
TEST_F(SocketConnections, DisconnectFreesTheObjectAndJoinsTheThread)
{
    for (const Medium& m : kMedia) {
        auto server = serverFor(m);
        TSocketConnection connection;
        aim(connection, m, *server);
        connection.SetServerName("Test.App");
        connection.SetConnected(true);
        connection.SetConnected(false);
        EXPECT_FALSE(connection.Connected()) << m.what;
        EXPECT_FALSE(connection.HasTransportThread()) << m.what;
        EXPECT_TRUE(connection.AppServer().isEmpty()) << m.what;
        EXPECT_TRUE(server->waitConnectionsEnded(1)) << m.what;
        EXPECT_EQ(server->received().back(), CallSig | asFreeObject) << m.what;
    }
}

TEST_F(SocketConnections, ConnectingNeedsAServerNameAndAnAddress)
{
    TSocketConnection connection("Conexion1");
    EXPECT_EQ(connectionFailureOf([&] { connection.SetConnected(true); }),
              "Exception: Cannot connect, Conexion1 must contain a valid ServerName or ServerGUID");
    connection.SetServerName("Test.App");
    for (bool callbacks : {true, false}) {
        connection.SetSupportCallbacks(callbacks);
        EXPECT_EQ(connectionFailureOf([&] { connection.SetConnected(true); }), "ESocketConnectionError: No address specified");
    }
}

// With callbacks, sending without a transport thread is a connection error, not silence.
TEST_F(SocketConnections, SendingWithoutATransportThreadIsAnError)
{
    TSocketConnection connection;
    DataBlockRef block = TDataBlock::Create();
    block->SetSignature(CallSig | asGetAppServers);
    EXPECT_EQ(connectionFailureOf([&] { connection.SendBlock(block, true); }),
              "ESocketConnectionError: Socket connection not open");
    connection.SetSupportCallbacks(false);
    EXPECT_EQ(connection.SendBlock(block, true), nullptr);
}

// Address, host and socket path are one choice: a non-empty one empties the others.
TEST_F(SocketConnections, SettingOneWayToTheServerEmptiesTheOthers)
{
    TSocketConnection c;
    c.SetAddress("10.1.2.3");
    c.SetHost("servidor");
    EXPECT_EQ(c.Address(), "");
    EXPECT_EQ(c.Host(), "servidor");
    c.SetAddress("10.1.2.3");
    EXPECT_EQ(c.Host(), "");
    c.SetHost("");
    EXPECT_EQ(c.Address(), "10.1.2.3");   // an empty value empties nothing
    c.SetSocketPath("/run/x.sock");
    EXPECT_EQ(c.Address(), "");
    c.SetHost("servidor");
    EXPECT_EQ(c.SocketPath(), "");
    EXPECT_EQ(c.Port(), 211);
}

TEST(ComputerTexts, ThreeDotsInTheLeadingNumbersMakeAnAddress)
{
    struct Case { const char* computer; bool address; };
    for (auto c : {Case{"192.168.0.10", true}, Case{"10.0.0.1:80", true}, Case{"1.2.3.servidor", true},
                   Case{"servidor", false}, Case{"srv.empresa.local.es", false}, Case{"10.0.1", false},
                   Case{"1.2.3.4.5", false}, Case{"", false}, Case{"a1.2.3.4", false}}) {
        EXPECT_EQ(LooksLikeAddress(c.computer), c.address) << c.computer;
    }
}

// The broker names the computer and its port; a failed computer is reported and the next one
// asked for, until one connects.
class ListBroker : public IObjectBroker {
public:
    std::vector<std::pair<std::string, int>> computers;
    std::vector<std::string> asked, statuses;
    std::size_t next = 0;

    std::string GetComputerForGUID(const Guid& clsid) override { return pick("guid " + clsid.toString()); }
    std::string GetComputerForProgID(const std::string& progId) override { return pick("progid " + progId); }
    int GetPortForComputer(const std::string& computer) override
    {
        for (auto& [name, port] : computers)
            if (name == computer) return port;
        return 0;
    }
    void SetConnectStatus(const std::string& computer, bool success) override
    {
        statuses.push_back(computer + (success ? " ok" : " failed"));
    }

private:
    std::string pick(std::string question)
    {
        asked.push_back(std::move(question));
        if (next == computers.size()) throw Exception("No servers available");
        return computers[next++].first;
    }
};

TEST_F(SocketConnections, BrokerIsAskedUntilAComputerConnects)
{
    BlockServer server;
    ClosedPort closed;
    auto broker = std::make_shared<ListBroker>();
    broker->computers = {{"127.0.0.1", closed.port()}, {"localhost", server.port()}};
    TSocketConnection connection;
    connection.SetSupportCallbacks(false);
    connection.SetObjectBroker(broker);
    connection.SetServerName("Test.App");
    connection.SetConnected(true);
    EXPECT_TRUE(connection.Connected());
    EXPECT_EQ(connection.Host(), "localhost");
    EXPECT_EQ(connection.Address(), "");
    EXPECT_EQ(connection.Port(), server.port());
    EXPECT_EQ(broker->asked, (std::vector<std::string>{"progid Test.App", "progid Test.App"}));
    EXPECT_EQ(broker->statuses, (std::vector<std::string>{"127.0.0.1 failed", "localhost ok"}));

    // Once a computer is set, the broker is not asked for one again.
    connection.SetConnected(false);
    connection.SetServerGUID(kAppClass.toString());
    EXPECT_EQ(connectionFailureOf([&] { connection.SetConnected(true); }), "nothing raised");
    EXPECT_EQ(broker->asked.size(), 2u);
    EXPECT_EQ(broker->statuses.back(), "localhost ok");
}

// The server lists: the application servers the server offers (the connection opened just for
// the question) and this machine's classes of the local-server category.
TEST_F(SocketConnections, ServerListsComeFromTheServerAndFromThisMachine)
{
    auto writeKey = [](const std::string& path, const char* progId = nullptr) {
        auto key = RegistryKey::open(Hive::ClassesRoot, path, RegistryKey::Mode::Create);
        ASSERT_TRUE(key);
        if (progId) key->writeString("", progId);
    };
    const std::string app = "CLSID\\" + kAppClass.toString();
    writeKey(app + "\\Implemented Categories\\{13E85B3C-9508-11D2-AB63-00C04FA35CFA}");
    writeKey(app + "\\Implemented Categories\\" + std::string(kLocalServerCategory));

    for (const Medium& m : kMedia) {
        auto server = serverFor(m);
        TSocketConnection connection;
        aim(connection, m, *server);
        const Variant list = connection.GetServerList();
        ASSERT_EQ(list.type(), VT_ARRAY | VT_BSTR) << m.what;
        EXPECT_EQ(VarArrayGet(list, {0}), Variant("Test.App")) << m.what;
        EXPECT_FALSE(connection.Connected()) << m.what;
        EXPECT_TRUE(server->waitConnectionsEnded(1)) << m.what;
    }
    TSocketConnection connection;
    const Variant local = connection.GetLocalServerList();
    ASSERT_EQ(local.type(), VT_ARRAY | VT_BSTR);
    EXPECT_EQ(VarArrayHighBound(local, 1), 0);
    EXPECT_EQ(VarArrayGet(local, {0}), Variant("Test.App"));
}

} // namespace
} // namespace kv
