// The settings the daemon starts with: defaults, the ini's values, the command line's overrides.

#include "server/host/HostSettings.h"
#include "server/host/PeerKey.h"
#include "server/host/tests/HostTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace kv::host::testing {
namespace {

// Writes the text to h.ini in the temp folder, points --config at it, appends the extra options,
// and passes "/opt/kovex/bin" as LoadHostSettings' second argument. Every call overwrites the same
// h.ini, so the loops below reuse one file.
HostSettings load(const kv::testing::TempFolder& root, const std::string& text, std::vector<const char*> extra = {})
{
    writeFile(root / "h.ini", text);
    // The string must outlive argv, which holds pointers from c_str() into it until the parse
    // returns.
    const std::string config = (root / "h.ini").string();
    std::vector<const char*> argv{"vostreld", "--config", config.c_str()};
    // The extra options come after --config, which is how the tests check that the command line
    // overrides the ini.
    argv.insert(argv.end(), extra.begin(), extra.end());
    return LoadHostSettings(ParseCommandLine(static_cast<int>(argv.size()), argv.data()), "/opt/kovex/bin");
}

TEST(HostSettings, DefaultsAndRelativePathsFromTheIniFolder)
{
    kv::testing::TempFolder root;
    // "TrustedGroups= root , " yields the single entry "root": entries are trimmed and the empty
    // one is dropped. The relative socket path and the default pid file both land in the ini's
    // folder, not in the working directory.
    const HostSettings s = load(root, "[Listen]\nUnixSocket=run/v.sock\n[Security]\nTrustedGroups= root , \n");
    EXPECT_EQ(s.address, "127.0.0.1");
    EXPECT_EQ(s.port, 211);
    EXPECT_EQ(s.unixSocket, root / "run/v.sock");
    EXPECT_EQ(s.pidFile, root / "vostreld.pid");
    // The default library path comes from LoadHostSettings' second argument, not from the ini.
    EXPECT_EQ(s.library, std::filesystem::path("/opt/kovex/bin/libvostrel.so"));
    // 16 << 20 is 16 MiB, 16777216 bytes.
    EXPECT_EQ(s.maxBlockBytes, std::size_t(16) << 20);
    EXPECT_EQ(s.trustedGroups, std::vector<std::string>{"root"});
}

TEST(HostSettings, CommandLineOverridesTheIni)
{
    kv::testing::TempFolder root;
    // The ini says port 3000 and /tmp/a.sock; the command line's 0 and /tmp/b.sock win. Port 0
    // lies inside the accepted 0 to 65535.
    const HostSettings s = load(root, "[Listen]\nPort=3000\nUnixSocket=/tmp/a.sock\n",
                                {"--port", "0", "--socket", "/tmp/b.sock", "--pid-file", "/tmp/v.pid"});
    EXPECT_EQ(s.port, 0);
    EXPECT_EQ(s.unixSocket, std::filesystem::path("/tmp/b.sock"));
    EXPECT_EQ(s.pidFile, std::filesystem::path("/tmp/v.pid"));
}

TEST(HostSettings, BadValuesAndOptionsAreRefused)
{
    kv::testing::TempFolder root;
    // The message is a prefix of the expected what() (see the check below). Short prefixes such as
    // "Valor no válido en [Listen] UnixSocket" only check that the right key is named.
    struct Case { std::string ini; std::vector<const char*> extra; std::string message; };
    const std::vector<Case> cases{
        {"[Listen]\nPort=65536\n", {}, "Valor no válido en [Listen] Port: \"65536\" (se espera un número de 0 a 65535)"},
        {"", {"--port", "-1"}, "Valor no válido en [Listen] Port: \"-1\" (se espera un número de 0 a 65535)"},
        {"[Limits]\nMaxObjects=10x\n", {}, "Valor no válido en [Limits] MaxObjects: \"10x\" (se espera un número de 1 a 1000000)"},
        {"[Listen]\nUnixSocket=/" + std::string(120, 'a') + "\n", {}, "Valor no válido en [Listen] UnixSocket"},
        {"", {"--verbose", "1"}, "Opción desconocida: --verbose"},
        {"", {"--port"}, "Falta el valor de la opción --port"},
        {"[Remote]\nCallTimeout=0\n", {}, "Valor no válido en [Remote] CallTimeout: \"0\""},
        {"[Limits]\nWorkers=4\nPeerWorkers=4\n", {}, "Valor no válido en [Limits] PeerWorkers: \"4\" (se espera un número de 0 a 3)"},
        {"[Limits]\nBlockTimeout=0\n", {}, "Valor no válido en [Limits] BlockTimeout: \"0\" (se espera un número de 1 a 86400000)"},
        {"[Limits]\nIdleTimeout=1h\n", {}, "Valor no válido en [Limits] IdleTimeout: \"1h\""},
        {"[Limits]\nSendTimeout=86400001\n", {}, "Valor no válido en [Limits] SendTimeout: \"86400001\""},
        {"[Limits]\nMaxUnixConnectionsPerAccount=0\n", {}, "Valor no válido en [Limits] MaxUnixConnectionsPerAccount: \"0\""},
        {"[Limits]\nMaxConnectionsPerAddress=-2\n", {}, "Valor no válido en [Limits] MaxConnectionsPerAddress: \"-2\""},
        {"[Limits]\nMaxObjectsPerAddress=0\n", {}, "Valor no válido en [Limits] MaxObjectsPerAddress: \"0\" (se espera un número de 1 a 1000000)"},
        {"[Limits]\nMaxObjectsPerAccount=1000001\n", {}, "Valor no válido en [Limits] MaxObjectsPerAccount: \"1000001\""},
        {"[Limits]\nSessionIdleTimeout=4h\n", {}, "Valor no válido en [Limits] SessionIdleTimeout: \"4h\" (se espera un número de 1 a 86400000)"},
        {"[Remote]\nConnectTimeout=5s\n", {}, "Valor no válido en [Remote] ConnectTimeout: \"5s\""},
        {"[Peers]\nSRV2=127.0.0.1\n", {}, "Valor no válido en [Peers] SRV2: \"127.0.0.1\" (se espera SERVIDOR:PUERTO"},
        {"[Peers]\nSRV2=127.0.0.1:0\n", {}, "Valor no válido en [Peers] SRV2: \"127.0.0.1:0\""},
        {"[Peers]\nSRV2=:211\n", {}, "Valor no válido en [Peers] SRV2: \":211\""},
        {"[Peers]\nSRV2=host:65536\n", {}, "Valor no válido en [Peers] SRV2"},
    };
    // Only EHostSettings is caught, so any other exception type escapes and fails the test. A case
    // that loads without throwing is reported through ADD_FAILURE.
    for (const Case& c : cases) {
        try {
            load(root, c.ini, c.extra);
            ADD_FAILURE() << "accepted: " << c.message;
        } catch (const EHostSettings& e) {
            // Only the first message.size() characters are compared, so the tail of the real
            // message may carry more detail.
            EXPECT_EQ(std::string(e.what()).substr(0, c.message.size()), c.message);
        }
    }
}

// The server name goes whole into the 20-byte server part of every descriptor the host's sessions
// get; a longer one is refused, never cut (a cut name would not be the server's own).
TEST(HostSettings, AComputerNameMustFitTheDescriptorsServerPart)
{
    kv::testing::TempFolder root;
    struct Case { std::string name; bool taken; };
    // Taken cases must come out exactly 20 bytes. The padded name checks that the spaces around it
    // are trimmed before its length is measured.
    for (const Case& c : std::vector<Case>{{std::string(20, 'S'), true},
                                           {"  " + std::string(20, 'S') + "  ", true},
                                           {std::string(21, 'S'), false},
                                           {std::string(49, 'S'), false},
                                           {std::string(9, 'S') + "ÑANDÚ" + std::string(4, 'S'), true},   // 20 bytes
                                           {std::string(10, 'S') + "ÑANDÚ" + std::string(4, 'S'), false}}) {
        const std::string ini = "[Host]\nComputerName=" + c.name + "\n";
        if (c.taken) {
            // size() counts bytes, so this checks the trimmed name's byte length.
            EXPECT_EQ(load(root, ini).computerName.size(), 20u) << c.name;
            continue;
        }
        try {
            load(root, ini);
            ADD_FAILURE() << "accepted: " << c.name;
        } catch (const EHostSettings& e) {
            // Unlike the prefix check above, this compares the whole message, including the quoted
            // name and the 20-byte limit.
            EXPECT_EQ(std::string(e.what()), "Valor no válido en [Host] ComputerName: \"" + c.name +
                                                 "\" (el nombre admite hasta 20 bytes)");
        }
    }
}

// What one peer may hold: connections per transport, address and account, objects per address and
// account, and the deadlines. A signed-on session never idles for less than IdleTimeout.
TEST(HostSettings, ConnectionLimitsAndDeadlines)
{
    kv::testing::TempFolder root;
    // An empty ini yields every default checked below.
    const HostSettings none = load(root, "");
    EXPECT_EQ(none.maxConnections, 64u);
    EXPECT_EQ(none.maxConnectionsPerAddress, 32u);
    EXPECT_EQ(none.maxUnixConnections, 64u);
    EXPECT_EQ(none.maxUnixConnectionsPerAccount, 16u);
    EXPECT_EQ(none.blockTimeout, std::chrono::milliseconds(30000));
    EXPECT_EQ(none.idleTimeout, std::chrono::milliseconds(300000));
    EXPECT_EQ(none.sendTimeout, std::chrono::milliseconds(30000));
    // Four hours is 14400000 ms.
    EXPECT_EQ(none.sessionIdleTimeout, std::chrono::hours(4));
    EXPECT_EQ(none.unsignedLifetime, std::chrono::hours(1));
    EXPECT_EQ(none.maxObjectsPerAddress, 1024u);
    EXPECT_EQ(none.maxObjectsPerAccount, 1024u);

    // Every value here is within its range, and 90000 is not below IdleTimeout's 1500, so each is
    // kept as written.
    const HostSettings s = load(root, "[Limits]\nMaxConnectionsPerAddress=4\nMaxUnixConnections=9\n"
                                      "MaxUnixConnectionsPerAccount=3\nBlockTimeout=700\nIdleTimeout=1500\nSendTimeout=250\n"
                                      "SessionIdleTimeout=90000\nMaxObjectsPerAddress=7\nMaxObjectsPerAccount=5\n"
                                      "UnsignedLifetime=2500\n");
    EXPECT_EQ(s.maxConnectionsPerAddress, 4u);
    EXPECT_EQ(s.maxUnixConnections, 9u);
    EXPECT_EQ(s.maxUnixConnectionsPerAccount, 3u);
    EXPECT_EQ(s.blockTimeout, std::chrono::milliseconds(700));
    EXPECT_EQ(s.idleTimeout, std::chrono::milliseconds(1500));
    EXPECT_EQ(s.sendTimeout, std::chrono::milliseconds(250));
    EXPECT_EQ(s.sessionIdleTimeout, std::chrono::milliseconds(90000));
    EXPECT_EQ(s.unsignedLifetime, std::chrono::milliseconds(2500));
    EXPECT_EQ(s.maxObjectsPerAddress, 7u);
    EXPECT_EQ(s.maxObjectsPerAccount, 5u);

    // SessionIdleTimeout=1000 is below IdleTimeout=600000, so it is raised to 600000 rather than
    // refused.
    EXPECT_EQ(load(root, "[Limits]\nIdleTimeout=600000\nSessionIdleTimeout=1000\n").sessionIdleTimeout,
              std::chrono::milliseconds(600000));
}

TEST(HostSettings, RemoteDefaultsPeersAndKeyFile)
{
    kv::testing::TempFolder root;
    const HostSettings none = load(root, "");
    EXPECT_EQ(none.connectTimeout, std::chrono::milliseconds(5000));
    EXPECT_EQ(none.callTimeout, std::chrono::milliseconds(15000));
    EXPECT_EQ(none.peerWorkers, 4u) << "half of the workers";
    // With one worker, peerWorkers comes out 0. The refusal case above shows the accepted range is
    // 0 to Workers minus 1.
    EXPECT_EQ(load(root, "[Limits]\nWorkers=1\n").peerWorkers, 0u) << "one worker is never a peer's";
    // 2 lies within 0 to 2 for three workers, so it is kept.
    EXPECT_EQ(load(root, "[Limits]\nWorkers=3\nPeerWorkers=2\n").peerWorkers, 2u);
    EXPECT_TRUE(none.peerKeyFile.empty());
    EXPECT_TRUE(none.peers.empty());

    const HostSettings s = load(root, "[Remote]\nConnectTimeout=250\nCallTimeout=900\nPeerKeyFile=keys/peer.key\n"
                                      "[Peers]\nsrv2 = 10.0.0.7:2110\nAlmacen=almacen.example:211\n");
    EXPECT_EQ(s.connectTimeout, std::chrono::milliseconds(250));
    EXPECT_EQ(s.callTimeout, std::chrono::milliseconds(900));
    // A relative PeerKeyFile resolves against the ini's folder, like the socket path.
    EXPECT_EQ(s.peerKeyFile, root / "keys/peer.key");
    const std::map<std::string, PeerAddress> expected{{"SRV2", {"10.0.0.7", 2110}}, {"ALMACEN", {"almacen.example", 211}}};
    EXPECT_EQ(s.peers, expected);
}

// The key file must be the daemon's own, closed to everyone else, and hold at least 32 bytes; the
// refusal names the file and never shows what it holds.
TEST(PeerKeyFile, OnlyAPrivateFileWithAWholeKeyIsTaken)
{
    kv::testing::TempFolder root;
    // 64 hex digits make a 32-byte key.
    const std::string key32(64, 'a');
    struct Case { std::string content; mode_t mode; const char* refusal; };
    // Modes 0600 and 0400 pass; a group read, other read or group write bit is refused. 62 digits
    // make 31 bytes, below the minimum; 63 is an odd count; "zz" are not hex digits. The 128-digit
    // case (64 bytes) shows that spaces and CRLF around the line are trimmed.
    const std::vector<Case> cases{
        {key32 + "\n", 0600, nullptr},
        {"  " + std::string(128, 'F') + "  \r\n", 0400, nullptr},
        {key32, 0640, "el grupo u otros pueden leerlo"},
        {key32, 0604, "el grupo u otros pueden leerlo"},
        {key32, 0620, "el grupo u otros pueden leerlo"},
        {std::string(62, 'a'), 0600, "la clave ha de tener de 32 a 512 bytes"},
        {std::string(63, 'a'), 0600, "se espera una línea de dígitos hexadecimales"},
        {std::string(62, 'a') + "zz", 0600, "se espera una línea de dígitos hexadecimales"},
        {"", 0600, "la clave ha de tener"},
    };
    const std::filesystem::path file = root / "peer.key";
    for (const Case& c : cases) {
        writeFile(file, c.content);
        ::chmod(file.c_str(), c.mode);
        try {
            const PeerKey key = PeerKey::fromFile(file);
            EXPECT_EQ(c.refusal, nullptr) << "taken: mode " << std::oct << c.mode;
            // Only the 128-digit case starts with two spaces, so it expects 64 bytes; the others
            // expect 32.
            EXPECT_EQ(key.bytes().size(), c.content.find_first_not_of(" ") == 2 ? 64u : 32u);
        } catch (const EHostSettings& e) {
            const std::string message = e.what();
            ASSERT_NE(c.refusal, nullptr) << message;
            // A refusal must name the file path and the reason, and must not echo the key's text,
            // here the run of 'a' digits.
            EXPECT_NE(message.find(file.string()), std::string::npos) << message;
            EXPECT_NE(message.find(c.refusal), std::string::npos) << message;
            EXPECT_EQ(message.find("aaaaaaaa"), std::string::npos) << "the key is shown: " << message;
        }
    }
    // A missing file fails with the same EHostSettings as a bad one.
    EXPECT_THROW(PeerKey::fromFile(root / "missing.key"), EHostSettings);
}

} // namespace
} // namespace kv::host::testing
