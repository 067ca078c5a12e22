// The user's shell folders: read from the user hive, once per process, and what the shortcut
// helpers make of them.

#include "platform/app/ShellLink.h"
#include "platform/app/TWindowsInfo.h"
#include "platform/app/tests/AppFixture.h"

#include "runtime/os/Os.h"
#include "runtime/os/tests/TestSupport.h"
#include "runtime/registry/Registry.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

using kv::apptest::AppFixture;
namespace fs = std::filesystem;

namespace {

// This is the same user-hive key that TWindowsInfo reads, so values written here are what a new
// TWindowsInfo sees.
constexpr const char* userShellFoldersKey = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// Creates the key when it is missing; it answers false only when the key cannot be opened, and the
// write's own outcome is not checked.
bool writeUserValue(const char* name, const std::string& value)
{
    auto key = kv::RegistryKey::open(kv::Hive::CurrentUser, userShellFoldersKey, kv::RegistryKey::Mode::Create);
    if (!key)
        return false;
    key->writeString(name, value);
    return true;
}

} // namespace

using WindowsInfo = AppFixture;

TEST_F(WindowsInfo, ReadsTheElevenShellFolders)
{
    struct Case { const char* name; std::string kv::TWindowsInfo::*text; };
    const std::vector<Case> cases = {
        {"Desktop", &kv::TWindowsInfo::Desktop},     {"Favorites", &kv::TWindowsInfo::Favorites},
        {"Fonts", &kv::TWindowsInfo::Fonts},         {"NetHood", &kv::TWindowsInfo::NetHood},
        {"Personal", &kv::TWindowsInfo::Personal},   {"Programs", &kv::TWindowsInfo::Programs},
        {"Recent", &kv::TWindowsInfo::Recent},       {"SendTo", &kv::TWindowsInfo::SendTo},
        {"Start Menu", &kv::TWindowsInfo::StartMenu}, {"Startup", &kv::TWindowsInfo::Startup},
        {"Templates", &kv::TWindowsInfo::Templates},
    };
    // The literal %HOME% in each value checks that references are kept unexpanded.
    for (const Case& c : cases)
        ASSERT_TRUE(writeUserValue(c.name, std::string("/home/ana/") + c.name + " %HOME%"));
    const kv::TWindowsInfo info;
    for (const Case& c : cases)
        EXPECT_EQ(info.*c.text, std::string("/home/ana/") + c.name + " %HOME%") << c.name;   // as it stands
}

TEST_F(WindowsInfo, MissingKeyOrValueLeavesTheTextEmpty)
{
    // Built before any value is written, so the key is absent.
    const kv::TWindowsInfo none;
    for (const std::string* text : {&none.Desktop, &none.Favorites, &none.Fonts, &none.NetHood, &none.Personal,
                                    &none.Programs, &none.Recent, &none.SendTo, &none.StartMenu, &none.Startup,
                                    &none.Templates})
        EXPECT_EQ(*text, "");

    ASSERT_TRUE(writeUserValue("SendTo", "/home/ana/Enviar a"));
    // Once the key exists, values that were never written still read as empty.
    const kv::TWindowsInfo some;
    EXPECT_EQ(some.SendTo, "/home/ana/Enviar a");
    EXPECT_EQ(some.StartMenu, "");
    EXPECT_EQ(some.Templates, "");
}

// Each place is the user's recorded folder, its environment references expanded, or else the
// desktop's own folder; the folder is made, and one that cannot be made gives "".
TEST_F(WindowsInfo, EachPlaceIsTheRecordedFolderOrTheDesktopsOwn)
{
    kv::os::testing::ScopedEnv base("KV_SHELL_BASE", root().string());
    // Recent is recorded beneath a regular file, where no folder can be made, so that place gives
    // "".
    std::ofstream(root() / "archivo") << "x";
    ASSERT_TRUE(writeUserValue("Desktop", (root() / "Escritorio").string()));
    ASSERT_TRUE(writeUserValue("Start Menu", "%KV_SHELL_BASE%/Menu Inicio"));
    // An empty recorded value counts as unrecorded, so Templates falls back to the desktop's own
    // folder.
    ASSERT_TRUE(writeUserValue("Templates", ""));
    ASSERT_TRUE(writeUserValue("Recent", (root() / "archivo" / "Recientes").string()));
    const kv::TWindowsInfo folders;

    const fs::path home = root() / "home" / kv::os::loginName();
    const fs::path data = home / "AppData" / "Local";
    struct Case { int place; fs::path folder; };
    // Traced: Desktop is the recorded folder, and Start Menu expands %KV_SHELL_BASE% to the root.
    // Personal and Startup lie under home, and the rest under AppData/Local. Places 0 and 12 lie
    // outside the eleven and give "".
    const std::vector<Case> cases = {
        {kv::PlaceDesktop, root() / "Escritorio"},   {kv::PlaceFavorites, data / "Favorites"},
        {kv::PlaceFonts, data / "fonts"},            {kv::PlaceNetHood, data / "NetHood"},
        {kv::PlacePersonal, home / "Documents"},     {kv::PlacePrograms, data / "applications"},
        {kv::PlaceRecent, {}},                       {kv::PlaceSendTo, data / "SendTo"},
        {kv::PlaceStartMenu, root() / "Menu Inicio"}, {kv::PlaceStartup, home / ".config" / "autostart"},
        {kv::PlaceTemplates, data / "Templates"},    {0, {}},
        {12, {}},
    };
    for (const Case& c : cases) {
        // Each answer that is not empty ends with one separator.
        const std::string expected = c.folder.empty() ? "" : c.folder.string() + "/";
        EXPECT_EQ(kv::UserShellFolder(c.place, folders), expected) << "place " << c.place;
        if (!c.folder.empty()) {
            EXPECT_TRUE(fs::is_directory(c.folder)) << c.folder;
        }
    }
}

