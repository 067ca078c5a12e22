#pragma once
// The main window's per-user settings: "menu_<user>.ini" in the launcher's working folder (section
// [Menu]: position, state, panel lock, title panel, module order, text size and the two one-time
// reset marks) and, beside it, the two layout files, ini files of ours: "menu_<user>_dock.ini" holds
// the docks' arrangement (the window's saved state, base64-encoded, in the key State of [Layout]) and
// "menu_<user>_bars.ini" the tool bars' (section [Bars], one key per bar by its object name, in
// their order: "<area>,<visible>", the area as the toolkit numbers it, visible 1 or 0).
//
// Every write is a read-modify-write of one key under the file's lock (runtime/ini), so a value
// another window wrote in between is kept. A user name that could reach outside the working folder
// ("/", "\", "..", NUL) is refused when the object is made: no file is ever read or written for it.

#include <QByteArray>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace kv::launcher {

class EMenuSettings : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The window states as the settings file numbers them.
enum class MenuWindowState : int { Normal = 0, Minimized = 1, Maximized = 2 };

// What [Menu] holds (the two reset marks apart).
struct MenuWindowSettings {
    int left = 0, top = 0, width = 0, height = 0;
    MenuWindowState state = MenuWindowState::Normal;
    bool lockedPanels = true;
    bool showTitlePanel = false;
    int fontSize = 8;
    std::vector<std::int32_t> moduleOrder;   // module numbers as the platform numbers them
};

// The part of a signed-on user's name that names the user's files: the account without its domain
// ("CENTRAL\ana" gives "ana"). Whatever is left still has to be a plain file-name part.
std::string FileUserName(const std::string& userName);

class MenuSettings {
public:
    // Throws EMenuSettings for a user name that is no plain file-name part.
    MenuSettings(std::filesystem::path workingDir, const std::string& userName);

    const std::filesystem::path& SettingsFile() const { return settingsFile_; }
    const std::filesystem::path& DockLayoutFile() const { return dockFile_; }
    const std::filesystem::path& BarLayoutFile() const { return barsFile_; }
    // The lock the window that keeps these settings holds (MenuSettingsClaim.h).
    const std::filesystem::path& MainWindowLockFile() const { return mainLockFile_; }

    // The one-time resets: the first run deletes the user's three files; the bar reset only the bar
    // layout. Each then sets its mark, so it runs once per user.
    bool FirstRunDone() const;
    bool BarsResetDone() const;
    void ResetForFirstRun() const;
    void ResetBarLayout() const;

    // [Menu] read with `current` as the default of each key; the title panel defaults to shown on a
    // screen wider than 800 pixels. The position is read only when the state is not maximised.
    MenuWindowSettings Read(const MenuWindowSettings& current, int screenWidth, bool talvoPlatform) const;
    // Writes [Menu] (not the reset marks).
    void Write(const MenuWindowSettings& values, bool talvoPlatform) const;

    std::vector<std::int32_t> ReadModuleOrder(bool talvoPlatform) const;

    // A layout file's saved state; nothing when the file, the key or a valid value is missing.
    static std::optional<QByteArray> ReadLayout(const std::filesystem::path& file);
    static void WriteLayout(const std::filesystem::path& file, const QByteArray& state);
    struct BarPlacement {
        std::string name;
        int area;
        bool visible;
    };
    // The bars in the file's order; entries that don't read as a placement are skipped.
    static std::vector<BarPlacement> ReadBarLayout(const std::filesystem::path& file);
    static void WriteBarLayout(const std::filesystem::path& file, const std::vector<BarPlacement>& bars);

private:
    std::filesystem::path settingsFile_, dockFile_, barsFile_, mainLockFile_;
};

// The order of the module groups when the user has none, as the platform numbers its modules.
std::vector<std::int32_t> BuiltInModuleOrder(bool talvoPlatform);
// "CurrentModulesOrder" read: numbers split at commas, blanks and line breaks (other pieces are
// skipped); the other platform's numbers are stored 10000 higher.
std::vector<std::int32_t> ParseModuleOrder(const std::string& text, bool talvoPlatform);
std::string ModuleOrderText(const std::vector<std::int32_t>& order, bool talvoPlatform);

} // namespace kv::launcher
