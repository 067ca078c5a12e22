#include "launcher/ui/MenuSettingsClaim.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace kv::launcher {

std::unique_ptr<MenuSettingsClaim> MenuSettingsClaim::Take(const std::filesystem::path& lockFile)
{
    // Owner-only like the settings beside it; a link in its place is not followed.
    const int descriptor = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor < 0) return nullptr;
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        ::close(descriptor);
        return nullptr;
    }
    return std::unique_ptr<MenuSettingsClaim>(new MenuSettingsClaim(descriptor));
}

MenuSettingsClaim::~MenuSettingsClaim()
{
    ::close(descriptor_);
}

} // namespace kv::launcher
