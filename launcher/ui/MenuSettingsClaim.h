#pragma once
// Which of a user's launcher windows keeps the user's window settings: the first one that takes the
// claim, an advisory lock (flock) on "menu_<user>_main.lock" beside the settings file, held for the
// window's life and let go by the system when the process ends however it ends. A window opened
// while another holds it (Archivo > Nueva Ventana) opens as the saved settings say and writes none
// of them back, so the order in which the windows close never decides what the user finds next time.

#include <filesystem>
#include <memory>

namespace kv::launcher {

class MenuSettingsClaim {
public:
    // The claim when no other window holds it; null when one does, or when the lock file cannot be
    // opened (a window that cannot tell keeps its hands off the user's settings).
    static std::unique_ptr<MenuSettingsClaim> Take(const std::filesystem::path& lockFile);
    ~MenuSettingsClaim();
    MenuSettingsClaim(const MenuSettingsClaim&) = delete;
    MenuSettingsClaim& operator=(const MenuSettingsClaim&) = delete;

private:
    explicit MenuSettingsClaim(int descriptor) : descriptor_(descriptor) {}
    int descriptor_;
};

} // namespace kv::launcher
