// The settings the daemon starts with: defaults, the ini's values, the command line's overrides.

#include "server/host/HostSettings.h"
#include "server/host/tests/HostTestSupport.h"

#include <gtest/gtest.h>

namespace kv::host::testing {
namespace {

HostSettings load(const kv::testing::TempFolder& root, const std::string& text, std::vector<const char*> extra = {})
{
    writeFile(root / "h.ini", text);
    const std::string config = (root / "h.ini").string();
    std::vector<const char*> argv{"vostreld", "--config", config.c_str()};
    argv.insert(argv.end(), extra.begin(), extra.end());
    return LoadHostSettings(ParseCommandLine(static_cast<int>(argv.size()), argv.data()), "/opt/kovex/bin");
}

TEST(HostSettings, DefaultsAndRelativePathsFromTheIniFolder)
{
    kv::testing::TempFolder root;
    const HostSettings s = load(root, "[Listen]\nUnixSocket=run/v.sock\n[Security]\nTrustedGroups= root , \n");
    EXPECT_EQ(s.address, "127.0.0.1");
    EXPECT_EQ(s.port, 211);
    EXPECT_EQ(s.unixSocket, root / "run/v.sock");
    EXPECT_EQ(s.pidFile, root / "vostreld.pid");
    EXPECT_EQ(s.library, std::filesystem::path("/opt/kovex/bin/libvostrel.so"));
    EXPECT_EQ(s.maxBlockBytes, std::size_t(16) << 20);
    EXPECT_EQ(s.trustedGroups, std::vector<std::string>{"root"});
}

TEST(HostSettings, CommandLineOverridesTheIni)
{
    kv::testing::TempFolder root;
    const HostSettings s = load(root, "[Listen]\nPort=3000\nUnixSocket=/tmp/a.sock\n",
                                {"--port", "0", "--socket", "/tmp/b.sock", "--pid-file", "/tmp/v.pid"});
    EXPECT_EQ(s.port, 0);
    EXPECT_EQ(s.unixSocket, std::filesystem::path("/tmp/b.sock"));
    EXPECT_EQ(s.pidFile, std::filesystem::path("/tmp/v.pid"));
}

TEST(HostSettings, BadValuesAndOptionsAreRefused)
{
    kv::testing::TempFolder root;
    struct Case { std::string ini; std::vector<const char*> extra; std::string message; };
    const std::vector<Case> cases{
        {"[Listen]\nPort=65536\n", {}, "Valor no válido en [Listen] Port: \"65536\" (se espera un número de 0 a 65535)"},
        {"", {"--port", "-1"}, "Valor no válido en [Listen] Port: \"-1\" (se espera un número de 0 a 65535)"},
        {"[Limits]\nMaxObjects=10x\n", {}, "Valor no válido en [Limits] MaxObjects: \"10x\" (se espera un número de 1 a 1000000)"},
        {"[Listen]\nUnixSocket=/" + std::string(120, 'a') + "\n", {}, "Valor no válido en [Listen] UnixSocket"},
        {"", {"--verbose", "1"}, "Opción desconocida: --verbose"},
        {"", {"--port"}, "Falta el valor de la opción --port"},
    };
    for (const Case& c : cases) {
        try {
            load(root, c.ini, c.extra);
            ADD_FAILURE() << "accepted: " << c.message;
        } catch (const EHostSettings& e) {
            EXPECT_EQ(std::string(e.what()).substr(0, c.message.size()), c.message);
        }
    }
}

} // namespace
} // namespace kv::host::testing
