#pragma once
// Which installation the launcher serves. Installations are named by ten characters, "XXXXXX/XXX"
// (letters and digits around the slash). The first that gives one wins: parameter 1 when it is
// such a name; else [Quendal] Instalacion of "Quendal.ini" in the program's folder; else the only
// client installation the system-information service knows.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kv::launcher {

inline constexpr const char* LauncherIniName = "Quendal.ini";
inline constexpr const char* LauncherIniSection = "Quendal";
inline constexpr const char* LauncherIniInstallationKey = "Instalacion";

bool IsInstallationId(std::string_view text);

// Raises kv::Exception with a clear message when none of the three gives an installation;
// `clientKeys` is asked only when the first two give none, and its failure reaches the caller.
std::string ChooseInstallation(std::string_view parameter1, const std::filesystem::path& programFolder,
                               const std::function<std::vector<std::string>()>& clientKeys);

} // namespace kv::launcher
