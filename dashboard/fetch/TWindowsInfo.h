#pragma once
// The user's shell folders as the desktop records them: eleven texts read once from the user hive's
// "\Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders" key (each empty when the key
// or the value is missing). The launcher's shortcut helpers read the folders from the process-wide
// instance, WindowsInfo(), made on first use.

#include <string>

namespace kv::dashboard {

class TWindowsInfo {
public:
    TWindowsInfo();   // reads the key now

    std::string Desktop, Favorites, Fonts, NetHood, Personal, Programs, Recent, SendTo, StartMenu, Startup, Templates;
};

const TWindowsInfo& WindowsInfo();

} // namespace kv::dashboard