namespace {

// In a process that has not read its shell folders yet: a home with its own XDG folders and a user
// hive that records two places; the shortcut helpers read the hive on first use and keep what they
// read when it changes later. Answers what went wrong, "" when nothing did.
std::string shellFoldersOfAFreshProcess()
{
    kv::os::testing::TempFolder temp;
    const fs::path home = temp.path() / "home";
    // KOVEX_ROOT is removed so that no fixture root applies, and HOME and the XDG variables point
    // into the temporary folder.
    kv::os::testing::ScopedEnv root("KOVEX_ROOT", std::nullopt);
    kv::os::testing::ScopedEnv homeEnv("HOME", home.string());
    kv::os::testing::ScopedEnv config("XDG_CONFIG_HOME", (home / ".config").string());
    kv::os::testing::ScopedEnv data("XDG_DATA_HOME", (home / ".local" / "share").string());
    fs::create_directories(home / ".config");
    // The user-dirs file names Escritorio under HOME as the desktop; with no Desktop recorded in
    // the hive, the shortcuts go there.
    std::ofstream(home / ".config" / "user-dirs.dirs") << "XDG_DESKTOP_DIR=\"$HOME/Escritorio\"\n";
    bool written = writeUserValue("Templates", "%HOME%/Plantillas");
    // Both writes are attempted even when the first one fails, and written stays false if either
    // failed.
    written = writeUserValue("Personal", (home / "Mis documentos").string()) && written;

    std::string problems = written ? "" : "the user hive cannot be written\n";
    const auto expect = [&](const std::string& seen, const fs::path& folder, const char* what) {
        if (seen != folder.string() + "/")
            problems += std::string(what) + ": " + seen + " instead of " + folder.string() + "/\n";
    };
    const auto shortcutIn = [&](const fs::path& folder, const char* name) {
        // The PlaceDesktop place with a bare file name puts the shortcut into the desktop folder.
        kv::CreateShortcut("/opt/p.exe", "", "", 0, kv::PlaceDesktop, name);
        if (!fs::is_regular_file(folder / name))
            problems += std::string(name) + " is not in " + folder.string() + "\n";
    };

    shortcutIn(home / "Escritorio", "Ventas.desktop");
    expect(kv::UserShellFolder(kv::PlaceTemplates), home / "Plantillas", "Templates");
    expect(kv::UserShellFolder(kv::PlacePersonal), home / "Mis documentos", "Personal");
    expect(kv::UserShellFolder(kv::PlacePrograms), home / ".local" / "share" / "applications", "Programs");
    expect(kv::UserShellFolder(kv::PlaceStartup), home / ".config" / "autostart", "Startup");

    // These writes come after the first use, so the second shortcut still lands in Escritorio and
    // Templates keeps its first value.
    if (!writeUserValue("Desktop", (home / "Otro escritorio").string()) ||
        !writeUserValue("Templates", (home / "Otras plantillas").string()))
        problems += "the user hive cannot be changed\n";
    shortcutIn(home / "Escritorio", "Compras.desktop");
    expect(kv::UserShellFolder(kv::PlaceTemplates), home / "Plantillas", "Templates after the change");
    // WindowsInfo() still holds the first, unexpanded text rather than the later value.
    if (kv::WindowsInfo().Templates != "%HOME%/Plantillas")
        problems += "the process now holds other folders than it read first: " + kv::WindowsInfo().Templates + "\n";
    return problems;
}

} // namespace

// The process reads the user's shell folders once, where the shortcut helpers first need them. A
// child process of its own starts with nothing read.
TEST(WindowsInfoOfTheProcess, ReadOnceAndSeenByTheShortcutHelpers)
{
    // The threadsafe style runs the test binary again for the child, so the child has read no
    // shell folders, whatever earlier tests did in the parent.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child prints its problems to stderr and exits with 0 only when there are none; the empty
    // pattern accepts any output.
    EXPECT_EXIT(
        {
            const std::string problems = shellFoldersOfAFreshProcess();
            std::fputs(problems.c_str(), stderr);
            std::exit(problems.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
