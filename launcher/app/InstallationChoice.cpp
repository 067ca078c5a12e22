#include "launcher/app/InstallationChoice.h"

#include "runtime/core/Exceptions.h"
#include "runtime/ini/IniFile.h"
#include "runtime/text/Text.h"

namespace kv::launcher {
namespace {

bool IsLetterOrDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::string FromIni(const std::filesystem::path& programFolder)
{
    const IniFile ini(programFolder / LauncherIniName);
    return text::trim(ini.readString(LauncherIniSection, LauncherIniInstallationKey, ""));
}

} // namespace

bool IsInstallationId(std::string_view text)
{
    if (text.size() != 10 || text[6] != '/') return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (i != 6 && !IsLetterOrDigit(text[i])) return false;
    return true;
}

std::string ChooseInstallation(std::string_view parameter1, const std::filesystem::path& programFolder,
                               const std::function<std::vector<std::string>()>& clientKeys)
{
    // A named installation is the one wanted: one that cannot exist is an error naming it, never
    // replaced by another. Only an absent one is looked for elsewhere.
    const std::string named = text::trim(parameter1);
    if (!named.empty()) {
        if (!IsInstallationId(named)) throw Exception("La instalación \"" + named + "\" no existe.");
        return named;
    }
    const std::string fromIni = FromIni(programFolder);
    if (!fromIni.empty()) {
        // A bad value is reported rather than passed over: the file was written to choose.
        if (!IsInstallationId(fromIni))
            throw Exception("La instalación \"" + fromIni + "\" de " + (programFolder / LauncherIniName).string() +
                            " no es válida.");
        return fromIni;
    }
    const std::vector<std::string> keys = clientKeys();
    if (keys.size() != 1)
        throw Exception(keys.empty() ? "El servicio de información del sistema no conoce ninguna instalación."
                                     : "No se indicó la instalación y el servicio de información del sistema "
                                       "conoce varias.");
    return keys.front();
}

} // namespace kv::launcher
