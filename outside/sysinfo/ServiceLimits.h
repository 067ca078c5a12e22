#pragma once
// What the service lets peers hold, from `Services.Ini` [SysInfoService] (see README.md):
//   OpeningTimeoutMs=3000          time for a new connection to complete its opening
//   MaxConnections=64              opened connections served at once (one worker each)
//   MaxOpenings=256                connections being opened at once, on each listener
//   MaxConnectionsPerAddress=128   connections (being opened or served) from one TCP peer address
//   MaxConnectionsPerAccount=32    connections (being opened or served) from one account on the
//                                  Unix socket, known from its peer credentials
// A peer beyond a limit is refused at once ("busy"); no connection ever makes room for another.

#include <chrono>
#include <filesystem>

namespace kv::sysinfo {

struct ServiceLimits {
    // Generous for a loaded machine (the opening costs key work on both sides); the other limits
    // bound what slow or silent openings can hold meanwhile.
    std::chrono::milliseconds openingTimeout{3000};
    int maxConnections = 64;
    int maxOpenings = 256;
    int maxPerAddress = 128;
    int maxPerAccount = 32;
};

// The limits of `Services.Ini` (the defaults without the file or a key). Throws kv::Exception,
// naming the key, for a value that is not a number or lies outside its range.
ServiceLimits LoadServiceLimits(const std::filesystem::path& servicesIni);

} // namespace kv::sysinfo
