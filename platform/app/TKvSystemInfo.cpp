/*
 * Gathers facts about the machine from the os layer into plain results, turning each exception
 * into an empty answer.
 */
#include "platform/app/TKvSystemInfo.h"

#include "runtime/os/Os.h"
#include "runtime/text/Text.h"

#include <exception>
#include <filesystem>

namespace kv {

std::string TKvSystemInfo::GetMachineId()
{
    // WINSTATIONNAME is tried only when SESSIONNAME is unset or empty.
    std::string session = GetEnvVariable("SESSIONNAME");
    if (session.empty())
        session = GetEnvVariable("WINSTATIONNAME");
    std::string id = GetComputerName();
    // A console session, in any case, leaves the bare computer name; any other is appended in
    // braces, so host with session RDP-1 gives host{RDP-1}.
    if (!session.empty() && !text::equalsIgnoreCase(session, "CONSOLE"))
        id += "{" + session + "}";
    return id;
}

std::string TKvSystemInfo::GetComputerName()
{
    try {
        return os::computerName();
    } catch (const std::exception&) {
        return {};
    }
}

std::string TKvSystemInfo::IncludeBackslash(std::string_view path)
{
    std::string result(path);
    // Only "/" counts as a separator: an empty path becomes "/" and a path ending in a backslash
    // still gets "/" appended.
    if (result.empty() || result.back() != '/')
        result += '/';
    return result;
}

std::string TKvSystemInfo::GetEnvVariable(std::string_view name)
{
    return os::environmentVariable(name).value_or(std::string());
}

bool TKvSystemInfo::DirectoryExists(std::string_view path)
{
    std::error_code ec;
    // An empty path gives false rather than testing the current folder; status errors give false
    // too.
    return !path.empty() && std::filesystem::is_directory(std::filesystem::path(path), ec);
}

TProcessorInfo TKvSystemInfo::GetProcessorInfo()
{
    try {
        auto cpu = os::processor();
        return {cpu.name, cpu.identifier};
    } catch (const std::exception&) {
        return {};
    }
}

TMemoryMB TKvSystemInfo::GetMemoryMB()
{
    try {
        auto mem = os::memory();
        // Shifting by 20 divides by 1,048,576 and rounds down, so 1,572,864 bytes give 1 MB.
        return {mem.totalBytes >> 20, mem.availableBytes >> 20};
    } catch (const std::exception&) {
        return {};
    }
}

TWindowsVersion TKvSystemInfo::GetWindowsVersion()
{
    try {
        auto version = os::systemVersion();
        return {version.productName, version.version, version.servicePack};
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace kv
