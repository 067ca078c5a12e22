#pragma once
// A daemon's process id in a file for as long as it serves: written whole (a fresh temporary file
// beside it, made by mkstemp so a link or file planted there is never written through, then
// renamed) once it listens, removed when it stops.

#include <filesystem>
#include <string>

namespace kv::os {

// Replaces `target` with `text` the way a pid file is written: a fresh temporary file beside it
// (never through a planted link or file), readable by all, renamed over the target. False when it
// could not be written; nothing is left behind then.
bool ReplaceProcessFile(const std::filesystem::path& target, const std::string& text);

class PidFile {
public:
    // EOSError when the file cannot be written. An empty path writes nothing.
    explicit PidFile(std::filesystem::path path);
    ~PidFile();
    PidFile(const PidFile&) = delete;
    PidFile& operator=(const PidFile&) = delete;

private:
    std::filesystem::path path_;
};

} // namespace kv::os
