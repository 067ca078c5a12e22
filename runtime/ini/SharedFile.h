#pragma once
// Whole-file reads and replacements for small files that several processes share: the ini files
// and the registry hives. A writer takes an advisory lock (flock) on a lock file beside the target
// ("<name>.lock"), reads the current content, computes the new one and replaces the file through a
// temporary file in the same folder, fsync and rename. Readers take no lock: a rename is atomic, so
// they see the old file or the new one, never half of one. The lock lives in a separate file
// because the target's inode changes with every rename; a lock on it would guard nothing.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace kv::files {

// Files larger than this are read only up to the cap and are never rewritten (a rewrite would
// lose what lies beyond it).
inline constexpr std::size_t kMaxSharedFileSize = 64u * 1024u * 1024u;

struct FileContent {
    std::string bytes;
    bool truncated = false;   // the file is larger than the cap; `bytes` holds its beginning
};

// The file's content, or nothing when it is missing or cannot be read.
std::optional<FileContent> readSharedFile(const std::filesystem::path& path,
                                          std::size_t maxBytes = kMaxSharedFileSize);

// Receives the current content (nothing when the file does not exist yet) and answers the new
// content, or nothing to leave the file untouched.
using FileEdit = std::function<std::optional<std::string>(const std::optional<std::string>& current)>;

// Runs `edit` under the lock and replaces the file with its answer. Returns true when the file
// was written. The folder must exist. Throws kv::EFCreateError when the lock, the temporary file or
// the rename fails, or when the file is too large to rewrite; exceptions of `edit` pass through
// and leave the file as it was.
bool editSharedFile(const std::filesystem::path& path, const FileEdit& edit,
                    std::size_t maxBytes = kMaxSharedFileSize);

} // namespace kv::files
