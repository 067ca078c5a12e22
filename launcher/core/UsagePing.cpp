/*
 * Decides whether a usage ping is due and, if so, assembles it. It finds the user's settings file,
 * reads the consent and the last ping day, and validates the configured address. It then collects
 * the machine facts into a line-per-key text and hands everything to a TPingClientThread.
 * DoPingKovex is the single entry point that chains these steps and keeps every failure inside its
 * own log.
 */
#include "launcher/core/UsagePing.h"

#include "launcher/core/MenuPlatformAdapter.h"
#include "launcher/core/TPingClientThread.h"
#include "platform/app/TKvSystemInfo.h"
#include "platform/log/TLogFile.h"
#include "runtime/delphi/Delphi.h"
#include "runtime/ini/IniFile.h"
#include "runtime/os/Os.h"
#include "runtime/registry/Registry.h"

#include <QLocale>
#include <QUrl>

#include <cmath>
#include <cstdlib>

namespace kv::launcher {
namespace {

// A value of one line of the ping text cannot start another line.
std::string OneLine(std::string text)
{
    // NUL is replaced along with CR and LF, so a value cannot split or cut short the line it sits
    // on.
    for (char& c : text)
        if (c == '\r' || c == '\n' || c == '\0') c = ' ';
    return text;
}

} // namespace

std::optional<std::filesystem::path> ClientSettingsFile(const std::filesystem::path& folder, std::string_view userName)
{
    // The NUL is passed with an explicit length of 3, because a plain C string would stop before
    // it. Any separator or ".." is rejected before a path is formed.
    if (userName.empty() || userName.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos ||
        userName.find("..") != std::string_view::npos)
        return std::nullopt;
    const std::string fileName = "Cliente_" + std::string(userName) + ".ini";
    // An existing file whose name differs only in case is preferred. Otherwise the exact name is
    // returned even if no such file exists yet.
    if (auto found = os::findPathIgnoringCase(fileName, folder)) return *found;
    return folder / fileName;
}

std::string ClientSettingsFolder(IMenuPlatformAdapter& adapter)
{
    return adapter.GetWorkingDir();
}

PingSettings ReadPingSettings(const std::filesystem::path& file)
{
    const IniFile ini(file);
    PingSettings settings;
    settings.enabled = ini.readBool(PingSection, PingEnabledKey, true);
    settings.lastDay = ini.readInteger(PingSection, PingLastDayKey, 0);
    return settings;
}

int TodayDayNumber()
{
    // The floor drops the time-of-day fraction, so two moments on the same local day give the same
    // number.
    return static_cast<int>(std::floor(Now()));
}

bool PingDue(const PingSettings& settings, int today)
{
    // For example, with last day 45000, today 45001 is not due but 45002 is. The default 0 is
    // always due, and a stored 45010 with today 45001 is due too.
    return settings.enabled && std::llabs(static_cast<long long>(today) - settings.lastDay) > 1;
}

std::optional<std::string> UsagePingAddress()
{
    const auto key = RegistryKey::open(Hive::LocalMachine, PingAddressKey, RegistryKey::Mode::Read);
    const auto text = key ? key->readString(PingAddressValue) : std::nullopt;
    if (!text) return std::nullopt;
    // The value is trimmed and then parsed strictly. Any parse error makes isValid() false below.
    const QUrl url(QString::fromStdString(*text).trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != "http" && scheme != "https") || url.host().isEmpty() ||
        !url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment())
        return std::nullopt;
    // The returned text is Qt's re-serialised URL, not the raw registry string.
    return url.toString().toStdString();
}

std::string PingEndpoint(std::string_view address)
{
    std::string endpoint(address);
    while (!endpoint.empty() && endpoint.back() == '/') endpoint.pop_back();
    return endpoint + "/brping/Bin";
}

std::string SystemLanguageName()
{
    const QLocale system = QLocale::system();
    // The C locale has no real language, so it is reported as empty rather than by its name.
    if (system.language() == QLocale::C) return {};
    return system.nativeLanguageName().toStdString();
}

PingFacts CollectPingFacts()
{
    const TWindowsVersion os = TKvSystemInfo::GetWindowsVersion();
    const TProcessorInfo cpu = TKvSystemInfo::GetProcessorInfo();
    return {TKvSystemInfo::GetMachineId(),
            std::to_string(TKvSystemInfo::GetMemoryMB().Total),
            os.ProductName,
            os.Version,
            os.ServicePack,
            SystemLanguageName(),
            cpu.Name,
            cpu.Identifier};
}

std::string BuildPingText(const PingFacts& facts)
{
    const std::pair<const char*, const std::string*> lines[] = {
        {"TERMINAL=", &facts.terminal},     {"RAM=", &facts.ram},
        {"SO_NAME=", &facts.osName},        {"SO_VERSION=", &facts.osVersion},
        {"SO_SERVICEPACK=", &facts.osServicePack}, {"SO_LANGUAGE=", &facts.osLanguage},
        {"CPU_DESC=", &facts.cpuDescription}, {"CPU_IDENT=", &facts.cpuIdentifier}};
    std::string text;
    for (const auto& [key, value] : lines) {
        // CR LF goes between lines only, so the text has no trailing line break.
        if (!text.empty()) text += "\r\n";
        text += key + OneLine(*value);
    }
    return text;
}

std::unique_ptr<TPingClientThread> DoPingKovex(const std::filesystem::path& clientFolder, std::string_view userName,
                                               const std::string& platformVersion)
{
    static constexpr const char* title = "TfrmMenuKovex.DoPingKovex";
    LogFile().WriteLog(ltStart, title);
    std::unique_ptr<TPingClientThread> thread;
    try {
        const auto file = ClientSettingsFile(clientFolder, userName);
        const auto address = UsagePingAddress();
        // The settings file is read only when both a file name and an address exist, so an
        // unconfigured machine never touches the file.
        if (file && address && PingDue(ReadPingSettings(*file), TodayDayNumber()))
            thread = std::make_unique<TPingClientThread>(
                TPingClientThread::Job{platformVersion, BuildPingText(CollectPingFacts()), *file, PingEndpoint(*address)});
    } catch (const std::exception& e) {
        // Any standard exception from the lookups, the facts or the thread's creation is only
        // logged, and the null pointer is returned.
        LogFile().WriteException(ltFail, title, e);
    }
    LogFile().WriteLog(ltDown, title);
    return thread;
}

} // namespace kv::launcher
