// The shell folders come from the user hive, once; a missing key leaves every text empty.

#include "dashboard/fetch/TWindowsInfo.h"
#include "outside/dashboard/tests/TableroProcess.h"
#include "runtime/registry/Registry.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace kv::dashboard {
namespace {

// KOVEX_ROOT moved to a fresh folder for the scope, so the user hive is the test's own.
class ScopedRoot {
public:
    ScopedRoot()
    {
        if (const char* old = std::getenv("KOVEX_ROOT")) previous_ = old;
        ::setenv("KOVEX_ROOT", folder_.path().c_str(), 1);
    }
    ~ScopedRoot()
    {
        if (previous_.empty()) ::unsetenv("KOVEX_ROOT");
        else ::setenv("KOVEX_ROOT", previous_.c_str(), 1);
    }

private:
    tablero::testing::TempFolder folder_;
    std::string previous_;
};

TEST(WindowsInfo, ReadsTheElevenShellFolders)
{
    ScopedRoot root;
    auto key = RegistryKey::open(Hive::CurrentUser, "\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                                 RegistryKey::Mode::Create);
    ASSERT_TRUE(key);
    key->writeString("Desktop", "/home/ana/Escritorio");
    key->writeString("Start Menu", "/home/ana/.local/share/applications");
    key->writeString("SendTo", "/home/ana/Enviar a");
    const TWindowsInfo info;
    EXPECT_EQ(info.Desktop, "/home/ana/Escritorio");
    EXPECT_EQ(info.StartMenu, "/home/ana/.local/share/applications");
    EXPECT_EQ(info.SendTo, "/home/ana/Enviar a");
    EXPECT_EQ(info.Templates, "");
}

TEST(WindowsInfo, MissingKeyLeavesEveryFolderEmpty)
{
    ScopedRoot root;
    const TWindowsInfo info;
    for (const std::string* text : {&info.Desktop, &info.Favorites, &info.Fonts, &info.NetHood, &info.Personal,
                                    &info.Programs, &info.Recent, &info.SendTo, &info.StartMenu, &info.Startup,
                                    &info.Templates})
        EXPECT_EQ(*text, "");
}

} // namespace
} // namespace kv::dashboard
