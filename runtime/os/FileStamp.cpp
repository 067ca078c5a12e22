/*
 * Reads a file's stamp from stat and judges settling in whole seconds: a modification time of
 * 100.9 s is settled once the clock reads 103 s.
 */
#include "runtime/os/FileStamp.h"

namespace kv::os {

FileStamp stampOf(const std::filesystem::path& file)
{
    struct stat info{};
    if (::stat(file.c_str(), &info) != 0) return {};
    return {true, info.st_dev, info.st_ino, info.st_size, info.st_mtim};
}

bool settled(const FileStamp& stamp)
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return !stamp.exists || stamp.modified.tv_sec + 2 < now.tv_sec;
}

} // namespace kv::os
