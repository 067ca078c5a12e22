#include "runtime/os/InstallFolders.h"

#include "runtime/os/tests/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

namespace kv::os {
namespace {

namespace fs = std::filesystem;
using testing::ModeOf;

// Under a umask of 0 each folder made, the parents too, has the mode asked for and no more; a
// folder already there keeps its own; a file in the way is no folder.
TEST(InstallFolders, EachFolderMadeHasTheModeAskedForWhateverTheUmask)
{
    testing::TempFolder temp;
    testing::ScopedUmask open(0);
    ASSERT_TRUE(MakeFolders(temp.path() / "ProgramData" / "Kovex" / "Logs"));
    for (const char* made : {"ProgramData", "ProgramData/Kovex", "ProgramData/Kovex/Logs"})
        EXPECT_EQ(ModeOf(temp.path() / made), 0755u) << made;

    ASSERT_TRUE(MakeFolders(temp.path() / "ProgramData" / "Kovex" / "Keys", 0700));
    EXPECT_EQ(ModeOf(temp.path() / "ProgramData" / "Kovex" / "Keys"), 0700u);

    fs::permissions(temp.path() / "ProgramData", fs::perms(0711));
    EXPECT_TRUE(MakeFolders(temp.path() / "ProgramData"));
    EXPECT_EQ(ModeOf(temp.path() / "ProgramData"), 0711u) << "an existing folder keeps its mode";

    std::ofstream(temp.path() / "archivo") << "x";
    EXPECT_FALSE(MakeFolders(temp.path() / "archivo" / "dentro"));
    EXPECT_FALSE(MakeFolders(""));
}

} // namespace
} // namespace kv::os
