#pragma once
// The user's shell folders as the desktop records them: eleven texts read from the user hive's
// "\Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders" key, each as it stands (an
// environment reference is left for the caller to expand) and empty when the key or the value is
// missing. The process reads them once: WindowsInfo() is the process-wide instance, read on first
// use and kept until the process ends, and the shortcut helpers (ShellLink.h) read the folders
// from it; a later change of the key is not seen by this process.

#include <string>

namespace kv {

class TWindowsInfo {
public:
    TWindowsInfo();   // reads the key now; a hive that cannot be read leaves every text empty

    std::string Desktop, Favorites, Fonts, NetHood, Personal, Programs, Recent, SendTo, StartMenu, Startup, Templates;
};

const TWindowsInfo& WindowsInfo();

} // namespace kv
