#include "server/objects/ObjectSettings.h"

#include "platform/app/TKvApplication.h"
#include "runtime/complus/ObjectContext.h"
#include "runtime/core/Seams.h"
#include "runtime/ini/IniFile.h"
#include "runtime/os/FileStamp.h"
#include "runtime/text/Text.h"

#include <mutex>
#include <optional>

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

ObjectSettings KeptObjectSettings()
{
    struct Kept {
        std::filesystem::path file;
        os::FileStamp stamp;
        ObjectSettings settings;
    };
    static std::mutex mutex;
    static std::optional<Kept> kept;

    const std::filesystem::path file = ObjectSettingsPath();
    const os::FileStamp stamp = os::stampOf(file);
    {
        std::lock_guard lock(mutex);
        if (kept && kept->file == file && kept->stamp == stamp) return kept->settings;
    }
    ObjectSettings settings = LoadObjectSettings(file);
    std::lock_guard lock(mutex);
    if (os::settled(stamp) && os::stampOf(file) == stamp)
        kept = Kept{file, stamp, settings};
    else
        kept.reset();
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

std::string ServerComputerName(const ObjectSettings& settings)
{
    if (settings.computerName.empty())
        if (const ObjectContext* context = ObjectContext::Current(); context && !context->ComputerName().empty())
            return ComputerName(ObjectSettings{{}, {}, context->ComputerName()});
    return ComputerName(settings);
}

std::string ComputerName()
{
    return ComputerName(LoadObjectSettings());
}

} // namespace kv::objects
