// The demo installation's files, installed by their own script and served by kvsysinfod, give the
// records and the dictionary connection the demo relies on.

#include "outside/sysinfo/tests/ServiceProcess.h"
#include "platform/sysinfo/TKvSysInfoGateWay.h"
#include "platform/sysinfo/TSPStringConnection.h"
#include "platform/sysinfo/tests/SysInfoTestSupport.h"

#include <spawn.h>
#include <sys/wait.h>

// Handed to posix_spawnp so the install script runs with this test process's own environment.
extern char** environ;

namespace kv::sysinfo {
namespace {

class DemoInstallation : public testing::SysInfoFixture {
protected:
    DemoInstallation() : SysInfoFixture(false) {}
};

TEST_F(DemoInstallation, ServesTheDemoRecordsAndDictionary)
{
    const std::string script = std::string(KV_DEMO_SYSINFO) + "/install.sh";
    char* argv[] = {const_cast<char*>("bash"), const_cast<char*>(script.c_str()), nullptr};
    pid_t pid = 0;
    // The script must finish before the service starts; it must exit normally with status 0, or
    // the test stops here.
    ASSERT_EQ(posix_spawnp(&pid, "bash", nullptr, nullptr, argv, environ), 0);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // Port 0 lets the service take a free port, and Services.Ini is then written with that port so
    // the client code finds the service.
    testing::ServiceProcess service({"--port", "0"});
    writeServicesIni("[SysInfoService]\r\nPort=" + std::to_string(service.port()) + "\r\n");

    const auto client = TKvSysInfoGateWay::SysClientNewInstance("DEMO01/001");
    EXPECT_EQ(client->WorkingDir(), root().string() + "/Kovex/DEMO01-001/Trabajo/");
    EXPECT_EQ(client->CountryCustomization(), "CL");
    // Ten characters with a slash at index 6 fit the form DEMO01/001.
    EXPECT_EQ(client->HLNumber().size(), 10u);
    EXPECT_EQ(client->HLNumber()[6], '/');

    TSPDictionary dictionary("DEMO01/001");
    EXPECT_EQ(dictionary.Password(), "demo");
    std::string connection;
    dictionary.GetStrConnection(false, connection);
    // The data source is under the test root, which shows that the installed server record gives
    // its dictionary path relative to that root.
    EXPECT_EQ(connection, "Provider=SQLITE;Data Source=" + root().string() + "/Dictionary/DEMO01-001.sqlite;");
}

} // namespace
} // namespace kv::sysinfo
