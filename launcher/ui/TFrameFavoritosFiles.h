#pragma once
// The file work behind the favourites panel, free of widgets: the favourites folder of an
// installation, Internet shortcut files made from dropped links, dropped files moved into a folder
// and the selection sent to the user's trash.
//
// A dropped name never reaches outside the folder: a link title with a path separator, a character
// a file name may not hold, a control character, or that is "." or "..", gives no file. A move
// across file systems removes its source only after the whole copy stands in place, so a failure
// loses nothing. An existing name is replaced only when the caller's question answers yes.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kv::launcher {

// The installation's common data folder followed by "Mis Procesos", made with its missing parents.
// Empty when the folder cannot be made.
std::filesystem::path FavouritesFolder(const std::string& installationId);

// Whether `path` lies in `folder` or is that folder (both resolved as far as they exist).
bool PathInside(const std::filesystem::path& path, const std::filesystem::path& folder);

// "<title>.url" for a link title, or nothing when the title cannot name a file of its own.
std::optional<std::string> InternetShortcutFileName(const std::string& title);
// The bytes of an Internet shortcut file pointing at `url`.
std::string InternetShortcutContent(const std::string& url);

// Asked before an existing entry of the folder is replaced, with the entry's name; yes replaces.
using ReplaceQuestion = std::function<bool(const std::string& name)>;

// Writes "<folder>/<title>.url" (temporary file, then rename). False, with nothing written, for a
// title that names no file, a URL that is empty or holds a control character, or a refused
// replacement.
bool WriteInternetShortcut(const std::filesystem::path& folder, const std::string& title,
                           const std::string& url, const ReplaceQuestion& askReplace);

struct MoveOutcome {
    std::filesystem::path source;
    bool moved = false;
    std::string error;   // the system's reason; empty when moved or when the user kept the existing entry
};

// Moves each source (file or folder) into `folder` under its own name. A source already in the
// folder, or a folder dropped into itself or one of its sub-folders, stays where it is.
std::vector<MoveOutcome> MoveIntoFolder(const std::vector<std::filesystem::path>& sources,
                                        const std::filesystem::path& folder, const ReplaceQuestion& askReplace);

// Sends each path to the user's trash (the freedesktop trash, TFrameFavoritosTrash.cpp); the paths
// that could not go, which stay where they were, each with the system's reason.
std::vector<MoveOutcome> MoveToTrash(const std::vector<std::filesystem::path>& paths);

// What the user is told of the entries that could not be moved (or sent to the trash): one line an
// entry, its name and the reason. Empty when every entry went.
std::string MoveFailureText(const std::vector<MoveOutcome>& outcomes, bool toTrash);

} // namespace kv::launcher
