#pragma once
// The usage ping: at most once in two days per user, a short text about the workstation goes to
// the maker's ping service on a thread of its own (TPingClientThread.h), and the day is kept in the
// user's client settings file "Cliente_<user>.ini", section [Ping]: Habilitado (the user's consent,
// default on) and FechaUltimoPing (the day number of the last ping that got through, default 0).
//
// Nothing leaves the machine unless a ping address is configured (there is none built in) and the
// user's consent is on. The address is the machine setting "Direccion" under
// "\SOFTWARE\Kovex\Talvo\Ping" (an http or https URL without user information); the call goes to
// its path "/brping/Bin".

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kv::launcher {

class IMenuPlatformAdapter;
class TPingClientThread;

inline constexpr const char* PingSection = "Ping";
inline constexpr const char* PingEnabledKey = "Habilitado";
inline constexpr const char* PingLastDayKey = "FechaUltimoPing";
inline constexpr const char* PingAddressKey = "\\SOFTWARE\\Kovex\\Talvo\\Ping";
inline constexpr const char* PingAddressValue = "Direccion";

// "Cliente_<user>.ini" in `folder` (an existing file found ignoring case); nothing for a user name
// that could leave the folder ("/", "\", "..", NUL) or an empty one.
std::optional<std::filesystem::path> ClientSettingsFile(const std::filesystem::path& folder,
                                                        std::string_view userName);

// The folder of the user's client settings file: the adapter's working folder, where the main
// window reads the same file's [Estilos].
std::string ClientSettingsFolder(IMenuPlatformAdapter& adapter);

struct PingSettings {
    bool enabled = true;
    int lastDay = 0;
};
// Missing or unreadable values read as their defaults; nothing is written.
PingSettings ReadPingSettings(const std::filesystem::path& file);

// Today's local day number counted from 30 December 1899 (through the clock seam).
int TodayDayNumber();
// A ping is due when it is allowed and more than one whole day lies between the last ping and
// today (either way, so a date from a clock that ran ahead does not block pings for good).
bool PingDue(const PingSettings& settings, int today);

// The configured ping address, checked: an http or https URL with a host and no user information.
// Nothing when unset or not acceptable.
std::optional<std::string> UsagePingAddress();
// The address the call goes to: the configured one with "/brping/Bin" on its path.
std::string PingEndpoint(std::string_view address);

struct PingFacts {
    std::string terminal, ram, osName, osVersion, osServicePack, osLanguage, cpuDescription, cpuIdentifier;
};
PingFacts CollectPingFacts();
// The eight "KEY=value" lines joined by CR LF; a CR or LF inside a value becomes a blank.
std::string BuildPingText(const PingFacts& facts);

// The native name of the system's language ("español"); empty when it cannot be told.
std::string SystemLanguageName();

// What the main window's ping timer does: logs its start and end, and when a ping is due and an
// address is configured, starts the ping thread (answered; the caller keeps it) for the settings
// file of the user. Never raises.
std::unique_ptr<TPingClientThread> DoPingKovex(const std::filesystem::path& clientFolder, std::string_view userName,
                                               const std::string& platformVersion);

} // namespace kv::launcher
