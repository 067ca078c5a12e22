/*
 * Implements the launcher's file services on POSIX calls. GetTempDir and GetPersonalFolder return
 * a known folder or a registry value as a path, and GetFileVersionString forwards to
 * GetFileVersionText. DeleteFilesByMask splits the mask at its last "/" and refuses a folder part
 * with a ".." component. It then opens that folder once and removes each matching name relative to
 * the open descriptor, so every removal happens in the folder that was opened.
 */
#include "platform/files/FileUtils.h"

#include "platform/files/FileVersion.h"
#include "platform/files/WindowsMask.h"
#include "runtime/os/Os.h"
#include "runtime/registry/Registry.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <vector>

namespace kv {

namespace {

constexpr std::string_view ShellFoldersKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

std::string withSeparator(std::string folder)
{
    if (!folder.ends_with('/'))
        folder += '/';
    return folder;
}

// Splits on "/" and also checks the empty component after a final slash: "a/../" gives "a", "..",
// "" and returns true, while "a..b/" returns false.
bool hasParentComponent(std::string_view folder)
{
    std::size_t start = 0;
    while (start <= folder.size()) {
        std::size_t end = folder.find('/', start);
        if (end == std::string_view::npos)
            end = folder.size();
        if (folder.substr(start, end - start) == "..")
            return true;
        // After the last component start becomes size() + 1, which ends the loop.
        start = end + 1;
    }
    return false;
}

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

// The names in an open folder that match the mask, read before anything is deleted.
std::vector<std::string> matchingNames(DIR* dir, std::string_view pattern)
{
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir))
        if (files::maskMatches(pattern, entry->d_name))
            names.emplace_back(entry->d_name);
    return names;
}

// Removes one entry of the folder as a file. An entry that no longer exists counts as removed.
bool removeEntry(int folder, const std::string& name)
{
    struct stat info {};
    // AT_SYMLINK_NOFOLLOW stats a link itself, so a link, even one to a folder, is removed as a
    // file and its target is left untouched.
    if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    // Folders, "." and ".." among them, are left in place and reported as not deleted.
    if (S_ISDIR(info.st_mode))
        return false;
    // unlinkat without AT_REMOVEDIR never removes a folder, even one that replaced the file since.
    return ::unlinkat(folder, name.c_str(), 0) == 0 || errno == ENOENT;
}

} // namespace

std::string GetTempDir()
{
    return withSeparator(os::knownFolder(os::KnownFolder::Temp).string());
}

std::string GetPersonalFolder()
{
    try {
        if (auto key = RegistryKey::open(Hive::CurrentUser, ShellFoldersKey, RegistryKey::Mode::Read))
            if (auto value = key->readString("Personal"))
                return *value;
    } catch (const std::exception&) {
        // An unreadable hive is a missing key.
    }
    // Also reached when the key opens but has no readable "Personal" value.
    return os::knownFolder(os::KnownFolder::Personal).string();
}

std::string GetFileVersionString(std::string_view FileName)
{
    return GetFileVersionText(FileName);
}

bool DeleteFilesByMask(std::string_view Mask)
{
    if (Mask.find('\0') != std::string_view::npos)
        return false;
    const std::size_t slash = Mask.rfind('/');
    const std::string folder = slash == std::string_view::npos ? "." : std::string(Mask.substr(0, slash + 1));
    const std::string_view pattern = slash == std::string_view::npos ? Mask : Mask.substr(slash + 1);
    if (hasParentComponent(folder))
        return false;
    // A mask ending in "/" has an empty pattern, which matches nothing and so counts as success.
    if (pattern.empty())
        return true;

    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR;
    std::unique_ptr<DIR, DirCloser> dir(::fdopendir(fd));
    if (!dir) {
        ::close(fd);
        return false;
    }
    bool allDeleted = true;
    for (const std::string& name : matchingNames(dir.get(), pattern))
        allDeleted = removeEntry(::dirfd(dir.get()), name) && allDeleted;
    return allDeleted;
}

} // namespace kv
