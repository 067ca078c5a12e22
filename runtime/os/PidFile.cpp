#include "runtime/os/PidFile.h"

#include "runtime/core/Exceptions.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace kv::os {

namespace {

// Writes `text` to a fresh file beside `target` and answers its name. The name is made by mkstemp
// (O_CREAT|O_EXCL, never through a link), so a file or a link planted beside the target is neither
// written through nor can it stop the start by taking the name.
std::string writeTemporaryBeside(const std::filesystem::path& target, const std::string& text)
{
    std::string name = target.string() + ".tmp.XXXXXX";
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return {};
    // A process id is no secret: readable by all, as such files are.
    bool written = ::fchmod(fd, 0644) == 0;
    for (std::size_t done = 0; written && done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        written = n > 0;
        if (written) done += std::size_t(n);
    }
    written = ::close(fd) == 0 && written;
    if (!written) {
        ::unlink(name.c_str());
        return {};
    }
    return name;
}

} // namespace

bool ReplaceProcessFile(const std::filesystem::path& target, const std::string& text)
{
    const std::string temporary = writeTemporaryBeside(target, text);
    if (!temporary.empty() && ::rename(temporary.c_str(), target.c_str()) == 0) return true;
    if (!temporary.empty()) ::unlink(temporary.c_str());
    return false;
}

PidFile::PidFile(std::filesystem::path path) : path_(std::move(path))
{
    if (path_.empty()) return;
    if (!ReplaceProcessFile(path_, std::to_string(::getpid()) + "\n"))
        throw EOSError("No se pudo escribir el archivo de proceso " + path_.string());
}

PidFile::~PidFile()
{
    std::error_code error;
    if (!path_.empty()) std::filesystem::remove(path_, error);
}

} // namespace kv::os
