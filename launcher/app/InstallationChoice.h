#pragma once
// Which installation the launcher serves. Installations are named by ten characters, "XXXXXX/XXX"
// (letters and digits around the slash). Parameter 1 when it names one (blanks around it aside):
// a text that is no such name is an error naming it, and a name the service does not know fails
// when its record is read. Only when parameter 1 is absent or blank: [Quendal] Instalacion of
// "Quendal.ini" in the program's folder; else the only client installation the
// system-information service knows.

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

// Raises kv::Exception with a clear message for a parameter 1 that names no installation, and when
// none of the three gives one; `clientKeys` is asked only when the first two give none, and its
// failure reaches the caller.
std::string ChooseInstallation(std::string_view parameter1, const std::filesystem::path& programFolder,
                               const std::function<std::vector<std::string>()>& clientKeys);

} // namespace kv::launcher
