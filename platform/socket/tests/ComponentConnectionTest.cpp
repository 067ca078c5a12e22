#include "platform/socket/SocketErrors.h"
#include "platform/socket/TComponentConnectionBR.h"
#include "platform/socket/TDataDispatch.h"
#include "platform/socket/tests/BlockServer.h"
#include "runtime/ini/tests/TempFolder.h"
#include "runtime/registry/tests/ScopedEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kv {
namespace {

using namespace kv::testing;

// A port on 127.0.0.1 that refuses connections while the object lives.
int closedPort(int& fd)
{
    fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

class ComponentConnection : public ::testing::Test {
protected:
    testfs::TempFolder root;
    testfs::ScopedEnv kovexRoot{"KOVEX_ROOT", root.path().string()};
    int refusingFd = -1;
    int refusing = closedPort(refusingFd);
    TComponentConnectionBR component;

    void SetUp() override
    {
        registerAppClass();
        component.SetComputerName("127.0.0.1");
        component.SetServerName("Test.App");
        component.SetServerGUID("{5A1D2E30-3333-4C6B-9E0A-00A0C91E6BF1}");
    }
    void TearDown() override { ::close(refusingFd); }
};

// Only the socket medium exists; the others say so, with the computer and server appended (and
// for DCOM the class id on a line of its own).
TEST_F(ComponentConnection, OtherMediaAreNotSupported)
{
    struct Case { TConnectionTypeBr type; const char* message; };
    for (auto c : {Case{ctDCOM, "DCOM connections are not supported - 127.0.0.1 : Test.App\r"
                                "{5A1D2E30-3333-4C6B-9E0A-00A0C91E6BF1}"},
                   Case{ctRDS, "RDS connections are not supported - 127.0.0.1 : Test.App"}}) {
        component.SetConnectionType(c.type);
        try {
            component.SetConnected(true);
            ADD_FAILURE() << "nothing raised";
        } catch (const EConnectionNotSupported& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
        EXPECT_FALSE(component.Connected());
        EXPECT_TRUE(VarIsNull(component.AppServer()));
    }
}

// A socket failure keeps its class and gains the computer and the server.
TEST_F(ComponentConnection, SocketFailuresNameComputerAndServer)
{
    component.SetConnectionType(ctSocket);
    component.SetPort(refusing);
    try {
        component.SetConnected(true);
        ADD_FAILURE() << "nothing raised";
    } catch (const ESocketConnectionError& e) {
        EXPECT_EQ(e.Message(), std::string(std::strerror(ECONNREFUSED)) + " - 127.0.0.1 : Test.App");
    }
}

// The probe finds the socket server absent and says so in the user's words, before any block.
TEST_F(ComponentConnection, ProbeOfAClosedPortReportsTheAbsentService)
{
    component.SetConnectionType(ctSocket);
    component.SetPort(refusing);
    try {
        component.ConnectWithProbe(2000);
        ADD_FAILURE() << "nothing raised";
    } catch (const TNoSocketServerConectionBr& e) {
        EXPECT_EQ(e.Message(), "Ocurrió un error accediendo al servidor de sockets. Verfique que el servicio se "
                               "encuentre funcionando en el servidor 127.0.0.1.");
        EXPECT_EQ(e.InnerMessage(), std::strerror(ECONNREFUSED));
        EXPECT_STREQ(e.ClassName(), "TNoSocketServerConectionBr");
    }
    EXPECT_FALSE(component.Connected());
}

// The port event's value serves the probe and the connection alike; connecting again while
// connected does nothing.
TEST_F(ComponentConnection, EventValuesServeProbeAndConnection)
{
    BlockServer server;
    component.SetConnectionType(ctSocket);
    component.SetPort(refusing);
    int asked = 0;
    component._OnGetPort = [&](TComponentConnectionBR&, int& port) {
        ++asked;
        port = server.port();
    };
    component.ConnectWithProbe(2000);
    EXPECT_TRUE(component.Connected());
    EXPECT_GE(asked, 2);
    EXPECT_EQ(component.SocketConnection().Port(), server.port());
    EXPECT_FALSE(component.SocketConnection().SupportCallbacks());
    const auto app = component.AppServer().objectAs<TDataDispatch>();
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(invokeByName(*app, "Echo", DISPATCH_METHOD, std::array{Variant(4)}), Variant(4));

    // The probe's own connection came and went first.
    EXPECT_TRUE(server.waitConnectionsEnded(1));

    component.SetConnected(true);
    const auto received = server.received();
    EXPECT_EQ(std::count(received.begin(), received.end(), CallSig | asCreateObject), 1);
    component.SetConnected(false);
    EXPECT_FALSE(component.Connected());
    EXPECT_TRUE(server.waitConnectionsEnded(2));
}

// The stored type decides whether to probe; the event's type decides what connects.
TEST_F(ComponentConnection, TheStoredTypeDecidesTheProbe)
{
    BlockServer server;
    component.SetConnectionType(ctDCOM);
    component.SetPort(server.port());
    component._OnGetConnectionType = [](TComponentConnectionBR&, TConnectionTypeBr& type) { type = ctSocket; };
    component.ConnectWithProbe(2000);
    EXPECT_TRUE(component.Connected());
    EXPECT_FALSE(server.waitConnectionsEnded(1, std::chrono::milliseconds(200)));   // no probe came
}

} // namespace
} // namespace kv
