// The demo preparation run under a umask of 0, as a careless service manager may start it: every
// folder and file it makes is still closed to other accounts' writes, and those holding the
// service's records, the keys and the dictionary are closed to their reads too.

#include "runtime/os/tests/TestSupport.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace kv::demo {
namespace {

namespace fs = std::filesystem;
using os::testing::ModeOf;

// The program's exit status; -1 when it could not start or did not end by itself.
int run(const std::vector<std::string>& items)
{
    std::vector<char*> argv;
    for (const auto& item : items) argv.push_back(const_cast<char*>(item.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(DemoPreparation, UnderAUmaskOfZeroNothingIsOpenToOtherAccounts)
{
    os::testing::TempFolder temp;
    const fs::path root = temp.path() / "raiz";
    os::testing::ScopedEnv kovexRoot("KOVEX_ROOT", root.string());
    // The program's known leaks at exit, as its other test runs it (sanitizer builds only).
    os::testing::ScopedEnv leaks("LSAN_OPTIONS", "suppressions=" + std::string(KV_DEMO_SOURCES) + "/tests/lsan.supp");
    const fs::path common = root / "ProgramData" / "Kovex";
    {
        os::testing::ScopedUmask open(0);
        ASSERT_EQ(run({"bash", std::string(KV_DEMO_SOURCES) + "/sysinfo/install.sh"}), 0);
        ASSERT_EQ(run({"bash", std::string(KV_SCRIPTS) + "/ini-set", (common / "Services.Ini").string(), "SysInfoService",
                       "Port", "9097"}),
                  0);
        ASSERT_EQ(run({KV_KOVEX_DEMO}), 0);
    }

    struct Case { fs::path path; mode_t mode; };
    const std::vector<Case> cases = {
        {root, 0755},
        {root / "ProgramData", 0755},
        {common, 0755},
        {common / "Run", 0755},
        {common / "SysInfo", 0700},
        {common / "Keys", 0700},
        {common / "Keys" / "Dictionary.pem", 0600},
        {common / "Keys" / "SysInfoChannel.key", 0600},
        {root / "Dictionary", 0700},
        {common / "Services.Ini", 0644},
        {common / "Log.Ini", 0644},
        {common / "Logs", 0755},
        {common / "Usuarios", 0755},
        {common / "Logs" / "kovex-demo.log", 0640},
    };
    for (const Case& c : cases) EXPECT_EQ(ModeOf(c.path), c.mode) << c.path;

    // Whatever else was made (each user's folder, the records): nothing any other account may write.
    std::vector<std::string> open;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (!entry.is_symlink() && (ModeOf(entry.path()) & 022) != 0) open.push_back(entry.path().string());
    EXPECT_TRUE(open.empty()) << open.front();
}

} // namespace
} // namespace kv::demo
