#include "server/objects/ObjectSettings.h"

#include "platform/app/TKvApplication.h"
#include "runtime/core/Seams.h"
#include "runtime/ini/IniFile.h"
#include "runtime/text/Text.h"

namespace kv::objects {

namespace {

constexpr std::string_view Section = "Vostrel";
constexpr std::size_t ComputerNameLimit = 49;

std::filesystem::path resolved(const std::filesystem::path& base, const std::string& value, const char* fallback)
{
    std::filesystem::path p = value.empty() ? std::filesystem::path(fallback) : std::filesystem::path(value);
    return p.is_absolute() ? p : base / p;
}

} // namespace

std::filesystem::path ObjectSettingsPath()
{
    return std::filesystem::path(TKvApplication::GetCommonDataFolder("")) / "Services.Ini";
}

ObjectSettings LoadObjectSettings()
{
    return LoadObjectSettings(ObjectSettingsPath());
}

ObjectSettings LoadObjectSettings(const std::filesystem::path& servicesIni)
{
    const IniFile ini(servicesIni);
    const std::filesystem::path base = servicesIni.parent_path();
    ObjectSettings settings;
    settings.descriptorTagKeyFile =
        resolved(base, ini.readString(Section, "DescriptorTagKeyFile", ""), "Keys/DescriptorTag.pem");
    settings.descriptorLongKeyFile =
        resolved(base, ini.readString(Section, "DescriptorLongKeyFile", ""), "Keys/DescriptorLong.pem");
    settings.computerName = text::trim(ini.readString(Section, "ComputerName", ""));
    return settings;
}

std::string ComputerName(const ObjectSettings& settings)
{
    std::string name = settings.computerName;
    if (name.empty()) {
        // A name the system cannot give must not stop a session method: no name owns no session.
        try {
            name = computerNameSource().computerName();
        } catch (...) {
            return {};
        }
    }
    if (name.size() > ComputerNameLimit) name.resize(ComputerNameLimit);
    return name;
}

std::string ComputerName()
{
    return ComputerName(LoadObjectSettings());
}

} // namespace kv::objects
