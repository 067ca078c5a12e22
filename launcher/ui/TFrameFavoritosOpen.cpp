// Opening an entry of the favourites panel. A desktop entry made for a menu item (dragged out of
// the window's tree) starts its program as the window starts the item: through the launcher's own
// program start, with the entry's arguments and working folder. An Internet shortcut opens its
// address; any other document goes to the desktop's opener. The reason of a failure is returned,
// in the words the user reads.

#include "launcher/ui/TFrameFavoritos.h"

#include "launcher/core/RunProgram.h"
#include "platform/app/ShellLink.h"
#include "runtime/os/ShellExecute.h"

#include <QDesktopServices>

#include <fstream>

namespace kv::launcher {

namespace fs = std::filesystem;

namespace {

constexpr std::intptr_t ShellSuccess = 32;   // the shell's answers above it mean started
constexpr std::uintmax_t MaxShortcutBytes = 64 * 1024;

std::string LowerExtension(const fs::path& path)
{
    std::string extension = path.extension().string();
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return extension;
}

// The address of an Internet shortcut file: its "URL=" line (the key in any case), or nothing.
std::optional<std::string> ShortcutAddress(const fs::path& file)
{
    std::error_code ec;
    if (fs::file_size(file, ec) > MaxShortcutBytes || ec)
        return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() > 4 && (line[0] == 'U' || line[0] == 'u') && (line[1] == 'R' || line[1] == 'r') &&
            (line[2] == 'L' || line[2] == 'l') && line[3] == '=')
            return line.substr(4);
    }
    return std::nullopt;
}

} // namespace

std::string TFrameFavoritos::OpenFailure(const fs::path& path)
{
    const std::string extension = LowerExtension(path);
    if (extension == ".desktop") {
        const std::optional<ShellLink> link = ReadShellLink(path);
        if (!link || link->target.empty())
            return "el acceso directo no indica ningún programa.";
        const std::intptr_t result = ShellExecuteProgram(0, "open", link->target, installationId_, os::ShowNormal,
                                                         link->workingFolder, link->arguments);
        return result > ShellSuccess ? std::string() : ShellResultDetail(result);
    }
    if (extension == ".url") {
        const std::optional<std::string> address = ShortcutAddress(path);
        const QUrl url(QString::fromStdString(address.value_or(std::string())), QUrl::StrictMode);
        if (!address || address->empty() || !url.isValid())
            return "el acceso a Internet no tiene una dirección válida.";
        const bool opened = options_.openAddress ? options_.openAddress(url) : QDesktopServices::openUrl(url);
        return opened ? std::string() : "no hay un navegador que abra la dirección " + *address + ".";
    }
    const std::intptr_t result = options_.openDocument
                                     ? options_.openDocument(path)
                                     : os::ShellExecute(0, "open", path.string(), "", path.parent_path().string(),
                                                        os::ShowNormal);
    return result > ShellSuccess ? std::string() : ShellResultDetail(result);
}

} // namespace kv::launcher
