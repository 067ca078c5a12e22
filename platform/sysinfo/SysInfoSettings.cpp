/*
 * Reads the [SysInfoService] section of Services.Ini into SysInfoSettings and keeps the last parse
 * for the process, keyed by the file's path and FileStamp. LoadSysInfoSettings compares the
 * current stamp with the kept one under keptMutex. It parses outside the lock with readSettings,
 * then decides under the lock whether the new result may be kept.
 */
#include "platform/sysinfo/SysInfoSettings.h"

#include "platform/app/TKvApplication.h"
#include "runtime/core/Exceptions.h"
#include "runtime/ini/IniFile.h"
#include "runtime/os/FileStamp.h"

#include <mutex>
#include <optional>

namespace kv::sysinfo {

namespace {

// An empty value takes the fallback, and a relative path is joined to base. With base /data, ""
// and fallback "Keys/a.key" give /data/Keys/a.key, while "/etc/a.key" stays as it is.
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

namespace {

// The path is compared as well as the stamp, so a different common data folder forces a new parse
// even when the stamps match.
struct KeptSettings {
    std::filesystem::path file;
    os::FileStamp stamp;
    SysInfoSettings settings;
};

std::mutex keptMutex;
std::optional<KeptSettings> kept;

SysInfoSettings readSettings(const std::filesystem::path& base)
{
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
    const std::string unixSocket = ini.readString(section, "UnixSocket", "");
    // Only a non-empty value is resolved. An empty one passed through resolved would become the
    // base folder itself, and unixSocket must stay empty to mean none.
    if (!unixSocket.empty()) s.unixSocket = resolved(base, unixSocket, "");
    return s;
}

} // namespace

// Callers ask on every remote call and every deciphered password: the file is parsed again only
// when it changed. Settings that fail to load are never kept.
SysInfoSettings LoadSysInfoSettings()
{
    const std::filesystem::path base = CommonDataFolder();
    const std::filesystem::path file = base / "Services.Ini";
    const os::FileStamp stamp = os::stampOf(file);
    {
        std::lock_guard lock(keptMutex);
        if (kept && kept->file == file && kept->stamp == stamp) return kept->settings;
    }
    // The lock is not held while parsing, so two threads that miss at the same time may both
    // parse, and either result may end up kept.
    SysInfoSettings settings = readSettings(base);
    std::lock_guard lock(keptMutex);
    // The stamp was taken before parsing. The result is kept only when os::settled accepts that
    // stamp and the file still has it, so a parse of a file rewritten in the meantime is not kept
    // under the old stamp.
    if (os::settled(stamp) && os::stampOf(file) == stamp)
        kept = KeptSettings{file, stamp, settings};
    else
        kept.reset();
    return settings;
}

} // namespace kv::sysinfo
