#include "runtime/os/PrivateFolder.h"

#include "runtime/os/tests/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace kv::os {
namespace {

namespace fs = std::filesystem;

mode_t modeOf(const fs::path& path)
{
    struct stat facts {};
    return ::stat(path.c_str(), &facts) == 0 ? facts.st_mode & 07777 : 0;
}

// What a daemon finds where its socket folder should be, and what it may do with it: only a real
// folder of its own account is used (narrowed to 0700 when asked); a link is never followed, so
// what it leads to keeps its mode.
TEST(PrivateFolder, OnlyAFolderOfThisAccountIsUsedAndALinkIsNeverFollowed)
{
    testing::TempFolder root;
    const fs::path open = root.path() / "abierta";
    const fs::path file = root.path() / "archivo";
    fs::create_directory(open);
    fs::permissions(open, fs::perms(0755));
    std::ofstream(file) << "x";
    fs::create_symlink(open, root.path() / "enlace-carpeta");
    fs::create_symlink(file, root.path() / "enlace-archivo");

    struct Case { const char* name; bool narrow; FolderCheck check; };
    for (const Case& c : {Case{"falta", true, FolderCheck::Missing}, Case{"archivo", true, FolderCheck::NotAFolder},
                          Case{"enlace-carpeta", true, FolderCheck::NotAFolder},
                          Case{"enlace-archivo", true, FolderCheck::NotAFolder},
                          Case{"abierta", false, FolderCheck::OpenToOthers}}) {
        EXPECT_EQ(CheckPrivateFolder(root.path() / c.name, c.narrow), c.check) << c.name;
    }
    EXPECT_EQ(modeOf(open), 0755u) << "nothing reached through a link is narrowed";
    EXPECT_EQ(CheckPrivateFolder(open, true), FolderCheck::Private);
    EXPECT_EQ(modeOf(open), 0700u);
}

TEST(PrivateFolder, MadeWithItsParentsAndOwnerOnlyWhateverTheUmask)
{
    testing::TempFolder root;
    const fs::path folder = root.path() / "run" / "logon-1";
    const mode_t previous = ::umask(0);
    const FolderCheck made = MakePrivateFolder(folder);
    ::umask(previous);
    EXPECT_EQ(made, FolderCheck::Private);
    EXPECT_EQ(modeOf(folder), 0700u);
}

TEST(PrivateFolder, AnotherAccountsFolderIsRefusedAndLeftAlone)
{
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give a folder to another account";
    testing::TempFolder root;
    const fs::path folder = root.path() / "ajena";
    fs::create_directory(folder);
    fs::permissions(folder, fs::perms(0755));
    ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
    EXPECT_EQ(MakePrivateFolder(folder), FolderCheck::OtherAccount);
    EXPECT_EQ(modeOf(folder), 0755u);
}

} // namespace
} // namespace kv::os
