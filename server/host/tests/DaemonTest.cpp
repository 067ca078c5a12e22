// The daemon as a process: started on an ephemeral port and a Unix socket in a throw-away folder,
// reached with the platform's socket connection, stopped by its pid.

#include "server/host/tests/HostTestSupport.h"

#include "platform/socket/SocketErrors.h"
#include "platform/socket/TDataBlock.h"
#include "platform/socket/TDataDispatch.h"
#include "platform/socket/TSocketConnection.h"
#include "platform/socket/VariantCodec.h"
#include "server/objects/ObjectSettings.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <cstdlib>

namespace kv::host::testing {
namespace {

class DaemonTest : public ::testing::Test {
protected:
    kv::testing::TempFolder root;
    std::filesystem::path ini = root / "vostreld.ini";
    std::filesystem::path socket = root / "v.sock";
    std::filesystem::path pid = root / "v.pid";

    void SetUp() override { ::setenv("KOVEX_ROOT", root.path().c_str(), 1); }
    void TearDown() override { ::unsetenv("KOVEX_ROOT"); }

    std::unique_ptr<Daemon> start(const std::string& extra = "", const std::string& computerName = "SRV1")
    {
        writeFile(ini, "[Host]\nLibrary=" KV_VOSTREL_LIBRARY "\nComputerName=" + computerName + "\n" + extra);
        return std::make_unique<Daemon>(root.path(), std::vector<std::string>{"--config", ini.string(), "--port", "0",
                                                                             "--socket", socket.string(),
                                                                             "--pid-file", pid.string()});
    }
};

void aimTcp(TSocketConnection& connection, const Daemon& daemon)
{
    connection.SetAddress("127.0.0.1");
    connection.SetPort(daemon.port());
}

// Alive's answer, through a session object made on the connection.
Variant alive(TSocketConnection& connection)
{
    connection.SetServerName("Vostrel.TalvoSession");
    connection.SetConnected(true);
    auto session = connection.AppServer().objectAs<TDataDispatch>();
    if (!session) return Variant();
    Variant value;
    invokeByName(*session, "Alive", DISPATCH_METHOD, std::array{Variant::reference(value)});
    return value;
}

std::string failureOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no failure)";
}

int connectTcp(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    timeval limit{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    return fd;
}

// Everything the peer sends until it closes (or five seconds pass).
std::vector<std::uint8_t> readToEnd(int fd)
{
    std::vector<std::uint8_t> bytes;
    std::uint8_t buffer[4096];
    for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) bytes.insert(bytes.end(), buffer, buffer + n);
    return bytes;
}

// Started, it says so, writes its pid and serves the session object over TCP and over the Unix
// socket; SIGTERM stops it and takes its socket and pid files away.
TEST_F(DaemonTest, ServesTheSessionOverBothTransportsAndStopsOnSigterm)
{
    auto daemon = start();
    ASSERT_TRUE(daemon->waitListening()) << daemon->errors();
    EXPECT_EQ(std::stoi(readFile(pid)), daemon->pid());
    EXPECT_TRUE(std::filesystem::exists(socket));

    TSocketConnection overTcp;
    aimTcp(overTcp, *daemon);
    EXPECT_EQ(alive(overTcp).toBool(), true);
    TSocketConnection overUnix;
    overUnix.SetSocketPath(socket.string());
    EXPECT_EQ(alive(overUnix).toBool(), true);

    daemon->signal(SIGTERM);
    EXPECT_EQ(daemon->waitExit(), 0) << daemon->errors();
    EXPECT_FALSE(std::filesystem::exists(socket));
    EXPECT_FALSE(std::filesystem::exists(pid));
}

// The data object serves the session objects of this process only.
TEST_F(DaemonTest, RefusesToCreateTheDataObject)
{
    auto daemon = start();
    ASSERT_TRUE(daemon->waitListening()) << daemon->errors();
    TSocketConnection connection;
    aimTcp(connection, *daemon);
    connection.SetServerName("Vostrel.TalvoData");
    EXPECT_NE(failureOf([&] { connection.SetConnected(true); }).find("Object not available: "), std::string::npos);
}

// A damaged block is answered "Invalid data packet" and ends its own connection; another caller's
// connection goes on.
TEST_F(DaemonTest, DamagedBlockClosesOnlyItsConnection)
{
    auto daemon = start();
    ASSERT_TRUE(daemon->waitListening()) << daemon->errors();
    TSocketConnection other;
    aimTcp(other, *daemon);
    ASSERT_EQ(alive(other).toBool(), true);

    struct Case { const char* what; std::int32_t signature; std::int32_t size; std::vector<std::uint8_t> payload; };
    const std::vector<Case> cases{{"bad signature", 0x1234, 0, {}},
                                  {"size above MaxBlockBytes", CallSig | asInvoke, (1 << 24) + 1, {}},
                                  {"truncated invoke", CallSig | asInvoke, 2, {0x03, 0x00}}};
    for (const Case& c : cases) {
        const int fd = connectTcp(daemon->port());
        std::vector<std::uint8_t> bytes(8);
        std::memcpy(bytes.data(), &c.signature, 4);
        std::memcpy(bytes.data() + 4, &c.size, 4);
        bytes.insert(bytes.end(), c.payload.begin(), c.payload.end());
        ASSERT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));

        const std::vector<std::uint8_t> answer = readToEnd(fd);   // ends: the daemon closed it
        ::close(fd);
        ASSERT_GE(answer.size(), 8u) << c.what;
        DataBlockRef reply = TDataBlock::Create();
        reply->InitFromBuffer(answer.data(), answer.size(), true);
        EXPECT_EQ(reply->Signature(), ResultSig | asError) << c.what;
        EXPECT_EQ(VarToStr(ReadVariant(*reply, nullptr)), kInvalidDataPacket) << c.what;
    }
    auto session = other.AppServer().objectAs<TDataDispatch>();
    Variant value;
    invokeByName(*session, "Alive", DISPATCH_METHOD, std::array{Variant::reference(value)});
    EXPECT_EQ(value.toBool(), true);
}

