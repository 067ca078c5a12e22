#include "runtime/os/InstallFolders.h"

#include <sys/stat.h>

namespace kv::os {

bool MakeFolders(const std::filesystem::path& folder, mode_t mode)
{
    if (folder.empty()) return false;
    std::filesystem::path made;
    for (const auto& part : folder.lexically_normal()) {
        made /= part;
        if (part.empty() || part == "/" || part == "." || part == "..") continue;
        ::mkdir(made.c_str(), mode);   // an existing one (or a failure) shows in the check below
    }
    std::error_code error;
    return std::filesystem::is_directory(folder, error);
}

} // namespace kv::os
