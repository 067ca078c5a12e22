#pragma once
// A daemon's process id in a file for as long as it serves: written whole (temporary file, then
// rename) once it listens, removed when it stops.

#include <filesystem>

namespace kv::os {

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
