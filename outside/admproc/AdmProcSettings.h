#pragma once
// What kvadmprocd reads at start: its ini file (section [AdmProc]), then the command line's
// overrides. Every value is checked before anything starts; a bad one names the setting.
//
//   kvadmprocd [--config FILE] [--socket PATH] [--folder PATH] [--session-socket PATH] [--pid-file PATH]

#include "runtime/core/Exceptions.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace kv::admproc {

KV_EXCEPTION_CLASS(EAdmProcSettings, Exception);

struct AdmProcSettings {
    std::filesystem::path socket;          // [AdmProc] Socket: where it listens (required)
    std::filesystem::path folder;          // [AdmProc] Folder: holds HotFixInstalados.txt (required)
    std::filesystem::path sessionSocket;   // [AdmProc] SessionSocket: vostreld's Unix socket; empty: no session check
    std::filesystem::path pidFile;         // [AdmProc] PidFile; default: kvadmprocd.pid beside the socket
    std::size_t maxConnections = 32;       // [AdmProc] MaxConnections (1..1024)
};

struct CommandLine {
    std::optional<std::filesystem::path> config;
    std::optional<std::filesystem::path> socket;
    std::optional<std::filesystem::path> folder;
    std::optional<std::filesystem::path> sessionSocket;
    std::optional<std::filesystem::path> pidFile;
};

// EAdmProcSettings for an unknown option or a missing value.
CommandLine ParseCommandLine(int argc, const char* const argv[]);

// Relative paths in the ini are taken from its folder. EAdmProcSettings for a named ini that is
// missing, a missing socket or folder, or a number out of range.
AdmProcSettings LoadAdmProcSettings(const CommandLine& line);

} // namespace kv::admproc
