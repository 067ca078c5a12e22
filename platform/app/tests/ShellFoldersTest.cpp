/*
 * Tests how TKvApplication and shellfolders build data folders. A non-empty hive value wins and
 * has only its first %NAME% reference expanded; otherwise the system folders under the temporary
 * root serve. makeFolder appends sanitised levels to a root taken as it stands and creates them.
 * It gives "" when a level is refused or the folder cannot be made.
 */
#include "platform/app/ShellFolders.h"
#include "platform/app/TKvApplication.h"
#include "platform/app/tests/AppFixture.h"

#include "runtime/os/Os.h"
#include "runtime/text/Text.h"

#include <fstream>

using kv::TKvApplication;
using kv::apptest::AppFixture;
using kv::os::testing::ScopedEnv;
namespace fs = std::filesystem;

using ShellFolders = AppFixture;

// Without any hive value the system's own folders serve, so a fresh machine works.
TEST_F(ShellFolders, FreshMachineUsesTheSystemFolders)
{
    // On a fresh machine the common folder is ProgramData under the fixture root plus "Kovex/",
    // and each call creates the folder it returns.
    EXPECT_EQ(TKvApplication::GetCommonDataFolder(""), commonAppData() + "Kovex/");
    EXPECT_EQ(TKvApplication::GetCommonDataFolder("Logs"), commonAppData() + "Kovex/Logs/");
    EXPECT_TRUE(fs::is_directory(root() / "ProgramData" / "Kovex" / "Logs"));

    const fs::path home = root() / "home" / kv::os::loginName();
    EXPECT_EQ(TKvApplication::GetShellFolder("Datos", "AppData"), (home / "AppData/Roaming/Datos").string() + "/");
    EXPECT_EQ(TKvApplication::GetShellFolder("Datos", "local appdata"), (home / "AppData/Local/Datos").string() + "/");
    EXPECT_EQ(TKvApplication::GetShellFolder("", "Desktop"), (home / "Desktop").string() + "/");
    // GetShellFolder has no system folder for Favorites, so the answer is empty when no hive value
    // is set.
    EXPECT_EQ(TKvApplication::GetShellFolder("Datos", "Favorites"), "");
}

// The hive's value wins over the system folder; its first %NAME% reference is expanded.
TEST_F(ShellFolders, HiveValueWithItsFirstReferenceExpanded)
{
    ScopedEnv base("KV_BASE", root().string() + "/datos");
    writeMachineValue(shellFoldersKey, "Common AppData", "%KV_BASE%/comun");
    writeMachineValue(shellFoldersKey, "Favorites", "%KV_BASE%/favoritos");
    EXPECT_EQ(TKvApplication::GetCommonDataFolder("DEMO01"), root().string() + "/datos/comun/Kovex/DEMO01/");
    EXPECT_EQ(TKvApplication::GetShellFolder("x", "Favorites"), root().string() + "/datos/favoritos/x/");

    // An empty value names no folder: the system one serves.
    writeMachineValue(shellFoldersKey, "Common AppData", "");
    EXPECT_EQ(TKvApplication::GetCommonDataFolder(""), commonAppData() + "Kovex/");
}

TEST(ShellFolderValue, OnlyTheFirstReferenceIsExpandedWhereverItOccurs)
{
    ScopedEnv a("KV_A", "uno");
    ScopedEnv b("KV_B", "dos");
    ScopedEnv unset("KV_UNSET", std::nullopt);
    struct Case { std::string in, out; };
    for (const auto& c : std::vector<Case>{
             {"%KV_A%/x/%KV_A%/%KV_B%", "uno/x/uno/%KV_B%"},
             {"/srv/%KV_B%", "/srv/dos"},
             {"%KV_UNSET%/x", "/x"},
             {"/srv/sin%cierre", "/srv/sin%cierre"},
             {"/srv/plain", "/srv/plain"},
         })
        EXPECT_EQ(kv::shellfolders::expandFirstReference(c.in), c.out) << c.in;
}

// The root is taken as it stands; only the appended levels lose the characters a name cannot hold,
// and "\" separates levels.
TEST_F(ShellFolders, SanitiserTouchesTheAppendedPartsOnly)
{
    const std::string base = root().string() + "/raíz*?<x>|\"";
    struct Case { std::string sub, tail; };
    for (const auto& c : std::vector<Case>{
             {"a/b*c?d\"e<f>g|h\\i", "a-b-c-d-e-f-g-h/i/"},
             {"DOMINIO\\JUAN", "DOMINIO/JUAN/"},
             {"\\\\doble\\\\", "doble/"},
             {"", ""},
         }) {
        std::string folder = kv::shellfolders::makeFolder(base, c.sub);
        EXPECT_EQ(folder, base + "/" + c.tail) << c.sub;
        EXPECT_TRUE(fs::is_directory(folder)) << folder;
    }
    // A root given with its separator does not get a second one.
    EXPECT_EQ(kv::shellfolders::makeFolder(base + "/", "a"), base + "/a/");
}

TEST_F(ShellFolders, FolderThatCannotBeMadeGivesEmpty)
{
    const fs::path file = root() / "ocupado";
    std::ofstream(file) << "x";
    writeMachineValue(shellFoldersKey, "Common AppData", file.string());
    EXPECT_EQ(TKvApplication::GetCommonDataFolder("Logs"), "");

    struct Case { std::string root, sub; };
    // An empty root, "." or ".." levels and an embedded NUL are all refused; the check that
    // root()/"a" is absent shows nothing was made for them.
    for (const auto& c : std::vector<Case>{{"", "a"},
                                           {root().string(), "..\\..\\etc"},
                                           {root().string(), "a\\.\\b"},
                                           {root().string(), std::string("a\0b", 3)}})
        EXPECT_EQ(kv::shellfolders::makeFolder(c.root, c.sub), "") << c.sub;
    EXPECT_FALSE(fs::exists(root() / "a"));
}

// The current user's name holds a backslash, so its folder has two levels: domain and user.
TEST_F(ShellFolders, UserDataFolderLiesUnderUsuarios)
{
    const std::string kovex = commonAppData() + "Kovex/";
    // For an empty user, the login name is upper-cased under the fixture's domain "dominio", which
    // appears as "DOMINIO", so the domain is upper-cased as well.
    const std::string login = kv::text::upper(kv::os::loginName());
    struct Case { std::string sub, user, folder; };
    for (const auto& c : std::vector<Case>{
             {"Menu", "DOMINIO\\JUAN", kovex + "Menu/Usuarios/DOMINIO/JUAN/"},
             {"Menu", "", kovex + "Menu/Usuarios/DOMINIO/" + login + "/"},
             {"", "ANA", kovex + "Usuarios/ANA/"},
             {"Menu", "A/B", kovex + "Menu/Usuarios/A-B/"},
         }) {
        EXPECT_EQ(TKvApplication::GetUserDataFolder(c.sub, c.user), c.folder) << c.user;
        EXPECT_TRUE(fs::is_directory(c.folder)) << c.folder;
    }
}
