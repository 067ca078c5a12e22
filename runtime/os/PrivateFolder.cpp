#include "runtime/os/PrivateFolder.h"

#include "runtime/os/InstallFolders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace kv::os {

namespace {

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

} // namespace

FolderCheck CheckPrivateFolder(const std::filesystem::path& folder, bool narrow)
{
    const std::filesystem::path name = folder.empty() ? "." : folder;
    // O_NOFOLLOW refuses a link in the last place (ELOOP); O_DIRECTORY anything but a folder.
    const Descriptor fd(::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0) return errno == ENOENT ? FolderCheck::Missing : FolderCheck::NotAFolder;
    struct stat facts {};
    if (::fstat(fd.get(), &facts) != 0 || !S_ISDIR(facts.st_mode)) return FolderCheck::NotAFolder;
    if (facts.st_uid != ::geteuid()) return FolderCheck::OtherAccount;
    if ((facts.st_mode & 077) == 0) return FolderCheck::Private;
    return narrow && ::fchmod(fd.get(), 0700) == 0 ? FolderCheck::Private : FolderCheck::OpenToOthers;
}

FolderCheck MakePrivateFolder(const std::filesystem::path& folder)
{
    if (!folder.empty() && folder.has_parent_path()) {
        MakeFolders(folder.parent_path());   // a parent that cannot be made shows as a missing folder below
    }
    // Made owner-only from the start; an existing one (or anything in its place) is checked below.
    if (!folder.empty()) ::mkdir(folder.c_str(), 0700);
    return CheckPrivateFolder(folder, true);
}

} // namespace kv::os
