/*
 * Produces the version text of a program file. It stats the path, opens it without blocking, and
 * confirms on the open descriptor that it is still a regular file. It then hands findVersionNote a
 * reader built on pread over that descriptor and joins the four numbers with dots. FileDescriptor
 * owns the descriptor and closes it when the function returns, on every path.
 */
#include "platform/files/FileVersion.h"

#include "platform/files/ElfVersionNote.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace kv {

namespace {

// Owns one descriptor and closes it on destruction; copying is deleted so that it is closed only
// once.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

bool readFully(int fd, std::uint64_t offset, std::uint64_t size, void* buffer)
{
    auto* out = static_cast<char*>(buffer);
    while (size > 0) {
        // pread may return fewer bytes than asked for, so the loop advances and asks again for the
        // rest.
        const ssize_t got = ::pread(fd, out, size, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR)
            continue;
        // A return of 0 means the file ended before size bytes, e.g. a file shrunk since fstat;
        // the read fails rather than leaving part of the buffer unfilled.
        if (got <= 0)
            return false;
        out += got;
        offset += static_cast<std::uint64_t>(got);
        size -= static_cast<std::uint64_t>(got);
    }
    return true;
}

} // namespace

std::string GetFileVersionText(std::string_view FileName)
{
    const std::string path(FileName);
    struct stat info {};
    // A missing path, one holding a NUL, or a folder reports "File not found"; a device, pipe or
    // socket falls through to the check below and gives "".
    if (path.empty() || path.find('\0') != std::string::npos || ::stat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode))
        return "File not found";
    if (!S_ISREG(info.st_mode))
        return "";
    // Non-blocking, so that a file swapped for a pipe since the check cannot hang the caller.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    // Checked again on the descriptor, since the path may have been replaced between stat and
    // open; this st_size is what bounds every read.
    if (file.get() < 0 || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return "";
    const auto version = files::findVersionNote(static_cast<std::uint64_t>(info.st_size),
        [&](std::uint64_t offset, std::uint64_t size, void* buffer) { return readFully(file.get(), offset, size, buffer); });
    if (!version)
        return "";
    return std::to_string((*version)[0]) + "." + std::to_string((*version)[1]) + "." +
           std::to_string((*version)[2]) + "." + std::to_string((*version)[3]);
}

} // namespace kv
