#pragma once
// Private to runtime/os: a path written the Windows way found on a case-sensitive disk.

#include <filesystem>
#include <string_view>

namespace kv::os {

enum class PathState { Found, FileMissing, FolderMissing };

struct ResolvedPath {
    std::filesystem::path path;   // each level as it is on disk where one matched, else as written
    PathState state = PathState::FileMissing;
};

// "\" is taken as "/". A relative path is taken from `base`. Each level that does not exist as
// written is looked for in its folder ignoring case (the first such entry in name order wins, so
// the answer does not depend on the order the folder lists its entries).
ResolvedPath resolvePathCase(std::string_view path, const std::filesystem::path& base);

} // namespace kv::os
