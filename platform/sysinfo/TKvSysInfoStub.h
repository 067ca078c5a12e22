#pragma once
// The one place that talks to the local system-information service. Each call checks that the
// service is running (waiting `ReattemptsSleep` between checks while it is stopped, four checks at
// most), opens its own encrypted connection (the service's Unix socket when `Services.Ini` names one
// and the service listens there, else 127.0.0.1), makes one remote call and closes it.
// Nothing raises to the caller: a failure comes back as "SysInfoException=<message on one line>".
// Client records (data option 0) and the platform client record are cached for one minute, in
// two caches guarded by their own locks; failures are never cached.

#include "platform/sysinfo/SysInfoSource.h"

#include <string>
#include <string_view>

namespace kv::sysinfo {

class TKvSysInfoStub {
public:
    TKvSysInfoStub() = delete;

    // Every operation returns the answer text through its last argument.
    static void CachedGetClient(const std::string& Key, int DataOption, std::string& Answer);
    static void GetClients(int TypeSystem, std::string& Answer);
    static void GetServer(const std::string& Key, int DataOption, std::string& Answer);
    static void GetServers(int TypeSystem, std::string& Answer);
    static void CachedGetPlatformClient(std::string& Answer);

    // The state of a service through the service-state source; false when it cannot be queried.
    static bool GetServiceState(std::string_view Machine, std::string_view ServiceName, int& State);
    // Raises the Spanish texts when the service cannot be queried or is not running.
    static void CheckService();
    // Milliseconds between checks of a stopped service: `Services.Ini` [SysInfoService]
    // ReattemptsSleep (seconds); 2000 without the file; a missing key is written as 2.
    static int ReattemptsSleep();
    static std::string ErrorText(std::string_view Message);

    // Empties both caches (a program that changed an installation; tests).
    static void ClearCaches();

    // The stub as the gateway's source.
    static SysInfoSource& Source();
};

} // namespace kv::sysinfo
