#include "uikit/ClientStyle.h"

#include "runtime/ini/IniFile.h"
#include "runtime/os/Os.h"

#include <string>

namespace kv::uikit {
namespace {

// The user name becomes part of a file name: it must name a file in the folder, nothing else.
bool staysInFolder(std::string_view userName)
{
    return userName.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos
        && userName.find("..") == std::string_view::npos;
}

} // namespace

TcxLookAndFeelKind ReadClientStyle(const std::filesystem::path& folder, std::string_view userName)
{
    if (!staysInFolder(userName))
        return lfOffice11;
    const std::string fileName = "Cliente_" + std::string(userName) + ".ini";
    const auto path = os::findPathIgnoringCase(fileName, folder);
    if (!path)
        return lfOffice11;
    switch (IniFile(*path).readInteger("Estilos", "Estilo", 0)) {
    case 1: return lfStandard;
    case 2: return lfFlat;
    case 3: return lfUltraFlat;
    default: return lfOffice11;
    }
}

} // namespace kv::uikit
