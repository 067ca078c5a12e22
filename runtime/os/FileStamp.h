#pragma once
// What tells one state of a file from another without reading it: device, inode, size and the
// modification time. Kept settings compare stamps to see whether a file changed.

#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>

#include <filesystem>

namespace kv::os {

struct FileStamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};

    bool operator==(const FileStamp& o) const
    {
        return exists == o.exists && device == o.device && inode == o.inode && size == o.size &&
               modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
    }
};

// The stamp of the file now; `exists` false when it cannot be seen.
FileStamp stampOf(const std::filesystem::path& file);

// A file changed twice within the file system's timestamp resolution can keep its stamp: only one
// left alone for longer than that (2 s) is trusted to show its next change. A missing file is settled.
bool settled(const FileStamp& stamp);

} // namespace kv::os
