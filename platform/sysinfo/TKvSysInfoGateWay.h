#pragma once
// The view of the local system-information service: every program reads its installation's
// folders, country customisation, system type and dictionary server through these records.
//
// Each record comes in two forms. The shared form (SysClient, SysServers, SysPlatformClient) is
// for the launcher: the gateway keeps the latest one, and a holder's reference stays valid after a
// later request replaces it. It is refused inside the server host, whose code uses the
// new-instance forms (one object per call, owned by the caller).
// A record whose text reports a failure raises kv::Exception with the failure's message.

#include "platform/sysinfo/TSysInfo.h"

#include <memory>
#include <string>

namespace kv::sysinfo {

class TKvSysInfoGateWay {
public:
    TKvSysInfoGateWay() = delete;

    static std::shared_ptr<TSysClient> SysClient(const std::string& Key);
    static std::unique_ptr<TSysClient> SysClientNewInstance(const std::string& Key);
    static std::unique_ptr<TSysClients> SysClientsNewInstance(int TypeSystem);
    static std::unique_ptr<TSysServer> SysServerNewInstance(const std::string& Key);
    static std::shared_ptr<TSysServers> SysServers(int TypeSystem);
    static std::unique_ptr<TSysServers> SysServersNewInstance(int TypeSystem);
    static std::shared_ptr<TSysPlatformClient> SysPlatformClient();
    static std::unique_ptr<TSysPlatformClient> SysPlatformClientNewInstance();

    static void CheckNotInComPlus();             // raises inside the server host
    static int ToClientDataOption(int Section);  // 1..4 as they are, others 0
    static int ToServerDataOption(int Section);  // 1..2 as they are, others 0
    static int ToSystemType(int TypeSystem);     // 0 and 1 as they are, others 2
};

} // namespace kv::sysinfo
