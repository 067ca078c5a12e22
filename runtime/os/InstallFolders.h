#pragma once
// Folders of the installation made with the mode they are meant to have, whatever the process's
// umask. std::filesystem::create_directories asks for 0777 and leaves the rest to the umask, so
// under a umask of 0 every folder it makes is open for any account to write in; a umask can only
// take bits away from the mode asked for, so asking for 0755 (or 0700) is enough.

#include <filesystem>

#include <sys/types.h>

namespace kv::os {

// Makes `folder` and each missing parent with `mode` (an existing one keeps its own). True when
// `folder` is a folder at the end.
bool MakeFolders(const std::filesystem::path& folder, mode_t mode = 0755);

} // namespace kv::os
