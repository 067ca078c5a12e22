// The temporary and documents folders.

#include "platform/files/FileUtils.h"
#include "runtime/os/Os.h"
#include "runtime/os/tests/TestSupport.h"
#include "runtime/registry/Registry.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

class Folders : public ::testing::Test {
protected:
    os::testing::TempFolder temp_;
    // Members initialize in declaration order, so temp_ exists before root_ reads its path to set
    // KOVEX_ROOT for the fixture's lifetime.
    os::testing::ScopedEnv root_{"KOVEX_ROOT", temp_.path().string()};
    static constexpr const char* ShellFolders = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
};

TEST_F(Folders, TempDirIsTheSystemTemporaryFolderWithItsSeparator)
{
    // Expects the tmp folder under that root, with a trailing "/" added to its string.
    EXPECT_EQ(GetTempDir(), (temp_.path() / "tmp").string() + "/");
}

TEST_F(Folders, PersonalFolderIsTheUserValueOrTheSystemDocumentsFolder)
{
    const std::string system = os::knownFolder(os::KnownFolder::Personal).string();
    EXPECT_EQ(GetPersonalFolder(), system) << "no key";

    // Create mode makes the key if it is absent; the assertion stops the test if that fails.
    auto key = RegistryKey::open(Hive::CurrentUser, ShellFolders, RegistryKey::Mode::Create);
    ASSERT_TRUE(key);
    key->writeString("Desktop", "/home/ana/Escritorio");
    // A value under another name still falls back to the system documents folder.
    EXPECT_EQ(GetPersonalFolder(), system) << "no value";

    key->writeString("Personal", "/home/ana/Mis documentos");
    EXPECT_EQ(GetPersonalFolder(), "/home/ana/Mis documentos");

    key->writeString("Personal", "");
    EXPECT_EQ(GetPersonalFolder(), "") << "an empty value is a value";
}

} // namespace
} // namespace kv
