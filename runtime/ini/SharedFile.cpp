#include "runtime/ini/SharedFile.h"

#include "runtime/core/Exceptions.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace kv::files {

namespace {

namespace fs = std::filesystem;

// Closes a descriptor on every path out of a function.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    void reset()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

[[noreturn]] void fail(const fs::path& path, std::string_view why)
{
    throw EFCreateError("Cannot create file \"" + path.string() + "\". " + std::string(why));
}

[[noreturn]] void failErrno(const fs::path& path, int error)
{
    fail(path, std::strerror(error));
}

// Reads up to maxBytes (and one byte more to tell a longer file). Returns 0 or the errno.
int readAll(const fs::path& path, std::size_t maxBytes, FileContent& out)
{
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0)
        return errno;
    out.bytes.clear();
    out.truncated = false;
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return 0;
        std::size_t room = maxBytes - out.bytes.size();
        if (std::size_t(n) > room) {
            out.bytes.append(buffer, room);
            out.truncated = true;
            return 0;
        }
        out.bytes.append(buffer, std::size_t(n));
    }
}

void writeAll(int fd, const std::string& bytes, const fs::path& path)
{
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            failErrno(path, errno);
        }
        data += n;
        left -= std::size_t(n);
    }
}

// A lock file beside the target; the lock goes with the descriptor.
Descriptor lockBeside(const fs::path& target)
{
    fs::path lockPath = target;
    lockPath += ".lock";
    int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);   // others may still lock it read-only
    if (fd < 0 && (errno == EACCES || errno == EROFS))
        fd = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC);   // flock needs no write access
    if (fd < 0)
        failErrno(target, errno);
    Descriptor lock(fd);
    while (::flock(lock.get(), LOCK_EX) != 0) {
        if (errno != EINTR)
            failErrno(target, errno);
    }
    return lock;
}

fs::path temporaryBeside(const fs::path& target)
{
    static std::atomic<unsigned> counter{0};
    fs::path tmp = target;
    tmp += ".tmp." + std::to_string(::getpid()) + "." + std::to_string(counter++);
    return tmp;
}

// Writes the new content to a fresh temporary file with the target's permissions, flushed to disk.
// Replacing a file, the temporary one is owner-only from its creation and only then given the
// file's own mode: made with the default mode first, it could be opened by others in the moment
// before its mode is narrowed, and read once the content is in. A new file gets 0644 at most (the
// umask may narrow it): under a umask of 0 the default mode would let any account rewrite it.
fs::path writeTemporary(const fs::path& target, const std::string& content)
{
    struct stat st {};
    const bool replacing = ::stat(target.c_str(), &st) == 0;
    for (int attempt = 0;; ++attempt) {
        fs::path tmp = temporaryBeside(target);
        Descriptor fd(::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, replacing ? 0600 : 0644));
        if (fd.get() < 0) {
            if (errno == EEXIST && attempt < 100)
                continue;   // a leftover of a writer that died
            failErrno(target, errno);
        }
        try {
            if (replacing)
                (void)::fchmod(fd.get(), st.st_mode & 07777);   // best effort: keep the file's mode
            writeAll(fd.get(), content, target);
            if (::fsync(fd.get()) != 0)
                failErrno(target, errno);
            fd.reset();
        } catch (...) {
            ::unlink(tmp.c_str());
            throw;
        }
        return tmp;
    }
}

void syncFolder(const fs::path& target)
{
    fs::path folder = target.parent_path();
    Descriptor fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() >= 0)
        (void)::fsync(fd.get());   // best effort: the rename itself is already atomic
}

// A target reached through a symbolic link is replaced where the link points, so the link stays.
fs::path resolveLink(const fs::path& path)
{
    std::error_code ec;
    if (!fs::is_symlink(path, ec))
        return path;
    fs::path real = fs::weakly_canonical(path, ec);
    return ec ? path : real;
}

} // namespace

std::optional<FileContent> readSharedFile(const fs::path& path, std::size_t maxBytes)
{
    FileContent content;
    if (readAll(path, maxBytes, content) != 0)
        return std::nullopt;
    return content;
}

bool editSharedFile(const fs::path& path, const FileEdit& edit, std::size_t maxBytes)
{
    const fs::path target = resolveLink(path);
    Descriptor lock = lockBeside(target);

    std::optional<std::string> current;
    FileContent content;
    if (int error = readAll(target, maxBytes, content); error == 0) {
        if (content.truncated)
            fail(target, "The file is too large to be rewritten.");
        current = std::move(content.bytes);
    } else if (error != ENOENT) {
        failErrno(target, error);   // never replace a file we could not read: its values would be lost
    }

    std::optional<std::string> next = edit(current);
    if (!next || next == current)
        return false;

    fs::path tmp = writeTemporary(target, *next);
    if (::rename(tmp.c_str(), target.c_str()) != 0) {
        int error = errno;
        ::unlink(tmp.c_str());
        failErrno(target, error);
    }
    syncFolder(target);
    return true;
}

} // namespace kv::files
