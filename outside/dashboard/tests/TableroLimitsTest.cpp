// kvtablerod against hostile peers on loopback: slow drips, idle connections, password fields
// that would cost thousands of private-key operations, and password guessing. Each test plays the
// peer against the real daemon while a real client is served.

#include "outside/dashboard/tests/TableroProcess.h"
#include "platform/crypto/EncryptText.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace kv::tablero::testing {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A connection to 127.0.0.1:port from the given loopback source address.
int ConnectFrom(int port, const char* source)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    ::inet_pton(AF_INET, source, &from.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        ::close(fd);
        throw std::runtime_error("connect");
    }
    return fd;
}

// Reads and drops whatever has arrived; true once the peer has closed (or reset) the connection.
bool ClosedByServer(int fd)
{
    for (;;) {
        char buffer[4096];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n == 0) return true;
        if (n < 0) return errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR;
    }
}

// Waits (bounded) until the server closes the connection; answers how long that took.
std::optional<Clock::duration> WaitForClose(int fd, Clock::duration bound)
{
    const auto start = Clock::now();
    while (Clock::now() - start < bound) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) > 0 && ClosedByServer(fd)) return Clock::now() - start;
    }
    return std::nullopt;
}

bool VersionAnswered(int port)
{
    const std::string answer = RawPost(port, "/Apertura", SoapAction("Login", "Version"), SoapEnvelope("Version", ""));
    return answer.find("1.0</Version>") != std::string::npos;
}

// 64 connections from the real client's own address each send a request one byte at a time. At
// most the per-address cap of them is held; a real client's calls are answered while they drip
// (a newcomer takes the place of the slowest request); and each held one is cut at the request
// deadline from its first byte, though bytes keep coming.
TEST(TableroLimits, SlowDripsAreCutAtTheRequestDeadlineWhileRealCallsAreServed)
{
    TableroProcess service{SampleData(), {"--max-per-address", "8", "--request-timeout", "4000"}};
    struct Drip {
        int fd;
        Clock::time_point opened;
        std::optional<Clock::time_point> closed;
    };
    std::vector<Drip> drips;
    for (int i = 0; i < 64; ++i) {
        const int fd = ConnectFrom(service.port(), "127.0.0.1");
        ::send(fd, "P", 1, MSG_NOSIGNAL);
        drips.push_back({fd, Clock::now(), std::nullopt});
    }
    const auto start = Clock::now();
    int served = 0, open = 64;
    while (open > 0 && Clock::now() - start < 9s) {
        // Once the drips have been at it for well over a second, a real client calls.
        if (served < 5 && Clock::now() - start > 2s) {
            EXPECT_TRUE(VersionAnswered(service.port())) << "call " << served << " while " << open << " drips are open";
            ++served;
        }
        std::vector<pollfd> waits;
        for (Drip& d : drips) {
            if (d.closed) continue;
            ::send(d.fd, "a", 1, MSG_NOSIGNAL | MSG_DONTWAIT);   // one more byte of a header that never ends
            waits.push_back({d.fd, POLLIN, 0});
        }
        ::poll(waits.data(), waits.size(), 250);
        for (Drip& d : drips)
            if (!d.closed && ClosedByServer(d.fd)) {
                d.closed = Clock::now();
                --open;
            }
    }
    EXPECT_EQ(served, 5);
    int held = 0;
    for (const Drip& d : drips) {
        ::close(d.fd);
        ASSERT_TRUE(d.closed) << "a drip was never cut";
        const auto lasted = *d.closed - d.opened;
        if (lasted > 3900ms) ++held;
        EXPECT_LT(lasted, 4000ms + 3s) << "cut at the request deadline";
    }
    EXPECT_GE(held, 1);
    EXPECT_LE(held, 8) << "no more than the per-address cap is held";
    EXPECT_TRUE(VersionAnswered(service.port()));
}

// A connection that never begins a request is closed at the idle deadline; when the cap is full of
// such connections, a newcomer takes the place of the one idle longest.
TEST(TableroLimits, IdleConnectionsAreCutAndGiveWayToRealCalls)
{
    {
        TableroProcess service{SampleData(), {"--idle-timeout", "300"}};
        const int idle = ConnectFrom(service.port(), "127.0.0.1");
        const auto closedAfter = WaitForClose(idle, 5s);
        ::close(idle);
        ASSERT_TRUE(closedAfter) << "an idle connection was kept";
        EXPECT_GE(*closedAfter, 250ms);
    }
    TableroProcess service{SampleData(), {"--max-connections", "4"}};
    std::vector<int> idle;
    for (int i = 0; i < 4; ++i) idle.push_back(ConnectFrom(service.port(), "127.0.0.1"));
    EXPECT_TRUE(VersionAnswered(service.port()));
    EXPECT_TRUE(WaitForClose(idle.front(), 5s)) << "the connection idle longest gave way";
    for (int fd : idle) ::close(fd);
}

