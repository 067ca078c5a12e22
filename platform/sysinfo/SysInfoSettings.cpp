#include "platform/sysinfo/SysInfoSettings.h"

#include "platform/app/TKvApplication.h"
#include "runtime/core/Exceptions.h"
#include "runtime/ini/IniFile.h"

namespace kv::sysinfo {

namespace {

std::filesystem::path resolved(const std::filesystem::path& base, const std::string& value, const char* fallback)
{
    std::filesystem::path p = value.empty() ? std::filesystem::path(fallback) : std::filesystem::path(value);
    return p.is_absolute() ? p : base / p;
}

} // namespace

std::filesystem::path CommonDataFolder()
{
    return std::filesystem::path(TKvApplication::GetCommonDataFolder(""));
}

std::filesystem::path ServicesIniPath()
{
    return CommonDataFolder() / "Services.Ini";
}

SysInfoSettings LoadSysInfoSettings()
{
    const std::filesystem::path base = CommonDataFolder();
    const IniDocument ini = IniFile(base / "Services.Ini").load();
    const std::string section(kServicesSection);

    SysInfoSettings s;
    const int port = ini.readInteger(section, "Port", kDefaultPort);
    if (port < 1 || port > 65535)
        throw Exception("El puerto del servicio de información del sistema no es válido (" + std::to_string(port) + ")");
    s.port = static_cast<std::uint16_t>(port);
    const int timeout = ini.readInteger(section, "TimeoutMs", 5000);
    if (timeout < 1 || timeout > 600000)
        throw Exception("El tiempo de espera del servicio de información del sistema no es válido (" +
                        std::to_string(timeout) + ")");
    s.timeout = std::chrono::milliseconds(timeout);
    s.channelKeyFile = resolved(base, ini.readString(section, "KeyFile", ""), "Keys/SysInfoChannel.key");
    s.pidFile = resolved(base, ini.readString(section, "PidFile", ""), "Run/DaDuvErirOvuvara.pid");
    s.dictionaryKeyFile = resolved(base, ini.readString(section, "DictionaryKeyFile", ""), "Keys/Dictionary.pem");
    return s;
}

} // namespace kv::sysinfo
