#include "launcher/ui/TFrameFavoritosFiles.h"

#include "platform/app/TKvApplication.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <system_error>

#include <unistd.h>

namespace kv::launcher {

namespace fs = std::filesystem;

namespace {

// The characters no file name of the suite may hold, whatever the file system allows: names must
// survive a copy to a shared folder of the other platform.
constexpr std::string_view ForbiddenNameChars = "\\/:*?\"<>|";

bool HasControlCharacter(std::string_view text)
{
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F)
            return true;
    return false;
}

bool Exists(const fs::path& path)
{
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

// A name in the destination folder that no one else uses, where an entry is put together before it
// takes its own name; a leading dot keeps it out of the view meanwhile.
fs::path StagingName(const fs::path& folder, const fs::path& name)
{
    static std::atomic<unsigned> counter{0};
    return folder / (".kv-moving-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
                     name.string());
}

// Brings `source` to `staged` in the destination folder: a rename when both lie on one file system,
// else a full copy (the source stays until the caller has the copy in place).
bool Stage(const fs::path& source, const fs::path& staged, bool& copied, std::string& error)
{
    std::error_code ec;
    fs::rename(source, staged, ec);
    if (!ec)
        return true;
    if (ec != std::errc::cross_device_link) {
        error = ec.message();
        return false;
    }
    fs::copy(source, staged, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
    if (ec) {
        error = ec.message();
        std::error_code ignored;
        fs::remove_all(staged, ignored);
        return false;
    }
    copied = true;
    return true;
}

MoveOutcome MoveOne(const fs::path& source, const fs::path& folder, const ReplaceQuestion& askReplace)
{
    MoveOutcome outcome{source, false, {}};
    const fs::path name = source.lexically_normal().filename();
    std::error_code ec;
    if (name.empty() || !Exists(source)) {
        outcome.error = "el archivo no existe";
        return outcome;
    }
    if (fs::equivalent(source.parent_path().empty() ? fs::path(".") : source.parent_path(), folder, ec))
        return outcome;   // already here
    if (fs::is_directory(fs::symlink_status(source, ec)) && PathInside(folder, source)) {
        outcome.error = "una carpeta no puede moverse dentro de sí misma";
        return outcome;
    }
    const fs::path target = folder / name;
    const bool replacing = Exists(target);
    if (replacing && !(askReplace && askReplace(name.string())))
        return outcome;

    const fs::path staged = StagingName(folder, name);
    bool copied = false;
    if (!Stage(source, staged, copied, outcome.error))
        return outcome;
    // A file over a file is replaced in one rename; anything else needs the old entry gone first.
    ec.clear();
    if (replacing && (fs::is_directory(fs::symlink_status(target, ec)) || fs::is_directory(fs::symlink_status(staged, ec))))
        fs::remove_all(target, ec);
    if (!ec)
        fs::rename(staged, target, ec);
    if (ec) {
        outcome.error = ec.message();
        std::error_code ignored;
        if (copied) fs::remove_all(staged, ignored);       // the source is still whole
        else fs::rename(staged, source, ignored);           // put it back
        return outcome;
    }
    if (copied)
        fs::remove_all(source, ec);   // only now: the copy stands complete under its name
    outcome.moved = true;
    return outcome;
}

} // namespace

bool PathInside(const fs::path& path, const fs::path& folder)
{
    std::error_code ec;
    const fs::path a = fs::weakly_canonical(path, ec);
    const fs::path b = fs::weakly_canonical(folder, ec);
    return std::mismatch(b.begin(), b.end(), a.begin(), a.end()).first == b.end();
}

fs::path FavouritesFolder(const std::string& installationId)
{
    const std::string common = TKvApplication::GetCommonDataFolder(installationId);
    if (common.empty())
        return {};
    fs::path folder = fs::path(common) / "Mis Procesos";
    std::error_code ec;
    fs::create_directories(folder, ec);
    return fs::is_directory(folder, ec) ? folder : fs::path();
}

std::optional<std::string> InternetShortcutFileName(const std::string& title)
{
    if (title.empty() || title == "." || title == ".." || HasControlCharacter(title) ||
        title.find_first_of(ForbiddenNameChars) != std::string::npos)
        return std::nullopt;
    return title + ".url";
}

std::string InternetShortcutContent(const std::string& url)
{
    return "[InternetShortcut]\r\nURL=" + url + "\r\n";
}

bool WriteInternetShortcut(const fs::path& folder, const std::string& title, const std::string& url,
                           const ReplaceQuestion& askReplace)
{
    const auto name = InternetShortcutFileName(title);
    if (!name || url.empty() || HasControlCharacter(url))
        return false;
    const fs::path target = folder / *name;
    if (Exists(target) && !(askReplace && askReplace(*name)))
        return false;
    const fs::path staged = StagingName(folder, *name);
    {
        std::ofstream out(staged, std::ios::binary | std::ios::trunc);
        out << InternetShortcutContent(url);
        out.close();
        if (!out) {
            std::error_code ignored;
            fs::remove(staged, ignored);
            return false;
        }
    }
    std::error_code ec;
    fs::rename(staged, target, ec);
    if (ec)
        fs::remove(staged, ec);
    return !ec;
}

std::vector<MoveOutcome> MoveIntoFolder(const std::vector<fs::path>& sources, const fs::path& folder,
                                        const ReplaceQuestion& askReplace)
{
    std::vector<MoveOutcome> outcomes;
    for (const auto& source : sources)
        outcomes.push_back(MoveOne(source, folder, askReplace));
    return outcomes;
}

std::string MoveFailureText(const std::vector<MoveOutcome>& outcomes, bool toTrash)
{
    std::string text;
    for (const MoveOutcome& outcome : outcomes) {
        if (outcome.moved || outcome.error.empty())
            continue;
        if (!text.empty())
            text += "\n";
        const std::string name = outcome.source.lexically_normal().filename().string();
        text += (toTrash ? "No se pudo enviar \"" + name + "\" a la papelera: "
                         : "No se pudo mover \"" + name + "\" a Favoritos: ") +
                outcome.error;
    }
    return text;
}

} // namespace kv::launcher
