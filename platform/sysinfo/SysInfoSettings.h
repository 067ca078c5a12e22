#pragma once
// Where the system-information client and its service meet: `Services.Ini` in the platform's
// common data folder, section [SysInfoService]. Both sides read the same file:
//   Port=9097                      the loopback port of the service
//   UnixSocket=                    the service's Unix socket; local clients use it when it is there
//                                  (empty: none). Each account has connections of its own on it
//   KeyFile=Keys/SysInfoChannel.key   the channel key (64 hex digits, owner-only file)
//   PidFile=Run/DaDuvErirOvuvara.pid  the service's pid and state file
//   DictionaryKeyFile=Keys/Dictionary.pem  the private key that deciphers dictionary passwords
//   TimeoutMs=5000                 the longest wait for a connect, a send or an answer
//   ReattemptsSleep=2              seconds between checks of a stopped service
// Relative paths are taken from the common data folder. Reading never creates the file.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace kv::sysinfo {

inline constexpr std::string_view kServiceName = "DaDuvErirOvuvara";
inline constexpr std::string_view kServicesSection = "SysInfoService";
inline constexpr std::uint16_t kDefaultPort = 9097;
inline constexpr const char* kServiceHost = "127.0.0.1";

struct SysInfoSettings {
    std::uint16_t port = kDefaultPort;
    std::filesystem::path unixSocket;   // empty: none
    std::filesystem::path channelKeyFile;
    std::filesystem::path pidFile;
    std::filesystem::path dictionaryKeyFile;
    std::chrono::milliseconds timeout{5000};
};

std::filesystem::path CommonDataFolder();   // created when missing
std::filesystem::path ServicesIniPath();

// Throws kv::Exception for a port outside 1..65535 or a time-out outside 1..600000 ms. The parsed
// file is kept by the process and parsed again when it changes (device, inode, size, modification
// time). Thread-safe.
SysInfoSettings LoadSysInfoSettings();

} // namespace kv::sysinfo
