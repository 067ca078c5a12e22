#pragma once
// Where a module program finds the session server, and the key of tagged descriptors. Both live in
// `Services.Ini` in the platform's common data folder, beside the server's own settings:
//   [SessionServer]
//   UnixSocket=                  the daemon's Unix socket; when set it is used instead of TCP
//   Address=127.0.0.1            the daemon's numeric address or host name
//   Port=211                     its TCP port
//   [Vostrel]
//   DescriptorTagKeyFile=Keys/DescriptorTag.pem   private key of tagged descriptors (owner-only)
// The defaults meet the daemon's own defaults. Relative paths are taken from the folder of the ini
// file. Reading never creates the file; a missing file gives the defaults.

#include <filesystem>
#include <string>

namespace kv {

inline constexpr int kDefaultSessionServerPort = 211;

struct SessionSettings {
    std::filesystem::path unixSocket;   // empty: TCP to address and port
    std::string address = "127.0.0.1";
    int port = kDefaultSessionServerPort;
    std::filesystem::path descriptorTagKeyFile;
};

std::filesystem::path SessionSettingsPath();   // <common data>/Services.Ini
// kv::Exception naming the section, key and value for a port outside 1..65535 or a socket path too
// long for a Unix socket address. Empty values take the defaults.
SessionSettings LoadSessionSettings();
SessionSettings LoadSessionSettings(const std::filesystem::path& servicesIni);

} // namespace kv
