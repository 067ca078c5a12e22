/*
 * Reads the [Vostrel] section of the services ini file into an ObjectSettings: key paths are
 * resolved against the ini's folder, the configured computer name is checked against the
 * descriptor's server part, and the sign-on back-off and company-status times are clamped into
 * their ranges. KeptObjectSettings keeps the file's location and its parsed settings behind one
 * static mutex, so session methods can ask on every call. ComputerName and ServerComputerName take
 * the name from the settings, then the current object context, then the system, and cut it to 49
 * bytes.
 */
#include "server/objects/ObjectSettings.h"

#include "platform/app/TKvApplication.h"
#include "runtime/complus/ObjectContext.h"
#include "runtime/core/Seams.h"
#include "runtime/ini/IniFile.h"
#include "runtime/os/FileStamp.h"
#include "runtime/os/Os.h"
#include "runtime/text/Text.h"
#include "server/objects/ClientDescriptor.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <optional>

namespace kv::objects {

namespace {

constexpr std::string_view Section = "Vostrel";
constexpr std::size_t ComputerNameLimit = 49;

// An empty value takes the fallback, and a relative path is joined to base: with base D and no
// key, the result is D/Keys/DescriptorTag.pem.
std::filesystem::path resolved(const std::filesystem::path& base, const std::string& value, const char* fallback)
{
    std::filesystem::path p = value.empty() ? std::filesystem::path(fallback) : std::filesystem::path(value);
    return p.is_absolute() ? p : base / p;
}

// The descriptors this server makes carry its name cut to their server part, and the ownership
// test compares that part with the whole name: a longer name would own none of its own sessions.
std::string checkedComputerName(const std::filesystem::path& servicesIni, std::string name)
{
    // A name exactly ServerPartWidth bytes long passes; the check runs on the trimmed name, so
    // surrounding blanks do not count.
    if (name.size() > ServerPartWidth)
        throw EObjectSettings("Valor no válido en [" + std::string(Section) + "] ComputerName de " +
                              servicesIni.string() + ": \"" + name + "\" (el nombre admite hasta " +
                              std::to_string(ServerPartWidth) + " bytes)");
    return name;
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
    settings.computerName = checkedComputerName(servicesIni, text::trim(ini.readString(Section, "ComputerName", "")));
    guard::GuessLimits& backOff = settings.signOnBackOff;
    // A missing key keeps the default already in GuessLimits.
    backOff.freeFailures = std::clamp(ini.readInteger(Section, "SignOnFailures", backOff.freeFailures), 1, 100);
    const int first = std::clamp(ini.readInteger(Section, "SignOnBackOff", 1), 1, 3600);
    // The limit is clamped to at least the first window: SignOnBackOff=600 with
    // SignOnBackOffLimit=300 gives a longest window of 600.
    const int longest = std::clamp(ini.readInteger(Section, "SignOnBackOffLimit", 300), first, 86400);
    backOff.firstWindow = std::chrono::seconds(first);
    backOff.longestWindow = std::chrono::seconds(longest);
    settings.companyStatusKept = std::chrono::seconds(
        std::clamp(ini.readInteger(Section, "CompanyStatusKept", int(settings.companyStatusKept.count())), 0, 60));
    return settings;
}

// Session methods ask on every call. Where the file lives (a registry and folder look-up) is
// trusted for a second; the file itself is looked at every time and parsed again only when it
// changed, so an edit shows at the next call.
ObjectSettings KeptObjectSettings()
{
    struct Kept {
        std::optional<std::string> root;
        std::filesystem::path file;
        std::chrono::steady_clock::time_point located;
        os::FileStamp stamp;
        std::optional<ObjectSettings> settings;
    };
    static std::mutex mutex;
    static std::optional<Kept> kept;
    constexpr std::chrono::seconds trustedPlace{1};

    // The root variable is part of the cache key, so changing it stops the trusted location from
    // being reused.
    const std::optional<std::string> root = os::environmentVariable("KOVEX_ROOT");
    const auto now = clock().steadyNow();
    std::filesystem::path file;
    {
        std::lock_guard lock(mutex);
        if (kept && kept->root == root && now - kept->located < trustedPlace) file = kept->file;
    }
    if (file.empty()) {
        file = ObjectSettingsPath();
        std::lock_guard lock(mutex);
        // A new root or path starts a fresh entry and drops the parsed settings of the old file.
        if (!kept || kept->root != root || kept->file != file) kept = Kept{root, file, now, {}, {}};
        kept->located = now;
    }
    // The stamp is taken outside the lock, so the file system call does not hold up other callers.
    const os::FileStamp stamp = os::stampOf(file);
    {
        std::lock_guard lock(mutex);
        if (kept && kept->file == file && kept->settings && kept->stamp == stamp) return *kept->settings;
    }
    // Parsing runs unlocked, so concurrent callers may each parse the same file. All of them
    // return their own result.
    ObjectSettings settings = LoadObjectSettings(file);
    std::lock_guard lock(mutex);
    // If another call moved the entry to a different file in the meantime, this result is returned
    // without being kept.
    if (kept && kept->file == file) {
        // Settings are kept only when the stamp is settled and the file did not change during the
        // parse. Otherwise the kept copy is cleared, so the next call parses again.
        const bool keep = os::settled(stamp) && os::stampOf(file) == stamp;
        kept->stamp = stamp;
        kept->settings = keep ? std::optional<ObjectSettings>(settings) : std::nullopt;
    }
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
    // The context's name is used only when nothing is configured. It goes through ComputerName, so
    // the same 49-byte cut applies.
    if (settings.computerName.empty())
        if (const ObjectContext* context = ObjectContext::Current(); context && !context->ComputerName().empty()) {
            ObjectSettings named;
            named.computerName = context->ComputerName();
            return ComputerName(named);
        }
    return ComputerName(settings);
}

std::string ComputerName()
{
    // Reads the file on every call, without the kept copy, and can throw EObjectSettings.
    return ComputerName(LoadObjectSettings());
}

} // namespace kv::objects
