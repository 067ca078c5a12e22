#pragma once
// An SQLite dictionary file written whole or not at all: the database is built in a temporary file
// next to the target and renamed over it only when it is complete. The file is owner-only (0600)
// from the moment it is made, whatever the umask; the target's folder is created owner-only (0700)
// when missing; a file already at the target is replaced.

#include <filesystem>
#include <functional>

namespace kv {
class Connection;
}

namespace kv::demo {

// `build` fills the open SQLite connection of the temporary file. Raises what `build` raises, or
// kv::Exception when the file cannot be written; the target is then left as it was.
void WriteDictionaryFile(const std::filesystem::path& target, const std::function<void(Connection&)>& build);

} // namespace kv::demo
