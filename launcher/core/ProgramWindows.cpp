/*
 * Finds a program's process by scanning the auxiliary runtime folder for sockets named with the
 * prefix and a process number. For each one it reads that process's first command-line argument
 * from /proc, compares names ignoring case and ".exe", and asks whether the window is alive.
 * Activation posts "activate" to the process's control socket. A failure to find the folder or
 * socket becomes "none" or false, never an exception.
 */
#include "launcher/core/ProgramWindows.h"

#include "launcher/core/AuxSockets.h"
#include "launcher/core/TAdministraProcesos.h"
#include "runtime/core/Exceptions.h"
#include "runtime/text/Text.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <string>

namespace kv::launcher {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view SocketPrefix = "kvaux-";
constexpr std::string_view ProgramExtension = ".exe";

std::string_view withoutExtension(std::string_view name)
{
    // The name must be longer than the extension, so ".exe" alone is kept. For example,
    // "Nomina.EXE" gives "Nomina".
    if (name.size() > ProgramExtension.size() &&
        text::asciiEqualsIgnoreCase(name.substr(name.size() - ProgramExtension.size()), ProgramExtension))
        name.remove_suffix(ProgramExtension.size());
    return name;
}

// The file name the process was started from: its first argument's last level.
std::string startedFrom(pid_t pid)
{
    // Reads up to the first NUL, the first argument; a process that has ended or cannot be read
    // gives an empty name.
    std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    std::string first;
    std::getline(in, first, '\0');
    // Only the last level is kept: "/opt/x/Nomina.exe" gives "Nomina.exe".
    return fs::path(first).filename().string();
}

std::optional<pid_t> socketPid(const std::string& name)
{
    if (!name.starts_with(SocketPrefix))
        return std::nullopt;
    pid_t pid = 0;
    const char* begin = name.data() + SocketPrefix.size();
    const char* end = name.data() + name.size();
    const auto [stop, error] = std::from_chars(begin, end, pid);
    // The rest must be all digits and positive: "kvaux-123" gives 123, while "kvaux-12a" and
    // "kvaux-0" are skipped.
    if (error != std::errc() || stop != end || pid <= 0)
        return std::nullopt;
    return pid;
}

} // namespace

std::optional<pid_t> FindProgramWindow(std::string_view fileName)
{
    const std::string name = fs::path(fileName).filename().string();
    const std::string_view wanted = withoutExtension(name);
    fs::path folder;
    try {
        folder = AuxRuntimeFolder();
    } catch (const Exception&) {
        return std::nullopt;   // no folder of ours: no window of ours either
    }
    std::error_code error;
    // With the error code, an unreadable folder gives no entries instead of an exception at the
    // start.
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        const auto pid = socketPid(entry.path().filename().string());
        if (!pid)
            continue;
        const std::string started = startedFrom(*pid);
        if (!text::asciiEqualsIgnoreCase(withoutExtension(started), wanted))
            continue;
        // The first matching process with a live window wins; directory order decides among
        // several.
        if (TAdministraProcesos::IsWindowAlive(*pid))
            return pid;
    }
    return std::nullopt;
}

bool ActivateProgramWindow(pid_t window)
{
    try {
        // An error building the socket path becomes false, like a socket that does not answer.
        return PostLine(AuxControlSocket(window), "activate");
    } catch (const Exception&) {
        return false;
    }
}

} // namespace kv::launcher
