#include "runtime/os/PidFile.h"

#include "runtime/core/Exceptions.h"
#include "runtime/os/tests/TestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <iterator>

namespace kv::os {
namespace {

namespace fs = std::filesystem;

// The pid file is this process's id on a line of its own, a plain file, gone when the daemon stops.
TEST(PidFile, HoldsTheProcessIdWhileServing)
{
    testing::TempFolder folder;
    const fs::path file = folder.path() / "daemon.pid";
    {
        PidFile pid(file);
        EXPECT_EQ(testing::ReadText(file), std::to_string(::getpid()) + "\n");
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file)));
    }
    EXPECT_FALSE(fs::exists(fs::symlink_status(file)));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 0)
        << "no temporary file is left";
}

// Whoever may write the pid file's folder can plant "<file>.tmp" as a link to a file of the
// daemon's account: the daemon neither writes through it nor lets it become the pid file.
TEST(PidFile, PlantedTemporaryLinkLeavesItsTargetUntouched)
{
    testing::TempFolder folder;
    const fs::path file = folder.path() / "daemon.pid";
    const fs::path victim = folder.path() / "importante.conf";
    std::ofstream(victim) << "Clave=secreta\n";
    fs::create_symlink(victim, file.string() + ".tmp");

    PidFile pid(file);
    EXPECT_EQ(testing::ReadText(victim), "Clave=secreta\n");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file)));
    EXPECT_EQ(testing::ReadText(file), std::to_string(::getpid()) + "\n");
}

TEST(PidFile, FolderThatCannotBeWrittenIsAnError)
{
    testing::TempFolder folder;
    EXPECT_THROW(PidFile(folder.path() / "falta" / "daemon.pid"), EOSError);
}

} // namespace
} // namespace kv::os
