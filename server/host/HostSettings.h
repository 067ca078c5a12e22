#pragma once
// What the host daemon reads at start: its ini file, then the command line's overrides. Every value
// is checked before anything starts, so a bad setting stops the daemon with a message that names
// the section, the key and the value, and nothing is left half-started.

#include "runtime/core/Exceptions.h"

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kv::host {

KV_EXCEPTION_CLASS(EHostSettings, Exception);

// Where the daemon of another server listens.
struct PeerAddress {
    std::string host;   // numeric or a name
    int port = 211;
    bool operator==(const PeerAddress&) const = default;
};

struct HostSettings {
    std::string computerName;                 // [Host] ComputerName (<= 20 bytes); empty: this machine's
    std::filesystem::path library;            // [Host] Library: the server library to load
    std::filesystem::path pidFile;            // [Host] PidFile
    std::string address = "127.0.0.1";        // [Listen] Address (numeric IPv4)
    int port = 211;                           // [Listen] Port; 0 takes an ephemeral port
    std::filesystem::path unixSocket;         // [Listen] UnixSocket; empty: none
    std::vector<std::string> allowedGroups;   // [Security] AllowedGroups; empty: every local account
    std::vector<std::string> trustedGroups;   // [Security] TrustedGroups
    std::size_t maxBlockBytes = std::size_t(16) << 20;   // [Limits] MaxBlockBytes
    std::size_t maxConnections = 64;                     // [Limits] MaxConnections: over TCP
    std::size_t maxConnectionsPerAddress = 32;           // [Limits] MaxConnectionsPerAddress: TCP, one address
    std::size_t maxUnixConnections = 64;                 // [Limits] MaxUnixConnections: over the Unix socket
    std::size_t maxUnixConnectionsPerAccount = 16;       // [Limits] MaxUnixConnectionsPerAccount
    std::size_t maxObjects = 1024;                       // [Limits] MaxObjects, per connection
    std::size_t maxObjectsPerAddress = 1024;             // [Limits] MaxObjectsPerAddress: TCP, all connections
    std::size_t maxObjectsPerAccount = 1024;             // [Limits] MaxObjectsPerAccount: Unix socket, all connections
    std::size_t workers = 8;                             // [Limits] Workers: calls served at once
    std::size_t peerWorkers = 4;                         // [Limits] PeerWorkers: of them, waiting on other servers
    std::chrono::milliseconds blockTimeout{30000};       // [Limits] BlockTimeout: a block whole, from its first byte
    std::chrono::milliseconds idleTimeout{300000};       // [Limits] IdleTimeout: no block begun, no session held
    // [Limits] SessionIdleTimeout: no block begun while an object holds a signed-on session (never
    // shorter than IdleTimeout).
    std::chrono::milliseconds sessionIdleTimeout{14400000};
    // [Limits] UnsignedLifetime: a connection holding no signed-on session, from its accept (closed
    // between calls once it passed).
    std::chrono::milliseconds unsignedLifetime{3600000};
    std::chrono::milliseconds sendTimeout{30000};        // [Limits] SendTimeout: a reply written whole
    std::chrono::milliseconds connectTimeout{5000};      // [Remote] ConnectTimeout
    std::chrono::milliseconds callTimeout{15000};        // [Remote] CallTimeout: one call, to its whole reply
    // [Remote] PeerKeyFile; empty: calls are neither forwarded to other servers nor taken from them.
    std::filesystem::path peerKeyFile;
    // [Peers] NAME=host:port, by upper-cased server name (names compare ignoring ASCII case).
    std::map<std::string, PeerAddress> peers;
};

// The command line: `--config FILE` (required), `--port N`, `--socket PATH`, `--pid-file PATH`.
struct CommandLine {
    std::filesystem::path config;
    std::optional<std::string> port;
    std::optional<std::filesystem::path> unixSocket;
    std::optional<std::filesystem::path> pidFile;
};

// EHostSettings for an unknown option, a missing value or a missing --config.
CommandLine ParseCommandLine(int argc, const char* const argv[]);

// Reads the ini and applies the overrides. Relative paths are taken from the ini's folder; the
// library defaults to libvostrel.so next to `programFolder`. EHostSettings for a missing file or
// a bad value.
HostSettings LoadHostSettings(const CommandLine& line, const std::filesystem::path& programFolder);

} // namespace kv::host