// A bad setting stops the start with a message naming it; nothing listens.
TEST_F(DaemonTest, BadSettingsAreRefusedWithTheirMessage)
{
    struct Case { const char* settings; const char* message; };
    const std::vector<Case> cases{
        {"[Limits]\nMaxConnections=0\n", "Valor no válido en [Limits] MaxConnections: \"0\""},
        {"[Limits]\nMaxBlockBytes=16M\n", "Valor no válido en [Limits] MaxBlockBytes: \"16M\""},
        {"[Listen]\nAddress=localhost\n", "Valor no válido en [Listen] Address: \"localhost\""},
        {"[Security]\nTrustedGroups=no-such-group-here\n", "Grupo desconocido en [Security] TrustedGroups: \"no-such-group-here\""},
    };
    for (const Case& c : cases) {
        auto daemon = start(c.settings);
        EXPECT_EQ(daemon->waitExit(), 2) << c.settings;
        EXPECT_NE(daemon->errors().find(c.message), std::string::npos) << daemon->errors();
        EXPECT_EQ(daemon->output().find("listening"), std::string::npos) << c.settings;
    }
    Daemon noConfig(root.path(), {"--config", (root / "missing.ini").string()});
    EXPECT_EQ(noConfig.waitExit(), 2);
    EXPECT_NE(noConfig.errors().find("No se encuentra el archivo de configuración"), std::string::npos);
}

// Every descriptor carries the server's name in a part of 20 bytes, and the server owns a
// descriptor when that part is its whole name: a longer name, in the daemon's ini or in the server
// objects' Services.Ini, stops the start with a message naming the setting. (A name of 20 bytes
// serves its sessions: ServerNameTest.)
TEST_F(DaemonTest, AServerNameLongerThanADescriptorHoldsStopsTheStart)
{
    const std::filesystem::path services = objects::ObjectSettingsPath();
    std::filesystem::create_directories(services.parent_path());
    struct Case { bool inHostIni; std::size_t length; };
    for (const Case& c : std::vector<Case>{{true, 21}, {true, 49}, {false, 21}, {false, 49}}) {
        const std::string name(c.length, 'N');
        writeFile(services, c.inHostIni ? "" : "[Vostrel]\r\nComputerName=" + name + "\r\n");
        auto daemon = start("", c.inHostIni ? name : "SRV1");
        const std::string where = c.inHostIni ? "[Host] ComputerName: \""
                                              : "[Vostrel] ComputerName de " + services.string() + ": \"";
        const std::string what = where + std::to_string(c.length);
        EXPECT_EQ(daemon->waitExit(), 2) << what;
        EXPECT_NE(daemon->errors().find("Valor no válido en " + where + name + "\" (el nombre admite hasta 20 bytes)"),
                  std::string::npos)
            << what << ": " << daemon->errors();
        EXPECT_EQ(daemon->output().find("listening"), std::string::npos) << what;
    }
}

// A peer key file that others may read, or that holds too short a key, stops the start with a
// message naming the file, never the key; a private one lets the daemon serve.
TEST_F(DaemonTest, OnlyAPrivatePeerKeyFileLetsTheDaemonStart)
{
    const std::filesystem::path key = root / "peer.key";
    struct Case { std::string content; mode_t mode; const char* message; };
    const std::vector<Case> cases{
        {std::string(64, 'c') + "\n", 0644, "el grupo u otros pueden leerlo o escribirlo"},
        {std::string(40, 'c') + "\n", 0600, "la clave ha de tener de 32 a 512 bytes"},
        {std::string(64, 'c') + "\n", 0600, nullptr},
    };
    for (const Case& c : cases) {
        writeFile(key, c.content);
        ::chmod(key.c_str(), c.mode);
        auto daemon = start("[Remote]\nPeerKeyFile=peer.key\n[Peers]\nSRV2=127.0.0.1:2110\n");
        if (!c.message) {
            ASSERT_TRUE(daemon->waitListening()) << daemon->errors();
            daemon->signal(SIGTERM);
            EXPECT_EQ(daemon->waitExit(), 0) << daemon->errors();
            continue;
        }
        EXPECT_EQ(daemon->waitExit(), 2) << c.message;
        const std::string errors = daemon->errors();
        EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
        EXPECT_NE(errors.find(key.string()), std::string::npos) << errors;
        EXPECT_EQ(errors.find("cccccccc"), std::string::npos) << errors;
    }
}

} // namespace
} // namespace kv::host::testing
