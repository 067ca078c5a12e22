// The user's trash as the freedesktop trash layout has it: "$XDG_DATA_HOME/Trash" (else
// "~/.local/share/Trash"), each entry under files/ with its "<name>.trashinfo" under info/ holding
// the original path and the deletion time, so the desktop's trash can put it back.
//
// The info file is made first, exclusively: it reserves the name against other programs trashing at
// the same time. An entry on another file system is copied whole before its original goes.

#include "launcher/ui/TFrameFavoritosFiles.h"

#include <QByteArray>
#include <QDateTime>

#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <fcntl.h>
#include <unistd.h>

namespace kv::launcher {

namespace fs = std::filesystem;

namespace {

fs::path TrashFolder()
{
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data && fs::path(data).is_absolute())
        return fs::path(data) / "Trash";
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".local/share/Trash";
    return {};
}

bool MakePrivateFolder(const fs::path& folder)
{
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (!fs::is_directory(folder, ec))
        return false;
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
    return true;
}

std::string TrashInfo(const fs::path& original)
{
    const QByteArray path = QByteArray::fromStdString(original.string()).toPercentEncoding("/");
    return "[Trash Info]\nPath=" + path.toStdString() + "\nDeletionDate=" +
           QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddThh:mm:ss")).toStdString() + "\n";
}

// Reserves a free name in the trash by creating its info file; the name, or nothing.
std::optional<std::string> ReserveName(const fs::path& trash, const std::string& name, const std::string& info)
{
    for (int n = 1; n < 10000; ++n) {
        const std::string candidate = n == 1 ? name : name + "." + std::to_string(n);
        std::error_code ec;
        if (fs::exists(fs::symlink_status(trash / "files" / candidate, ec)))
            continue;
        const fs::path infoFile = trash / "info" / (candidate + ".trashinfo");
        const int fd = ::open(infoFile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return std::nullopt;
        }
        const bool written = ::write(fd, info.data(), info.size()) == static_cast<ssize_t>(info.size());
        ::close(fd);
        if (written)
            return candidate;
        fs::remove(infoFile, ec);
        return std::nullopt;
    }
    errno = 0;   // every name taken: no system error to tell
    return std::nullopt;
}

// The reason the entry did not go; empty when it went.
std::string TrashOne(const fs::path& trash, const fs::path& path)
{
    std::error_code ec;
    const fs::path original = fs::absolute(path, ec).lexically_normal();
    const fs::path name = original.filename();
    if (ec || name.empty() || !fs::exists(fs::symlink_status(original, ec)))
        return "el archivo no existe";
    errno = 0;
    const auto reserved = ReserveName(trash, name.string(), TrashInfo(original));
    if (!reserved)
        return errno != 0 ? std::generic_category().message(errno) : "la papelera no tiene lugar para él";
    const fs::path target = trash / "files" / *reserved;
    std::error_code ignored;
    fs::rename(original, target, ec);
    if (ec == std::errc::cross_device_link) {
        ec.clear();
        fs::copy(original, target, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
        if (ec) {
            fs::remove_all(target, ignored);
        } else {
            // Only after the whole copy stands in the trash; a part that cannot go stays, and the
            // caller hears that the entry did not go.
            fs::remove_all(original, ec);
            return ec ? ec.message() : std::string();
        }
    }
    if (ec) {
        fs::remove(trash / "info" / (*reserved + ".trashinfo"), ignored);
        return ec.message();
    }
    return {};
}

} // namespace

std::vector<MoveOutcome> MoveToTrash(const std::vector<fs::path>& paths)
{
    const fs::path trash = TrashFolder();
    const bool ready = !trash.empty() && MakePrivateFolder(trash) && MakePrivateFolder(trash / "files") &&
                       MakePrivateFolder(trash / "info");
    std::vector<MoveOutcome> kept;
    for (const auto& path : paths) {
        const std::string reason = ready ? TrashOne(trash, path) : "no se pudo preparar la papelera del usuario";
        if (!reason.empty())
            kept.push_back({path, false, reason});
    }
    return kept;
}

} // namespace kv::launcher
