/*
 * Sets up the service's listening Unix socket. addressOf builds the address, clearWay clears an
 * abandoned socket file or refuses to start, and the constructor then binds, records the device
 * and inode of the file bind created, opens its mode and listens. removeOwnFile deletes the path
 * only while it still has that device and inode. Both the destructor and a failed start go through
 * it, so a file someone else put at the path is left alone.
 */
#include "outside/sysinfo/LocalListener.h"

#include "runtime/core/Exceptions.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace kv::sysinfo {

namespace {

sockaddr_un addressOf(const std::filesystem::path& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Using >= always leaves at least one zero byte at the end of the zeroed sun_path as
    // terminator: with a 108-byte sun_path, a 107-byte path fits and a 108-byte one throws.
    if (path.native().size() >= sizeof address.sun_path)
        throw ESocketError("La ruta del socket local admite hasta " + std::to_string(sizeof address.sun_path - 1) +
                           " bytes: " + path.string());
    path.native().copy(address.sun_path, path.native().size());
    return address;
}

bool someoneAnswers(const sockaddr_un& address)
{
    // The probe is non-blocking so a stuck service cannot hang the start; if the probe socket
    // cannot be made, the file counts as unanswered and is replaced.
    const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (probe < 0) return false;
    const int answered = ::connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    // A full queue (EAGAIN) is a live service too.
    const bool live = answered == 0 || errno == EAGAIN;
    ::close(probe);
    return live;
}

// Makes way for the socket: nothing there, or a socket file nobody answers on any more.
void clearWay(const std::filesystem::path& path, const sockaddr_un& address)
{
    struct stat found {};
    // lstat, not stat: a symbolic link at the path is examined itself and then refused by the
    // S_ISSOCK test instead of being followed.
    if (::lstat(path.c_str(), &found) != 0) {
        if (errno == ENOENT) return;
        throw ESocketError("No fue posible examinar " + path.string() + ": " + std::strerror(errno));
    }
    if (!S_ISSOCK(found.st_mode)) throw ESocketError(path.string() + " existe y no es un socket");
    if (someoneAnswers(address)) throw ESocketError("Otro servicio atiende ya en " + path.string());
    ::unlink(path.c_str());
}

} // namespace

LocalListener::LocalListener(std::filesystem::path path) : path_(std::move(path))
{
    const sockaddr_un address = addressOf(path_);
    clearWay(path_, address);
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd_ < 0) throw ESocketError(std::string("socket: ") + std::strerror(errno));
    // fail closes the descriptor before throwing, because the destructor does not run for a
    // constructor that throws.
    const auto fail = [this](const std::string& reason) {
        ::close(fd_);
        throw ESocketError("No fue posible escuchar en " + path_.string() + ": " + reason);
    };
    if (::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) fail(std::strerror(errno));
    struct stat bound {};
    // Checked again after bind; the device and inode saved here are what removeOwnFile compares
    // against later.
    if (::lstat(path_.c_str(), &bound) != 0 || !S_ISSOCK(bound.st_mode)) fail("otro archivo ocupó el lugar del socket");
    device_ = bound.st_dev;
    inode_ = bound.st_ino;
    // The mode goes to the file bind made, never through a link put in its place.
    if (::fchmodat(AT_FDCWD, path_.c_str(), 0666, AT_SYMLINK_NOFOLLOW) != 0 || ::listen(fd_, SOMAXCONN) != 0) {
        const std::string reason = std::strerror(errno);
        removeOwnFile();
        fail(reason);
    }
}

void LocalListener::removeOwnFile() noexcept
{
    struct stat now {};
    // Matching device and inode means a replacement file at the same path, even another socket, is
    // not unlinked.
    if (::lstat(path_.c_str(), &now) == 0 && now.st_dev == device_ && now.st_ino == inode_) ::unlink(path_.c_str());
}

LocalListener::~LocalListener()
{
    ::close(fd_);
    removeOwnFile();
}

} // namespace kv::sysinfo