std::string LoginWithPassword(int port, std::string_view user, std::string_view password, std::string_view client)
{
    return RawPost(port, "/Apertura", SoapAction("Login", "LoginApertura"),
                   SoapEnvelope("LoginApertura",
                                "<Llave>INST-1</Llave><Usuario>" + std::string(user) + "</Usuario><Password>" +
                                    std::string(password) + "</Password>",
                                client));
}

// One valid cipher block repeated 3,000 times would cost 3,000 private-key operations: the field is
// refused before any is made, on the session sign-on and the direct service alike, with and
// without the inner password layer. A real sign-on is still served.
TEST(TableroLimits, PasswordOfThousandsOfBlocksIsRefusedAtOnce)
{
    TableroProcess plain{SampleData()};
    TableroProcess kept{SampleData(), {"--password-key", PasswordTestKeys().privateKey.string()}};
    const std::string block = EncryptText("x", TestKeys().publicKey);
    std::string password = block;
    for (int i = 1; i < 3000; ++i) password += "." + block;
    ASSERT_EQ(CipherBlockCount(password), 3000u);
    struct Case {
        const char* what;
        TableroProcess& service;
        std::string soapAction, body;
    };
    const std::vector<Case> cases{
        {"sign-on", plain, SoapAction("Login", "LoginApertura"),
         SoapEnvelope("LoginApertura", "<Llave>INST-1</Llave><Usuario>ana</Usuario><Password>" + password + "</Password>")},
        {"sign-on, kept password", kept, SoapAction("Login", "LoginApertura"),
         SoapEnvelope("LoginApertura", "<Llave>INST-1</Llave><Usuario>ana</Usuario><Password>" + password + "</Password>")},
        {"direct service", plain, SoapAction("AperturaTableroDirecto", "ObtenerListaTableroDirecto"),
         SoapEnvelope("ObtenerListaTableroDirecto",
                      "<InfoLogueo><Llave>INST-1</Llave><Usuario>ana</Usuario><Password>" + password +
                          "</Password></InfoLogueo>")},
    };
    for (const Case& c : cases) {
        const auto start = Clock::now();
        const std::string answer = RawPost(c.service.port(), "/Apertura", c.soapAction, c.body);
        EXPECT_LT(Clock::now() - start, 2s) << c.what;
        EXPECT_EQ(FaultString(answer), "Usuario o contraseña no válidos") << c.what;
    }
    const std::string real = LoginWithPassword(plain.port(), "ana", EncryptText("secreto", TestKeys().publicKey), "c9");
    EXPECT_NE(real.find("HTTP/1.1 200"), std::string::npos) << real;
}

// After three failures for a name, every attempt for it (the right password too, any case of the
// name) is refused unchecked within the back-off window, for a known and an unknown user alike;
// other users sign on meanwhile.
TEST(TableroLimits, GuessingIsRefusedWithinTheBackOffWindow)
{
    TableroProcess service{SampleData(), {"--guess-limit", "3", "--guess-backoff", "60000"}};
    const auto sibling = [](std::string_view text) { return EncryptText(text, TestKeys().publicKey); };
    for (const char* user : {"ana", "nadie"})
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(FaultString(LoginWithPassword(service.port(), user, sibling("mala"), "g1")),
                      "Usuario o contraseña no válidos");
    for (const char* user : {"ana", "ANA"}) {
        const auto start = Clock::now();
        EXPECT_EQ(FaultString(LoginWithPassword(service.port(), user, sibling("secreto"), "g2")),
                  "Usuario o contraseña no válidos")
            << user;
        EXPECT_LT(Clock::now() - start, 2s) << "refused at once, never by sleeping";
    }
    const std::string luis = LoginWithPassword(service.port(), "luis", sibling("otra"), "g3");
    EXPECT_NE(luis.find("HTTP/1.1 200"), std::string::npos) << luis;
}

} // namespace
} // namespace kv::tablero::testing
