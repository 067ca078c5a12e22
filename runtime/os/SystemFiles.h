#pragma once
// Private to runtime/os: readers of the kernel's and the distribution's text files, split from the
// reading so that tests can feed them fixtures.

#include "runtime/os/Os.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kv::os::detail {

// The whole file, or nothing when it cannot be read (a /proc file of a process that is gone).
std::optional<std::string> readTextFile(const std::filesystem::path& path);

// /proc/meminfo: MemTotal and MemAvailable (kB) in bytes; without MemAvailable (kernels before
// 3.14), MemFree + Buffers + Cached.
MemoryInfo parseMemInfo(std::string_view text);

// /proc/cpuinfo, first processor: the model name and "<arch> Family f Model m Stepping s".
ProcessorInfo parseCpuInfo(std::string_view text, std::string_view architecture);

// One key of /etc/os-release (shell-style assignments, values quoted or not).
std::optional<std::string> osReleaseValue(std::string_view text, std::string_view key);

// One key of ~/.config/user-dirs.dirs ("$HOME/..." or an absolute path).
std::optional<std::filesystem::path> userDirsValue(std::string_view text, std::string_view key,
                                                   const std::filesystem::path& home);

// The session id field of /proc/<pid>/stat; nothing when the line is malformed.
std::optional<int> statSessionId(std::string_view stat);
// The effective uid of /proc/<pid>/status.
std::optional<unsigned> statusEffectiveUid(std::string_view status);

} // namespace kv::os::detail
