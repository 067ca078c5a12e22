#pragma once
// Facts of the operating system, mapped from the Windows notions the platform speaks of:
//  - computer name: the short host name, upper case, at most 15 characters (through the seam);
//  - user: DOMAIN\LOGIN in upper case, DOMAIN from KOVEX_DOMAIN (default: the computer name);
//  - administrator: root, or a member of the group named by KOVEX_ADMIN_GROUP (default "sudo");
//  - known folders: XDG folders, or folders under KOVEX_ROOT when it is set (tests and the demo);
//  - event log: syslog; shell "open": posix_spawn of a program (never through a shell) or xdg-open.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv::os {

std::optional<std::filesystem::path> kovexRoot();   // KOVEX_ROOT when set and not empty

std::string loginName();          // the effective user's account name (its uid in decimal when it has none)
std::string domainName();         // KOVEX_DOMAIN, or the computer name; upper case
std::string currentUser();        // DOMAIN\LOGIN, upper case, at most 250 characters
std::string userOf(unsigned uid); // DOMAIN\LOGIN of an account; empty when unknown
bool isAdministrator();           // throws kv::EOSError when the process's groups cannot be read
std::string computerName();       // the seam's answer

std::optional<std::string> environmentVariable(std::string_view name);
// Expands every %NAME% reference (an unset variable expands to nothing; "%%" stays).
std::string expandEnvironment(std::string_view text);

struct ProcessInfo {
    int pid = 0;
    int sessionId = 0;          // the process's session (getsid)
    unsigned uid = 0;
    std::string exeName;        // file name of the executable, as the kernel reports it
    std::string owner;          // DOMAIN\LOGIN upper case; empty when unknown
};
std::vector<ProcessInfo> processes();   // a snapshot; processes that vanish while read are skipped
int currentSessionId();
std::filesystem::path executablePath();   // empty when /proc/self/exe cannot be read
std::string executableName();           // file name with extension, as on disk

struct MemoryInfo { std::uint64_t totalBytes = 0; std::uint64_t availableBytes = 0; };
MemoryInfo memory();
struct ProcessorInfo { std::string name; std::string identifier; };
ProcessorInfo processor();              // from /proc/cpuinfo: model name; "<arch> Family f Model m Stepping s"
struct SystemVersion { std::string productName; std::string version; std::string servicePack; };
SystemVersion systemVersion();          // /etc/os-release PRETTY_NAME, kernel release, empty

enum class KnownFolder { CommonAppData, AppData, LocalAppData, Personal, Desktop, Temp, Startup };
// Without KOVEX_ROOT: /var/lib, XDG_DATA_HOME (~/.local/share) for both per-user data folders,
// XDG documents (~/Documents, or home), XDG desktop (~/Desktop), TMPDIR or /tmp, and the programs
// the desktop starts at log-in XDG_CONFIG_HOME/autostart (~/.config/autostart).
// With KOVEX_ROOT=R: R/ProgramData, R/home/<login>/AppData/Roaming, R/home/<login>/AppData/Local,
// R/home/<login>/Documents, R/home/<login>/Desktop, R/tmp, R/home/<login>/.config/autostart.
std::filesystem::path knownFolder(KnownFolder folder);

// A file named the Windows way, found on a case-sensitive disk: `path` ("\" taken as "/", relative
// to `base`) with each level that does not exist as written looked for ignoring case. Empty when
// some level is not there in any case.
std::optional<std::filesystem::path> findPathIgnoringCase(std::string_view path, const std::filesystem::path& base);

// The event log: syslog under `source`, error priority for errors, information otherwise.
enum class EventType { Error, Warning, Information };
bool reportEvent(std::string_view source, EventType type, std::string_view message);

} // namespace kv::os
