#pragma once
// What kvlogond reads at start: its ini file (section [LogOn]), then the command line's overrides.
// Every value is checked before anything starts; a bad one names the setting.
//
//   kvlogond [--config FILE] [--session-socket PATH] [--socket PATH] [--pid-file PATH]
//
// Without --config the file is kvlogond.ini in the platform's common data folder, when there is one.

#include "outside/logon/ComponentServers.h"
#include "runtime/core/Exceptions.h"

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace kv::logond {

KV_EXCEPTION_CLASS(ELogOnSettings, Exception);

struct LogOnSettings {
    std::filesystem::path sessionSocket;    // [LogOn] SessionSocket: vostreld's Unix socket (required)
    std::filesystem::path socket;           // [LogOn] Socket; default: this account's log-on server socket
    std::filesystem::path pidFile;          // [LogOn] PidFile; default: kvlogond.pid beside the socket
    std::filesystem::path passwordKeyFile;  // [LogOn] PasswordKeyFile: the installation's public dictionary key
    std::string terminal;                   // [LogOn] Terminal; default: this computer's name
    std::string domain;                     // [LogOn] Domain of a user named without one; default: os::domainName()
    std::string installation;               // [LogOn] Installation: taken when a sign-on names none
    std::size_t maxConnections = 32;        // [LogOn] MaxConnections
    std::filesystem::path passwordDialog;   // [LogOn] PasswordDialog; default: kvlogon-dialog beside kvlogond
    std::chrono::seconds passwordDialogWait{300};   // [LogOn] PasswordDialogWait, in seconds (1..3600)
    // Where the components' application servers are reached: [LogOn] AppServer (a host name, a
    // numeric address, or a Unix socket path: any value with a "/"; empty: the session's server),
    // AppServerPort (1..65535), AppServerTimeOut (the probe's time-out in ms, 1..600000), and the
    // components they serve ([Components]).
    std::string appServer;
    int appServerPort = 211;
    int appServerTimeOut = 5000;
    ComponentServers components;
};

struct CommandLine {
    std::optional<std::filesystem::path> config;
    std::optional<std::filesystem::path> sessionSocket;
    std::optional<std::filesystem::path> socket;
    std::optional<std::filesystem::path> pidFile;
};

// ELogOnSettings for an unknown option or a missing value.
CommandLine ParseCommandLine(int argc, const char* const argv[]);

// Relative paths are taken from the ini's folder. ELogOnSettings for a named ini that is missing,
// a missing session socket or a number out of range.
LogOnSettings LoadLogOnSettings(const CommandLine& line);

} // namespace kv::logond
