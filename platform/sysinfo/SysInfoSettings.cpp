#include "platform/sysinfo/SysInfoSettings.h"

#include "platform/app/TKvApplication.h"
#include "runtime/core/Exceptions.h"
#include "runtime/ini/IniFile.h"

#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <time.h>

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

namespace {

// What tells one state of the settings file from another without reading it.
struct FileStamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};

    bool operator==(const FileStamp& o) const
    {
        return exists == o.exists && device == o.device && inode == o.inode && size == o.size &&
               modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
    }
};

FileStamp stampOf(const std::filesystem::path& file)
{
    struct stat info{};
    if (::stat(file.c_str(), &info) != 0) return {};
    return {true, info.st_dev, info.st_ino, info.st_size, info.st_mtim};
}

// A file changed twice within the file system's timestamp resolution can keep its stamp: only one
// left alone for longer than this is trusted to show its next change.
bool settled(const FileStamp& stamp)
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return !stamp.exists || stamp.modified.tv_sec + 2 < now.tv_sec;
}

struct KeptSettings {
    std::filesystem::path file;
    FileStamp stamp;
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
    return s;
}

} // namespace

// Callers ask on every remote call and every deciphered password: the file is parsed again only
// when it changed. Settings that fail to load are never kept.
SysInfoSettings LoadSysInfoSettings()
{
    const std::filesystem::path base = CommonDataFolder();
    const std::filesystem::path file = base / "Services.Ini";
    const FileStamp stamp = stampOf(file);
    {
        std::lock_guard lock(keptMutex);
        if (kept && kept->file == file && kept->stamp == stamp) return kept->settings;
    }
    SysInfoSettings settings = readSettings(base);
    std::lock_guard lock(keptMutex);
    if (settled(stamp) && stampOf(file) == stamp)
        kept = KeptSettings{file, stamp, settings};
    else
        kept.reset();
    return settings;
}

} // namespace kv::sysinfo
