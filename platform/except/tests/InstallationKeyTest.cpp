// Which installation "NOHAYLLAVE" means, and where an installation's catalogue lives.

#include "platform/except/InstallationKey.h"
#include "platform/except/tests/DriverTestSupport.h"
#include "runtime/core/Exceptions.h"

namespace kv::excepttest {
namespace {

class InstallationKeys : public DriverTest {};

// A key other than kNoKey comes back unchanged, without consulting the system-information source.
TEST_F(InstallationKeys, AGivenKeyIsKept)
{
    EXPECT_EQ(ResolveInstallationKey("OTRA"), "OTRA");
    EXPECT_TRUE(sysinfo.asked().empty());
}

// Type 2 servers are checked, and the last one whose folder matches wins. C matches although its
// folder lacks the final "/", so that slash does not matter. The type 0 server Z is not used.
TEST_F(InstallationKeys, NoKeyMeansTheLastServerWhoseFolderHoldsThisModule)
{
    const std::string here = RunningModuleFolder();
    sysinfo.set("servers 2", "A00000/001\r\nB00000/001\r\nC00000/001\r\n");
    sysinfo.set("server A00000/001 0", serverRecord("A00000/001", here));
    sysinfo.set("server B00000/001 0", serverRecord("B00000/001", "/otra/carpeta"));
    sysinfo.set("server C00000/001 0", serverRecord("C00000/001", here.substr(0, here.size() - 1)));   // no "/"
    sysinfo.set("servers 0", "Z00000/001\r\n");
    EXPECT_EQ(ResolveInstallationKey(kNoKey), "C00000/001");
}

// With no matching type 2 folder, the first type 0 server is used. Its ServerSystemDir is then the
// catalogue folder, with "/" appended.
TEST_F(InstallationKeys, NoKeyWithoutAMatchingFolderIsTheFirstServerOfType0)
{
    sysinfo.set("servers 2", "B00000/001\r\n");
    sysinfo.set("server B00000/001 0", serverRecord("B00000/001", "/otra/carpeta"));
    sysinfo.set("servers 0", std::string(kKey) + "\r\nY00000/001\r\n");
    EXPECT_EQ(ResolveInstallationKey(kNoKey), kKey);
    EXPECT_EQ(MessageFileFolder(kNoKey), machine().systemDir.string() + "/");
}

// With no servers listed, the key resolves to "" and the catalogue folder falls back to "./".
TEST_F(InstallationKeys, WithNoServersTheCatalogueIsLookedForInTheWorkingFolder)
{
    EXPECT_EQ(ResolveInstallationKey(kNoKey), "");
    EXPECT_EQ(MessageFileFolder(kNoKey), "./");
}

// A SysInfoException line makes the service fail. Resolving the key passes that error on, while
// MessageFileFolder falls back to "./".
TEST_F(InstallationKeys, AServiceErrorReachesWhoResolvesNoKeyButNotFolderLookups)
{
    sysinfo.set("servers 2", "SysInfoException=servicio detenido\r\n");
    EXPECT_THROW(ResolveInstallationKey(kNoKey), Exception);
    EXPECT_EQ(MessageFileFolder(kNoKey), "./");
}

// There is no server record for CLIE00/001, so the server lookup gives "./" and MessageFileFolder
// uses the client record's SystemDir. "CORTA" is five characters long, unlike the ten-character
// keys, and gets "./".
TEST_F(InstallationKeys, TheClientFolderServesWhenTheServerHasNone)
{
    sysinfo.set("client CLIE00/001 0", "HLNumber=<S>CLIE00/001\r\nSystemDir=<S>/opt/cliente\r\n");
    EXPECT_EQ(GetKeySystemDir("CLIE00/001", false), "./");
    EXPECT_EQ(MessageFileFolder("CLIE00/001"), "/opt/cliente/");
    EXPECT_EQ(GetKeySystemDir("CORTA", true), "./") << "keys of another length have no folder";
}

} // namespace
} // namespace kv::excepttest
