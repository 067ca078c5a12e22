#pragma once
// The file name of the desktop shortcut made by dragging a menu item out of the window: the item's
// path in the menu, its module, company and user, so shortcuts of different companies or users
// never take each other's place.

#include <filesystem>
#include <string>
#include <vector>

namespace kv::launcher {

// "<level> - <level> - <item> en el módulo <module> en <company> con el usuario <user>.lnk" in
// `folder`, with the company and user trimmed and the characters > < " : | & / removed (a name
// never leaves the folder; a backslash, the user's domain separator, stays). The name is cut to 255 bytes, at a character boundary, keeping ".lnk".
std::filesystem::path DesktopShortcutName(const std::filesystem::path& folder, const std::vector<std::string>& path,
                                          const std::string& moduleName, const std::string& companyName,
                                          const std::string& userName);

} // namespace kv::launcher
