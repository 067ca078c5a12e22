#pragma once
// Private to platform/app: how a shell-folder value becomes a usable folder.

#include <optional>
#include <string>
#include <string_view>

namespace kv::shellfolders {

// Expands the first %NAME% reference of a registry folder value, every occurrence of that same
// reference, and no other (an unset variable expands to nothing).
std::string expandFirstReference(std::string_view value);

// The folder `root`/`subPath`/, created with its parents. The root is taken as it stands; in the
// sub-path each of / * ? " < > | becomes "-" and "\" separates levels. "" when the folder cannot
// be made, or when a level is "." or ".." (a sub-path must stay inside its root).
std::string makeFolder(std::string_view root, std::string_view subPath);

// The root of a shell-folder value: the machine hive's value, expanded, or the system's known
// folder for the standard value names; nothing for an unknown name without a value.
std::optional<std::string> folderRoot(std::string_view valueName);

} // namespace kv::shellfolders
