/*
 * Checks where kv::os::knownFolder places each folder, in two modes. With KOVEX_ROOT set, every
 * folder is a fixed path under that root, and the user's folders sit under home/<login>. Without
 * it, the answers come from HOME, TMPDIR, the XDG variables and the user-dirs file in the config
 * folder. ScopedEnv sets or clears each variable, so the host's own values do not leak into the
 * cases.
 */
#include "runtime/os/Os.h"
#include "runtime/os/tests/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

using kv::os::KnownFolder;
using kv::os::testing::ScopedEnv;
using kv::os::testing::TempFolder;
namespace fs = std::filesystem;

TEST(KnownFolders, UnderKovexRootEveryFolderHasItsPlaceAndNothingIsCreated)
{
    TempFolder temp;
    ScopedEnv root("KOVEX_ROOT", temp.path().string());
    const fs::path user = temp.path() / "home" / kv::os::loginName();
    struct Case { KnownFolder folder; fs::path path; };
    for (const auto& c : std::vector<Case>{{KnownFolder::CommonAppData, temp.path() / "ProgramData"},
                                           {KnownFolder::AppData, user / "AppData" / "Roaming"},
                                           {KnownFolder::LocalAppData, user / "AppData" / "Local"},
                                           {KnownFolder::Personal, user / "Documents"},
                                           {KnownFolder::Desktop, user / "Desktop"},
                                           {KnownFolder::Temp, temp.path() / "tmp"},
                                           {KnownFolder::Startup, user / ".config" / "autostart"}})
        EXPECT_EQ(kv::os::knownFolder(c.folder), c.path) << c.path;
    // Asking for the paths must not create them, so the root folder is still empty afterwards.
    EXPECT_TRUE(fs::is_empty(temp.path()));
}

TEST(KnownFolders, WithoutKovexRootTheXdgFoldersAreUsed)
{
    TempFolder temp;
    const fs::path home = temp.path() / "juan";
    fs::create_directories(home / ".config");
    ScopedEnv root("KOVEX_ROOT", std::nullopt);
    ScopedEnv homeVar("HOME", home.string());
    // XDG_CONFIG_HOME is cleared so that the user-dirs file and autostart are looked for under
    // home/.config, where the test writes them.
    ScopedEnv config("XDG_CONFIG_HOME", std::nullopt);
    ScopedEnv tmp("TMPDIR", "/var/tmp");
    {
        // Defaults: no user-dirs file, no Documents folder yet.
        ScopedEnv data("XDG_DATA_HOME", std::nullopt);
        // CommonAppData stays at /var/lib whatever HOME and the XDG variables hold.
        EXPECT_EQ(kv::os::knownFolder(KnownFolder::CommonAppData), fs::path("/var/lib"));
        EXPECT_EQ(kv::os::knownFolder(KnownFolder::AppData), home / ".local" / "share");
        EXPECT_EQ(kv::os::knownFolder(KnownFolder::LocalAppData), home / ".local" / "share");
        // Personal falls back to home itself while home/Documents is missing, and moves to that
        // folder once it is created four lines below.
        EXPECT_EQ(kv::os::knownFolder(KnownFolder::Personal), home);
        EXPECT_EQ(kv::os::knownFolder(KnownFolder::Desktop), home / "Desktop");
        EXPECT_EQ(kv::os::knownFolder(KnownFolder::Temp), fs::path("/var/tmp"));
        EXPECT_EQ(kv::os::knownFolder(KnownFolder::Startup), home / ".config" / "autostart");
        fs::create_directory(home / "Documents");
        EXPECT_EQ(kv::os::knownFolder(KnownFolder::Personal), home / "Documents");
    }
    {
        std::ofstream(home / ".config" / "user-dirs.dirs")
            << "XDG_DESKTOP_DIR=\"$HOME/Escritorio\"\nXDG_DOCUMENTS_DIR=\"$HOME/Documentos\"\n";
        ScopedEnv data("XDG_DATA_HOME", "/srv/datos");
        EXPECT_EQ(kv::os::knownFolder(KnownFolder::AppData), fs::path("/srv/datos"));
        EXPECT_EQ(kv::os::knownFolder(KnownFolder::Personal), home / "Documentos");
        EXPECT_EQ(kv::os::knownFolder(KnownFolder::Desktop), home / "Escritorio");
        ScopedEnv settings("XDG_CONFIG_HOME", "/srv/ajustes");
        // Startup follows XDG_CONFIG_HOME once it is set, with autostart appended.
        EXPECT_EQ(kv::os::knownFolder(KnownFolder::Startup), fs::path("/srv/ajustes/autostart"));
    }
    {
        // A relative XDG value does not count.
        ScopedEnv data("XDG_DATA_HOME", "relative");
        // A relative XDG_DATA_HOME is ignored, and the default under home is used instead.
        EXPECT_EQ(kv::os::knownFolder(KnownFolder::AppData), home / ".local" / "share");
    }
}
