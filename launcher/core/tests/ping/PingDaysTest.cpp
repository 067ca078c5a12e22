// The usage ping against kvpingd started for real on loopback, with the day taken from a fixed
// clock: a ping goes only when due, a ping that gets through keeps today's day number, one that
// fails keeps the old one, and a running ping can be stopped at once.

#include "launcher/core/TPingClientThread.h"
#include "launcher/core/UsagePing.h"
#include "launcher/core/tests/ping/PingTestSupport.h"
#include "outside/ping/testing/KvpingdProcess.h"

#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kv::launcher {
namespace {

using ping::testing::KvpingdProcess;
using testing::FixedClock;
using testing::PingRoot;

constexpr int kToday = 46371;   // 2026-12-15

// Tests compare the whole file byte for byte, so any rewrite by the ping must reproduce this exact
// text, the Estilos section included.
std::string Settings(int lastDay, bool enabled = true)
{
    return "[Estilos]\r\nEstilo=2\r\n[Ping]\r\nHabilitado=" + std::string(enabled ? "1" : "0") +
           "\r\nFechaUltimoPing=" + std::to_string(lastDay) + "\r\n";
}

class PingDays : public ::testing::Test {
protected:
    PingRoot root;
    // The instant is noon of the day (kToday - 25569) days after the system clock's epoch; noon
    // keeps it well away from either day boundary.
    FixedClock clock{std::chrono::system_clock::time_point(std::chrono::hours(24) * (kToday - 25569) +
                                                           std::chrono::hours(12))};
    // Declared after clock, so the clock exists before the seam installs it, and the seam goes
    // away before the clock does.
    ScopedSeam<Clock> seam{clock};
};

TEST_F(PingDays, SendsOnlyWhenDueAndKeepsTheDay)
{
    KvpingdProcess daemon(KV_PINGD);
    root.SetAddress(daemon.address());
    struct Case { int lastDay; bool enabled; bool sent; };
    std::size_t pings = 0;
    // Today and yesterday are not due, a disabled ping never goes, and two days back or day 0
    // sends.
    for (const auto& c : std::vector<Case>{{kToday, true, false},
                                           {kToday - 1, true, false},
                                           {kToday - 2, false, false},
                                           {kToday - 2, true, true},
                                           {0, true, true}}) {
        root.WriteClientFile("ana", Settings(c.lastDay, c.enabled));
        auto thread = DoPingKovex(root.client(), "ana", "5.2.0.1");
        ASSERT_EQ(thread != nullptr, c.sent) << c.lastDay << " " << c.enabled;
        // A null thread means nothing was sent, and the file must be left untouched.
        if (!thread) {
            EXPECT_EQ(root.ReadClientFile("ana"), Settings(c.lastDay, c.enabled));
            continue;
        }
        ASSERT_TRUE(thread->WaitFor(std::chrono::seconds(20)));
        EXPECT_TRUE(thread->Succeeded()) << thread->ErrorMessage();
        // After a successful ping, only FechaUltimoPing changes, to today.
        EXPECT_EQ(root.ReadClientFile("ana"), Settings(kToday, c.enabled)) << "today's day number is kept";
        ++pings;
    }
    const auto lines = daemon.logLines();
    // The daemon logs one line per ping it received; lines[0] comes from the kToday - 2 case.
    ASSERT_EQ(lines.size(), pings);
    EXPECT_NE(lines[0].find("version=5.2.0.1"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("keys=TERMINAL,RAM,SO_NAME,SO_VERSION,SO_SERVICEPACK,SO_LANGUAGE,CPU_DESC,CPU_IDENT"),
              std::string::npos)
        << lines[0];
}

TEST_F(PingDays, NothingLeavesWithoutAnAddress)
{
    root.WriteClientFile("ana", Settings(0));
    // The root was given no address, so no thread is started and the file stays as written.
    EXPECT_EQ(DoPingKovex(root.client(), "ana", "5.2.0.1"), nullptr);
    EXPECT_EQ(root.ReadClientFile("ana"), Settings(0));
}

TEST_F(PingDays, AFailedPingKeepsTheDay)
{
    struct Case { const char* name; std::vector<std::string> arguments; bool daemon; const char* message; };
    for (const auto& c : std::vector<Case>{{"service error", {"--fail", "Servicio en mantenimiento"}, true,
                                            "Servicio en mantenimiento"},
                                           {"HTTP status", {"--status", "503"}, true, "HTTP 503"},
                                           {"nobody listening", {}, false, ""}}) {
        std::optional<KvpingdProcess> daemon;
        if (c.daemon) daemon.emplace(KV_PINGD, c.arguments);
        // With no daemon, the address names a closed port, so the connection is refused.
        root.SetAddress(daemon ? daemon->address() : "http://127.0.0.1:" + std::to_string(ping::testing::ClosedPort()));
        root.WriteClientFile("ana", Settings(kToday - 3));
        auto thread = DoPingKovex(root.client(), "ana", "5.2.0.1");
        ASSERT_NE(thread, nullptr) << c.name;
        ASSERT_TRUE(thread->WaitFor(std::chrono::seconds(20))) << c.name;
        EXPECT_FALSE(thread->Succeeded()) << c.name;
        // An empty expected message matches any error text, because find("") returns 0.
        EXPECT_NE(thread->ErrorMessage().find(c.message), std::string::npos) << c.name << ": " << thread->ErrorMessage();
        EXPECT_EQ(root.ReadClientFile("ana"), Settings(kToday - 3)) << c.name;
    }
}

// A peer that takes the request and never answers: stopping the thread ends the ping at once.
TEST_F(PingDays, StoppingEndsASilentPingAtOnce)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // Port 0 lets the kernel choose a free port; getsockname below reads it back.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Nothing ever accepts, so the connection completes through the backlog and the request is
    // left unread.
    ASSERT_EQ(::listen(fd, 4), 0);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    root.WriteClientFile("ana", Settings(0));
    TPingClientThread thread({"1", "TERMINAL=X", root.client() / "Cliente_ana.ini",
                              "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/brping/Bin"});
    // Still running after 300 ms, which shows the ping is waiting on the silent peer.
    EXPECT_FALSE(thread.WaitFor(std::chrono::milliseconds(300))) << "the peer never answers";
    const auto start = std::chrono::steady_clock::now();
    thread.Terminate();
    // Far below the ping's own 30 s transfer bound, far above a loaded machine's delays.
    ASSERT_TRUE(thread.WaitFor(std::chrono::seconds(10)));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_FALSE(thread.Succeeded());
    // A stopped ping counts as failed, and the day is kept.
    EXPECT_EQ(root.ReadClientFile("ana"), Settings(0));
    ::close(fd);
}

// The ping speaks https, and checks the server's certificate: a self-signed one is refused before
// anything is sent, and the day is kept.
TEST_F(PingDays, HttpsRefusesAnUntrustedServer)
{
    ASSERT_TRUE(QSslSocket::supportsSsl()) << "Qt's TLS backend is missing";
    const QString key = QString::fromStdString((root.path() / "key.pem").string());
    const QString certificate = QString::fromStdString((root.path() / "cert.pem").string());
    ASSERT_EQ(QProcess::execute("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out",
                                            certificate, "-days", "1", "-subj", "/CN=127.0.0.1", "-addext",
                                            "subjectAltName=IP:127.0.0.1"}),
              0);
    QFile keyFile(key), certificateFile(certificate);
    ASSERT_TRUE(keyFile.open(QIODevice::ReadOnly) && certificateFile.open(QIODevice::ReadOnly));
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(QSslCertificate(certificateFile.readAll()));
    configuration.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Rsa));
    QSslServer server;
    server.setSslConfiguration(configuration);
    int handshakes = 0;
    // A started handshake shows the client spoke TLS to this server.
    QObject::connect(&server, &QSslServer::startedEncryptionHandshake, [&] { ++handshakes; });
    // The port is chosen by the system and read back through serverPort.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));

    root.SetAddress("https://127.0.0.1:" + std::to_string(server.serverPort()));
    root.WriteClientFile("ana", Settings(kToday - 2));
    auto thread = DoPingKovex(root.client(), "ana", "5.2.0.1");
    ASSERT_NE(thread, nullptr);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The server runs on this thread's event loop, so events are pumped while the ping runs, for
    // up to 20 s.
    while (!thread->WaitFor(std::chrono::milliseconds(10)) && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents();   // the server's side runs on this thread
    // A final check, because the loop above also ends when the deadline passes.
    ASSERT_TRUE(thread->WaitFor(std::chrono::milliseconds(0)));
    EXPECT_GE(handshakes, 1) << "the ping opened a TLS session";
    EXPECT_FALSE(thread->Succeeded());
    EXPECT_FALSE(thread->ErrorMessage().empty());
    EXPECT_EQ(root.ReadClientFile("ana"), Settings(kToday - 2));
}

} // namespace
} // namespace kv::launcher
