/*
 * Tests TKvSystemInfo against a controlled environment and the running system. It covers the
 * machine id built from a fixed computer-name seam and two session variables, the separator
 * helper, environment reads and folder checks. It also compares the version, memory and processor
 * facts with uname.
 */
#include "platform/app/TKvSystemInfo.h"
#include "platform/app/tests/AppFixture.h"

#include <fstream>
#include <sys/utsname.h>

using kv::TKvSystemInfo;
using kv::os::testing::ScopedEnv;
using kv::os::testing::TempFolder;

// The console gives the bare computer name; a remote session adds its name in braces.
TEST(SystemInfo, MachineIdCarriesTheRemoteSessionName)
{
    kv::apptest::FixedComputerName name;
    kv::ScopedSeam<kv::ComputerNameSource> seam(name);
    struct Case { std::optional<std::string> session, station; std::string id; };
    // Traced: "Console" in any case, or an unset SESSIONNAME with "console", gives the bare name.
    // "RDP-Tcp#3" gives "PC-01{RDP-Tcp#3}". An empty SESSIONNAME falls through to WINSTATIONNAME,
    // while a set "CONSOLE" hides it.
    for (const auto& c : std::vector<Case>{{std::nullopt, std::nullopt, "PC-01"},
                                           {"Console", std::nullopt, "PC-01"},
                                           {"CONSOLE", "RDP-Tcp#1", "PC-01"},
                                           {"RDP-Tcp#3", std::nullopt, "PC-01{RDP-Tcp#3}"},
                                           {"", "ICA-cgp#2", "PC-01{ICA-cgp#2}"},
                                           {std::nullopt, "console", "PC-01"}}) {
        ScopedEnv session("SESSIONNAME", c.session);
        ScopedEnv station("WINSTATIONNAME", c.station);
        EXPECT_EQ(TKvSystemInfo::GetMachineId(), c.id) << c.session.value_or("-") << " " << c.station.value_or("-");
    }
    EXPECT_EQ(TKvSystemInfo::GetComputerName(), "PC-01");
}

TEST(SystemInfo, IncludeBackslashAddsTheSeparatorOnce)
{
    struct Case { std::string in, out; };
    for (const auto& c : std::vector<Case>{{"/srv/datos", "/srv/datos/"}, {"/srv/datos/", "/srv/datos/"}, {"", "/"}})
        EXPECT_EQ(TKvSystemInfo::IncludeBackslash(c.in), c.out) << c.in;
}

TEST(SystemInfo, EnvironmentValuesAreWholeAndUnsetIsEmpty)
{
    // A thousand-character value checks that the value comes back at its full length.
    const std::string longValue(1000, 'v');
    ScopedEnv set("KV_LONG", longValue);
    ScopedEnv unset("KV_UNSET", std::nullopt);
    EXPECT_EQ(TKvSystemInfo::GetEnvVariable("KV_LONG"), longValue);
    EXPECT_EQ(TKvSystemInfo::GetEnvVariable("KV_UNSET"), "");
}

TEST(SystemInfo, DirectoryExistsOnlyForFolders)
{
    TempFolder temp;
    std::ofstream(temp.path() / "file") << "x";
    EXPECT_TRUE(TKvSystemInfo::DirectoryExists(temp.path().string()));
    EXPECT_FALSE(TKvSystemInfo::DirectoryExists((temp.path() / "file").string()));
    EXPECT_FALSE(TKvSystemInfo::DirectoryExists((temp.path() / "missing").string()));
    EXPECT_FALSE(TKvSystemInfo::DirectoryExists(""));
}

TEST(SystemInfo, WorkstationFactsComeFromTheRunningSystem)
{
    utsname names{};
    ASSERT_EQ(uname(&names), 0);
    auto version = TKvSystemInfo::GetWindowsVersion();
    EXPECT_FALSE(version.ProductName.empty());
    // Here the version text is the kernel release reported by uname, and the processor identifier
    // begins with uname's machine name.
    EXPECT_EQ(version.Version, names.release);

    auto memory = TKvSystemInfo::GetMemoryMB();
    EXPECT_GT(memory.Total, 0u);
    EXPECT_LE(memory.Available, memory.Total);

    EXPECT_TRUE(TKvSystemInfo::GetProcessorInfo().Identifier.starts_with(names.machine));
}
