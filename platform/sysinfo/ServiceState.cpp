/*
 * Works out the state of the system-information service on Linux. The service's own pid file comes
 * first; only when it is absent and systemd is running is systemctl asked about
 * kvsysinfod.service. PidFile::Write records the current pid, a state word and the process start
 * time, and PidFile::Read trusts the word only while that pid is alive with the same start time.
 * slot holds the source that serviceStateSource answers, and ScopedServiceStateSource swaps it for
 * a scope and restores it.
 */
#include "platform/sysinfo/ServiceState.h"

#include "platform/sysinfo/SysInfoSettings.h"
#include "runtime/core/Exceptions.h"
#include "runtime/os/Os.h"
#include "runtime/os/PidFile.h"
#include "runtime/text/Text.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace kv::sysinfo {

namespace {

struct StateWord {
    ServiceStateCode code;
    const char* word;
};
// Write and Read both use this table; codes not listed here are written as "stopped" and read back
// as ServiceUnknown if found.
constexpr StateWord kWords[] = {
    {ServiceStartPending, "start-pending"},
    {ServiceRunning, "running"},
    {ServiceStopPending, "stop-pending"},
    {ServiceStopped, "stopped"},
};

// Field 22 of /proc/<pid>/stat; empty when the process is gone.
std::string startTimeOf(long pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    if (!std::getline(in, stat)) return {};
    // Skipping ") " puts the stream at field 3, the state letter, so the loop's counter starts at
    // 3. For "42 (a) b) S 1 ..." the last ')' ends the name and "S" is field 3.
    const auto close = stat.rfind(')');   // the command name may hold blanks and parentheses
    if (close == std::string::npos) return {};
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    for (int i = 3; i <= 22 && fields >> field; ++i)
        if (i == 22) return field;
    return {};
}

bool isAlive(long pid, const std::string& startTime)
{
    if (pid <= 0) return false;
    // Signal 0 only tests existence; EPERM means the process exists under another user, so it
    // still counts as alive.
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM) return false;
    // The start time check tells a live service from a later process that reuses its pid.
    return startTimeOf(pid) == startTime;
}

// systemctl's answer for the unit, read with a bounded wait; empty when it cannot be run.
std::string systemctlShow(const char* unit)
{
    int fds[2];
    // O_CLOEXEC keeps the pipe out of other children; dup2 gives the child a copy on descriptor 1
    // without that flag.
    if (::pipe2(fds, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const char* argv[] = {"systemctl", "show", "--property=LoadState,ActiveState", unit, nullptr};
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, "systemctl", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    std::string out;
    if (spawned == 0) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        char buffer[256];
        // At most about 4096 bytes are read, and the loop stops at the two-second deadline, end of
        // file or a read error.
        while (out.size() < 4096) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd p{fds[0], POLLIN, 0};
            if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
            const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
            if (n <= 0) break;
            out.append(buffer, static_cast<std::size_t>(n));
        }
        ::kill(child, SIGKILL);   // harmless when it has ended; bounds a hanging systemctl
        ::waitpid(child, nullptr, 0);
    }
    ::close(fds[0]);
    return out;
}

std::optional<int> systemdState(const char* unit)
{
    // /run/systemd/system exists only when systemd is the running service manager; without it
    // systemctl is not run at all.
    if (!std::filesystem::exists("/run/systemd/system")) return std::nullopt;
    const std::string out = systemctlShow(unit);
    // A unit that is not loaded is treated as not installed, which gives none rather than Stopped.
    if (out.find("LoadState=loaded") == std::string::npos) return std::nullopt;
    const auto at = out.find("ActiveState=");
    if (at == std::string::npos) return std::nullopt;
    // 12 is the length of "ActiveState="; for "ActiveState=active\n" the trimmed text is "active".
    const std::string state = text::trim(out.substr(at + 12, out.find('\n', at) - at - 12));
    if (state == "active" || state == "reloading") return ServiceRunning;
    if (state == "activating") return ServiceStartPending;
    if (state == "deactivating") return ServiceStopPending;
    if (state == "inactive" || state == "failed") return ServiceStopped;
    return ServiceUnknown;
}

class LinuxServiceState final : public ServiceStateSource {
public:
    std::optional<int> queryState(std::string_view machine, std::string_view service) override
    {
        // Only the one service name is answered; any other name gives none.
        if (service != kServiceName) return std::nullopt;
        // An empty machine name means this computer; other names must match it ignoring ASCII
        // case.
        if (!machine.empty() && !text::asciiEqualsIgnoreCase(machine, os::computerName())) return std::nullopt;
        try {
            const auto settings = LoadSysInfoSettings();
            // A pid file, when present, wins over systemd's view of the unit.
            if (std::filesystem::exists(settings.pidFile)) return PidFile::Read(settings.pidFile);
        } catch (const std::exception&) {
            return std::nullopt;
        }
        return systemdState("kvsysinfod.service");
    }
};

ServiceStateSource*& slot()
{
    // The Linux source is built on first use and stays the default that the scoped replacement
    // restores.
    static LinuxServiceState system;
    static ServiceStateSource* current = &system;
    return current;
}

} // namespace

ServiceStateSource& serviceStateSource() { return *slot(); }

// The previous source is kept so nested scopes restore in reverse order.
ScopedServiceStateSource::ScopedServiceStateSource(ServiceStateSource& replacement) : previous_(slot())
{
    slot() = &replacement;
}

ScopedServiceStateSource::~ScopedServiceStateSource() { slot() = previous_; }

namespace PidFile {

void Write(const std::filesystem::path& file, ServiceStateCode state)
{
    const char* word = "stopped";
    for (const auto& w : kWords)
        if (w.code == state) word = w.word;
    std::error_code error;
    // A directory that cannot be created is ignored here; the write that follows then fails and
    // raises EFCreateError.
    std::filesystem::create_directories(file.parent_path(), error);
    const long pid = static_cast<long>(::getpid());
    // The record is this process's pid, the word and its own start time, for example
    // "4321\nrunning\n987654\n".
    const std::string text = std::to_string(pid) + '\n' + word + '\n' + startTimeOf(pid) + '\n';
    if (!os::ReplaceProcessFile(file, text)) throw EFCreateError("No fue posible escribir " + file.string());
}

std::optional<int> Read(const std::filesystem::path& file)
{
    std::ifstream in(file);
    if (!in) return std::nullopt;
    std::string pidText, word, startTime;
    if (!std::getline(in, pidText) || !std::getline(in, word)) return std::nullopt;
    // The third line is read without a check, so a record with two lines compares an empty start
    // time.
    std::getline(in, startTime);
    // The length caps reject a record that is not a pid file before any parsing; ten characters
    // hold any pid.
    if (pidText.size() > 10 || word.size() > 32 || startTime.size() > 32) return std::nullopt;
    char* end = nullptr;
    const long pid = std::strtol(pidText.c_str(), &end, 10);
    // An empty first line or any characters after the number make the record malformed.
    if (pidText.empty() || *end != '\0') return std::nullopt;
    // A dead process, or one whose start time differs, reads as Stopped whatever word was written.
    if (!isAlive(pid, text::trim(startTime))) return ServiceStopped;
    for (const auto& w : kWords)
        if (text::trim(word) == w.word) return w.code;
    // A known pid with an unlisted word gives ServiceUnknown.
    return ServiceUnknown;
}

} // namespace PidFile

} // namespace kv::sysinfo
