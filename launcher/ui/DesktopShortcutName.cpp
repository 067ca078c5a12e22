#include "launcher/ui/DesktopShortcutName.h"

#include "runtime/text/Text.h"

#include <algorithm>
#include <string_view>

namespace kv::launcher {

namespace {

// "/" would leave the folder; a backslash is an ordinary character here, kept as the user's domain
// separator ("CENTRAL\ana").
constexpr std::string_view Removed = "><\":|&/";
constexpr std::size_t MaxFileName = 255;
constexpr std::string_view Extension = ".lnk";

// Cuts before a UTF-8 continuation byte never splits a character.
std::string cutAtCharacter(std::string text, std::size_t bytes)
{
    if (text.size() <= bytes) return text;
    while (bytes > 0 && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80) --bytes;
    text.resize(bytes);
    return text;
}

} // namespace

std::filesystem::path DesktopShortcutName(const std::filesystem::path& folder, const std::vector<std::string>& path,
                                          const std::string& moduleName, const std::string& companyName,
                                          const std::string& userName)
{
    std::string name;
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (i > 0) name += " - ";
        name += path[i];
    }
    name += " en el módulo " + moduleName + " en " + text::trim(companyName) + " con el usuario " + text::trim(userName);
    name.erase(std::remove_if(name.begin(), name.end(), [](char c) { return Removed.find(c) != std::string_view::npos; }),
               name.end());
    name = cutAtCharacter(std::move(name), MaxFileName - Extension.size());
    return folder / (name + std::string(Extension));
}

} // namespace kv::launcher
