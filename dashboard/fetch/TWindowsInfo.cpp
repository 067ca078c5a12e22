/*
 * Reads the current user's shell-folder texts from the registry at construction and keeps one
 * process-wide instance, built on first use.
 */
#include "dashboard/fetch/TWindowsInfo.h"

#include "runtime/registry/Registry.h"

namespace kv::dashboard {

TWindowsInfo::TWindowsInfo()
{
    const auto key = RegistryKey::open(Hive::CurrentUser, "\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                                       RegistryKey::Mode::Read);
    // A missing key leaves every folder empty; a missing value leaves only its own folder empty.
    if (!key) return;
    const auto read = [&](const char* name) { return key->readString(name).value_or(std::string()); };
    Desktop = read("Desktop");
    Favorites = read("Favorites");
    Fonts = read("Fonts");
    NetHood = read("NetHood");
    Personal = read("Personal");
    Programs = read("Programs");
    Recent = read("Recent");
    SendTo = read("SendTo");
    StartMenu = read("Start Menu");
    Startup = read("Startup");
    Templates = read("Templates");
}

const TWindowsInfo& WindowsInfo()
{
    static const TWindowsInfo info;
    return info;
}

} // namespace kv::dashboard
