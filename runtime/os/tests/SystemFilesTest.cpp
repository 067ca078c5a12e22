/*
 * Checks the parsers in kv::os::detail by feeding them fixed text laid out like meminfo, cpuinfo,
 * os-release, user-dirs and a process's stat and status files. It then checks the live memory,
 * version and processor facts against uname.
 */
#include "runtime/os/Os.h"
#include "runtime/os/SystemFiles.h"

#include <gtest/gtest.h>

#include <sys/utsname.h>

namespace detail = kv::os::detail;

TEST(SystemFiles, MemoryIsReadInKilobytesAndGivenInBytes)
{
    const char* modern = "MemTotal:       16318852 kB\nMemFree:          502820 kB\n"
                         "MemAvailable:   11239804 kB\nBuffers:          120000 kB\n";
    auto info = detail::parseMemInfo(modern);
    // The kB figures are scaled by 1024, so 16318852 kB becomes 16710504448 bytes.
    EXPECT_EQ(info.totalBytes, 16318852ull * 1024);
    EXPECT_EQ(info.availableBytes, 11239804ull * 1024);

    // Older kernels have no MemAvailable: free memory plus what the caches would give back.
    const char* old = "MemTotal: 2048 kB\nMemFree: 100 kB\nBuffers: 20 kB\nCached: 300 kB\n";
    info = detail::parseMemInfo(old);
    EXPECT_EQ(info.totalBytes, 2048ull * 1024);
    // With no MemAvailable line, 100 free + 20 buffers + 300 cached gives 420 kB.
    EXPECT_EQ(info.availableBytes, 420ull * 1024);

    // Text with no recognisable fields gives a total of zero rather than failing.
    EXPECT_EQ(detail::parseMemInfo("garbage").totalBytes, 0u);
}

TEST(SystemFiles, ProcessorNameAndIdentifierComeFromTheFirstProcessor)
{
    const char* x86 = "processor\t: 0\nvendor_id\t: GenuineIntel\ncpu family\t: 6\nmodel\t\t: 158\n"
                      "model name\t: Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz\nstepping\t: 10\n\n"
                      "processor\t: 1\nmodel name\t: Other\n";
    auto info = detail::parseCpuInfo(x86, "x86_64");
    EXPECT_EQ(info.name, "Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz");
    // Only the first processor block is read, so the later "Other" name is ignored. The identifier
    // joins the machine name with the cpu family, model and stepping.
    EXPECT_EQ(info.identifier, "x86_64 Family 6 Model 158 Stepping 10");

    const char* arm = "processor\t: 0\nBogoMIPS\t: 50.00\nCPU architecture: 8\nCPU variant\t: 0x3\n"
                      "CPU part\t: 0xd0c\nCPU revision\t: 1\n";
    info = detail::parseCpuInfo(arm, "aarch64");
    EXPECT_EQ(info.name, "");
    // Here Family, Model and Stepping come from the CPU architecture, CPU part and CPU revision
    // lines. With no model name line, the name is empty.
    EXPECT_EQ(info.identifier, "aarch64 Family 8 Model 0xd0c Stepping 1");

    // With no fields at all, the identifier is the machine name alone.
    EXPECT_EQ(detail::parseCpuInfo("", "riscv64").identifier, "riscv64");
}

TEST(SystemFiles, OsReleaseValuesAreUnquoted)
{
    const char* text = "# comment\nNAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"
                       "ID=debian\nVARIANT='Server edition'\nQUOTED=\"say \\\"hi\\\" \\$HOME\"\n";
    struct Case { const char* key; std::optional<std::string> value; };
    // Double or single quotes are removed, and backslash escapes inside double quotes are undone.
    // A missing key, or one that contains '=', gives std::nullopt.
    for (const auto& c : std::vector<Case>{{"PRETTY_NAME", "Debian GNU/Linux 12 (bookworm)"},
                                           {"ID", "debian"},
                                           {"VARIANT", "Server edition"},
                                           {"QUOTED", "say \"hi\" $HOME"},
                                           {"VERSION", std::nullopt},
                                           {"NAME=\"Debian", std::nullopt}})
        EXPECT_EQ(detail::osReleaseValue(text, c.key), c.value) << c.key;
}

TEST(SystemFiles, UserDirsAreRelativeToHomeOrAbsolute)
{
    const char* text = "XDG_DESKTOP_DIR=\"$HOME/Escritorio\"\nXDG_DOCUMENTS_DIR=\"/data/docs\"\n"
                       "XDG_MUSIC_DIR=\"relative/ignored\"\nXDG_PUBLICSHARE_DIR=\"$HOME\"\n";
    const std::filesystem::path home = "/home/juan";
    EXPECT_EQ(detail::userDirsValue(text, "XDG_DESKTOP_DIR", home), home / "Escritorio");
    EXPECT_EQ(detail::userDirsValue(text, "XDG_DOCUMENTS_DIR", home), std::filesystem::path("/data/docs"));
    // A value that neither starts with $HOME nor is absolute is ignored, as is an absent key. A
    // bare $HOME is the home folder itself.
    EXPECT_EQ(detail::userDirsValue(text, "XDG_MUSIC_DIR", home), std::nullopt);
    EXPECT_EQ(detail::userDirsValue(text, "XDG_PUBLICSHARE_DIR", home), home);
    EXPECT_EQ(detail::userDirsValue(text, "XDG_VIDEOS_DIR", home), std::nullopt);
}

// A command name may hold spaces and parentheses; the fields after the last ")" are what count.
TEST(SystemFiles, StatAndStatusGiveSessionAndEffectiveUid)
{
    EXPECT_EQ(detail::statSessionId("1234 (bash) S 1000 1234 1234 34816 1234 4194560"), 1234);
    // Fields are counted after the last ')': state, parent, process group, then session. That
    // gives 55 here, even though the command name contains a ')'.
    EXPECT_EQ(detail::statSessionId("77 (a) b (c)) R 1 77 55 0 -1"), 55);
    // Too few fields after the name give std::nullopt.
    EXPECT_EQ(detail::statSessionId("77 (truncated) R 1"), std::nullopt);
    EXPECT_EQ(detail::statSessionId(""), std::nullopt);

    // The Uid line lists the real, effective, saved and filesystem ids, and the second one, 0, is
    // taken.
    EXPECT_EQ(detail::statusEffectiveUid("Name:\tsu\nUid:\t1000\t0\t0\t0\nGid:\t0\t0\t0\t0\n"), 0u);
    EXPECT_EQ(detail::statusEffectiveUid("Name:\tx\n"), std::nullopt);
}

TEST(SystemFiles, LiveFactsAreFilledIn)
{
    auto mem = kv::os::memory();
    EXPECT_GT(mem.totalBytes, 0u);
    EXPECT_LE(mem.availableBytes, mem.totalBytes);

    utsname names{};
    ASSERT_EQ(uname(&names), 0);
    auto version = kv::os::systemVersion();
    EXPECT_FALSE(version.productName.empty());
    // The version must equal the kernel release from uname, and the processor identifier must
    // begin with uname's machine name.
    EXPECT_EQ(version.version, names.release);
    EXPECT_EQ(version.servicePack, "");
    EXPECT_TRUE(kv::os::processor().identifier.starts_with(names.machine));
}
