#pragma once
// Shortcuts to programs as desktop entries (".desktop" files). What the shell link of the platform
// held travels in X-Kovex- keys, byte for byte: the target, its arguments as one command-line text,
// the working folder and the icon index. The standard keys are written from them, so a desktop
// starts the entry as the platform's shell start would: Exec holds the target and the arguments
// split by the ParamStr rules, quoted by the Desktop Entry rules; Path holds the working folder.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

struct ShellLink {
    std::string target;
    std::string arguments;
    std::string workingFolder;
    int iconIndex = 0;
};

// The places of CreateShortcut: the current user's shell folders.
enum ShortcutPlace {
    PlaceDesktop = 1, PlaceFavorites, PlaceFonts, PlaceNetHood, PlacePersonal, PlacePrograms, PlaceRecent,
    PlaceSendTo, PlaceStartMenu, PlaceStartup, PlaceTemplates
};

class TWindowsInfo;

// The current user's folder of a place (1 to 11), ending with "/" and created when missing: the
// place's text among the user's shell folders (the process's WindowsInfo(), read once), its
// environment references expanded, when it has one, else the desktop's own folder ("Programs"
// and "Start Menu" are the user's applications menu folder, "Startup" its autostart folder). ""
// for any other place or when the folder cannot be made.
std::string UserShellFolder(int place);
// The same among the given shell folders.
std::string UserShellFolder(int place, const TWindowsInfo& folders);

// Writes the link to `name` inside the folder of `place`; any other place takes `name` as the full
// file name. Throws kv::EFCreateError when the file cannot be written (it is replaced whole or not
// at all).
void CreateShortcut(const std::string& target, const std::string& arguments, const std::string& workingFolder,
                    int iconIndex, int place, const std::string& name);

// Replaces `file` with the link, keeping the entry's name and any other keys of an existing file.
// Throws kv::EFCreateError.
void WriteShellLink(const std::filesystem::path& file, const ShellLink& link);
// The link a desktop entry holds: from its X-Kovex- keys, or from Exec and Path for an entry
// written elsewhere. Nothing when the file cannot be read, is larger than 1 MiB or is no
// application entry.
std::optional<ShellLink> ReadShellLink(const std::filesystem::path& file);

// The Exec value of a desktop entry for a program and its arguments, and its reading back.
std::string DesktopExec(const std::vector<std::string>& argv);
std::optional<std::vector<std::string>> ParseDesktopExec(std::string_view exec);

} // namespace kv
