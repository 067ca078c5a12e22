// kvtablerod against hostile peers on loopback: slow drips, idle connections, password fields
// that would cost thousands of private-key operations, and password guessing. Each test plays the
// peer against the real daemon while a real client is served.

#include "outside/dashboard/tests/TableroProcess.h"
#include "outside/slots/testing/ChurnFlood.h"
#include "platform/crypto/EncryptText.h"
#include "runtime/os/testing/ActingAccount.h"
#include "runtime/os/testing/CpuSeconds.h"
#include "runtime/os/testing/LoopbackSockets.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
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

// What a call cost the daemon in CPU seconds, whatever the load of the machine running the test.
double CpuOf(const TableroProcess& service, const std::function<void()>& call)
{
    return os::testing::CpuSecondsDuring(service.pid(), call);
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
        const int fd = os::testing::ConnectLoopback(service.port());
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
        const int idle = os::testing::ConnectLoopback(service.port());
        const auto closedAfter = WaitForClose(idle, 5s);
        ::close(idle);
        ASSERT_TRUE(closedAfter) << "an idle connection was kept";
        EXPECT_GE(*closedAfter, 250ms);
    }
    TableroProcess service{SampleData(), {"--max-connections", "4"}};
    std::vector<int> idle;
    for (int i = 0; i < 4; ++i) idle.push_back(os::testing::ConnectLoopback(service.port()));
    EXPECT_TRUE(VersionAnswered(service.port()));
    EXPECT_TRUE(WaitForClose(idle.front(), 5s)) << "the connection idle longest gave way";
    for (int fd : idle) ::close(fd);
}

// A peer churning connections from four loopback addresses, each replaced before it has been
// arriving for a second, keeps every slot full of young requests; real calls from one of those
// addresses are served all the same (they push out the request incoming longest).
TEST(TableroLimits, RealCallsAreServedWhileAFloodChurnsItsConnections)
{
    TableroProcess service{SampleData()};
    admission::testing::ChurnFlood flood(service.port(), 16, 600ms);
    ASSERT_TRUE(flood.waitUntilTurnedAway(64, 30s)) << "the flood never filled the slots";
    int served = 0;
    for (int i = 0; i < 20; ++i) served += VersionAnswered(service.port());
    EXPECT_GE(served, 18) << "real calls served, of 20";
}

// One valid cipher block repeated 3,000 times would cost 3,000 private-key operations: the field is
// refused before any is made, on the session sign-on and the direct service alike, with and
// without the inner password layer. The daemon spends well under a second of CPU more on it than
// on a field of the same size that needs no deciphering. A real sign-on is still served.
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
        std::string soapAction;
        std::function<std::string(const std::string&)> body;
    };
    const auto signOn = [](const std::string& field) {
        return SoapEnvelope("LoginApertura", "<Llave>INST-1</Llave><Usuario>ana</Usuario><Password>" + field + "</Password>");
    };
    const std::vector<Case> cases{
        {"sign-on", plain, SoapAction("Login", "LoginApertura"), signOn},
        {"sign-on, kept password", kept, SoapAction("Login", "LoginApertura"), signOn},
        {"direct service", plain, SoapAction("AperturaTableroDirecto", "ObtenerListaTableroDirecto"),
         [](const std::string& field) {
             return SoapEnvelope("ObtenerListaTableroDirecto",
                                 "<InfoLogueo><Llave>INST-1</Llave><Usuario>ana</Usuario><Password>" + field +
                                     "</Password></InfoLogueo>");
         }},
    };
    for (const Case& c : cases) {
        const auto refusal = [&](const std::string& field) {
            EXPECT_EQ(FaultString(RawPost(c.service.port(), "/Apertura", c.soapAction, c.body(field))),
                      "Usuario o contraseña no válidos")
                << c.what;
        };
        const double sameSize = CpuOf(c.service, [&] { refusal(std::string(password.size(), 'A')); });
        const double blocks = CpuOf(c.service, [&] { refusal(password); });
        EXPECT_LT(blocks - sameSize, 0.5) << c.what << ": " << blocks << " s against " << sameSize << " s";
    }
    const std::string real = LoginWithPassword(plain.port(), "ana", EncryptText("secreto", TestKeys().publicKey), "c9");
    EXPECT_NE(real.find("HTTP/1.1 200"), std::string::npos) << real;
}

// After three failures from one source (another local account), known and unknown names alike,
// every attempt from it (the right password too, any case of the name) is refused unchecked within
// the back-off window; other sources sign on meanwhile.
TEST(TableroLimits, GuessingIsRefusedWithinTheBackOffWindow)
{
    if (::geteuid() != 0) GTEST_SKIP() << "playing another local account needs root";
    TableroProcess service{SampleData(), {"--guess-limit", "3", "--guess-backoff", "60000"}};
    const auto sibling = [](std::string_view text) { return EncryptText(text, TestKeys().publicKey); };
    const auto guess = [&](std::string_view user, std::string_view password, const char* client) {
        const std::string cipher = sibling(password);
        os::testing::ThreadActsAs nobody;
        return LoginWithPassword(service.port(), user, cipher, client);
    };
    for (const char* user : {"ana", "nadie", "luis"})
        EXPECT_EQ(FaultString(guess(user, "mala", "g1")), "Usuario o contraseña no válidos");
    for (const char* user : {"ana", "ANA"}) {
        // Refused unchecked, and at once: the answer comes long before the window ends, and it
        // costs the daemon no more CPU than a checked wrong try of another source does.
        const double checked = CpuOf(service, [&] { LoginWithPassword(service.port(), "luis", sibling("mala"), "g4"); });
        const double refused = CpuOf(service, [&] {
            EXPECT_EQ(FaultString(guess(user, "secreto", "g2")), "Usuario o contraseña no válidos") << user;
        });
        EXPECT_LE(refused, checked + 0.5) << user << ": " << refused << " s against " << checked << " s";
    }
    const std::string ana = LoginWithPassword(service.port(), "ana", sibling("secreto"), "g3");
    EXPECT_NE(ana.find("HTTP/1.1 200"), std::string::npos) << ana;
}

} // namespace
} // namespace kv::tablero::testing
