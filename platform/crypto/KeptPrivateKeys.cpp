#include "platform/crypto/KeptPrivateKeys.h"

#include "platform/crypto/EncryptText.h"

#include <map>
#include <mutex>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace kv::crypto {

namespace {

struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};

    bool operator==(const FileIdentity& other) const
    {
        return device == other.device && inode == other.inode && size == other.size &&
               modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
    }
};

struct Kept {
    FileIdentity identity;
    std::shared_ptr<EVP_PKEY> key;
};

// A file changed twice within the file system's timestamp resolution can keep its modification
// time (and size); only a file left alone for longer than this is kept, so any later change shows.
constexpr time_t kSettledSeconds = 2;

bool settled(const FileIdentity& identity)
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return identity.modified.tv_sec + kSettledSeconds < now.tv_sec;
}

std::mutex mutex;
std::map<std::filesystem::path, Kept> kept;

// The file as it is now; refuses what is not a regular file, what others may open and what another
// account (not this process's, not root) owns.
FileIdentity ownerOnlyIdentity(const std::filesystem::path& file)
{
    struct stat info{};
    if (::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        ThrowKeyFileError("No se encuentra la clave privada de cifrado ", file, "");
    if ((info.st_mode & 077) != 0)
        ThrowKeyFileError("La clave privada de cifrado ", file, " es accesible para otros usuarios (debe tener permisos 600)");
    // Another account that owns the file may change it at will, whatever its mode says now.
    if (info.st_uid != ::geteuid() && info.st_uid != 0)
        ThrowKeyFileError("La clave privada de cifrado ", file, " pertenece a otra cuenta");
    return {info.st_dev, info.st_ino, info.st_size, info.st_mtim};
}

} // namespace

std::shared_ptr<EVP_PKEY> keptOwnerOnlyPrivateKey(const std::filesystem::path& file)
{
    const FileIdentity identity = ownerOnlyIdentity(file);
    {
        std::lock_guard lock(mutex);
        if (auto it = kept.find(file); it != kept.end() && it->second.identity == identity) return it->second.key;
    }
    // Parsed outside the lock: other keys stay usable meanwhile. The identity is taken again after
    // the read, so a file replaced while it was read is not kept under the old identity.
    std::shared_ptr<EVP_PKEY> key(readPrivateKey(file).release(), PkeyFree{});
    const FileIdentity after = ownerOnlyIdentity(file);
    std::lock_guard lock(mutex);
    if (after == identity && settled(identity))
        kept[file] = Kept{identity, key};
    else
        kept.erase(file);
    return key;
}

} // namespace kv::crypto
