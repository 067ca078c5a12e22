#pragma once
// Workstation facts for the system-information dialog and the terminal of error reports: machine
// identifier, computer name, environment, processor, memory and operating-system version. None of
// them raises: a fact that cannot be had is empty or zero.

#include <cstdint>
#include <string>
#include <string_view>

namespace kv {

struct TProcessorInfo {
    std::string Name;
    std::string Identifier;
};

struct TMemoryMB {
    std::uint64_t Total = 0;
    std::uint64_t Available = 0;
};

struct TWindowsVersion {
    std::string ProductName;
    std::string Version;
    std::string ServicePack;
};

class TKvSystemInfo {
public:
    TKvSystemInfo() = delete;

    // The computer name, followed by "{session}" in a remote session (SESSIONNAME, or
    // WINSTATIONNAME when that is empty, set and not "CONSOLE" in any case).
    static std::string GetMachineId();
    static std::string GetComputerName();
    // The path with the separator "/" appended unless it already ends with one ("" gives "/").
    static std::string IncludeBackslash(std::string_view path);
    static std::string GetEnvVariable(std::string_view name);   // "" when unset; never cut
    static bool DirectoryExists(std::string_view path);
    static TProcessorInfo GetProcessorInfo();
    static TMemoryMB GetMemoryMB();
    static TWindowsVersion GetWindowsVersion();
};

} // namespace kv
