// The scripts that install the stand-in programs give folders and programs their own modes under
// any umask: nothing they make or fill can be written by another account.

#include "runtime/os/tests/TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace kv::module::testing {
namespace {

namespace fs = std::filesystem;

// Runs the script with `folder` and the sample program under umask 0; its exit status, -1 when it
// did not end normally. Output goes to /dev/null.
int RunUnderUmaskZero(const char* script, const fs::path& folder)
{
    const std::string target = folder.string();
    std::vector<char*> argv{const_cast<char*>("/bin/sh"), const_cast<char*>(script), const_cast<char*>(target.c_str()),
                            const_cast<char*>(KV_MODULE), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const mode_t before = ::umask(0);   // the child takes it at spawn
    pid_t pid = 0;
    const int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    ::umask(before);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(InstallScripts, GiveFoldersAndProgramsTheirModesUnderUmaskZero)
{
    kv::os::testing::TempFolder root;
    // A folder a run under umask 0 left open for every account.
    const fs::path open = root.path() / "abierta";
    fs::create_directory(open);
    ::chmod(open.c_str(), 0777);
    struct Case { const char* script; fs::path folder; };
    const std::vector<Case> cases{
        {KV_INSTALL_SIBLING_PROGRAMS, root.path() / "uno" / "Sistema"},
        {KV_INSTALL_MODULE_PROGRAMS, root.path() / "dos" / "Sistema" / "BIN"},
        {KV_INSTALL_MODULE_PROGRAMS, open},
    };
    for (const Case& c : cases) ASSERT_EQ(RunUnderUmaskZero(c.script, c.folder), 0) << c.script << " " << c.folder;
    std::size_t programs = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root.path())) {
        EXPECT_EQ(kv::os::testing::ModeOf(entry.path()), 0755u) << entry.path();
        programs += entry.is_regular_file();
    }
    EXPECT_GT(programs, 10u);
}

} // namespace
} // namespace kv::module::testing
