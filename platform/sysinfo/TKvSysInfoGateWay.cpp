/*
 * Builds the system-information records from answer texts given by sysInfoSource(), and raises
 * kv::Exception when a record reports an error. The shared forms first call CheckNotInComPlus,
 * then store the new record in a slot of one process-wide SharedRecords under its mutex. The
 * new-instance forms skip both steps and hand the record to the caller. Client and server records
 * get an OnRefresh callback that asks the source again for one section.
 */
#include "platform/sysinfo/TKvSysInfoGateWay.h"

#include "platform/log/TLogFile.h"
#include "platform/sysinfo/SysInfoSource.h"
#include "runtime/core/Exceptions.h"

#include <mutex>

namespace kv::sysinfo {

namespace {

constexpr const char* kRefusedInHost =
    "No debería utilizar éste método dentro de un componente COM+, cree una nueva instancia usando "
    "SysClientNewInstance, SysServerNewInstance, SysClientsNewInstance, SysServersNewInstance.";

// The kept shared instances; a new request replaces the kept one without taking it from its holders.
struct SharedRecords {
    std::mutex mutex;
    std::shared_ptr<TSysClient> client;
    std::shared_ptr<TSysServers> servers;
    std::shared_ptr<TSysPlatformClient> platformClient;
};

// A function-local static built on first use, so the slots and their mutex exist before any shared
// request is made.
SharedRecords& shared()
{
    static SharedRecords records;
    return records;
}

template <class Record>
void raiseOnError(const Record& record)
{
    if (record.HasError()) throw Exception(record.ErrorMessage());
}

template <class Record>
std::shared_ptr<Record> keep(std::shared_ptr<Record>& slot, std::shared_ptr<Record> record)
{
    {
        std::lock_guard lock(shared().mutex);
        // The slot is replaced before the error check. A record that reports a failure is
        // therefore still kept as the latest one, and it stays there after the exception.
        slot = record;
    }
    raiseOnError(*record);
    return record;
}

std::unique_ptr<TSysClient> makeClient(const std::string& key)
{
    // The first text always uses data option 0. With the stub as the source, that is the option
    // served from its one-minute client cache.
    auto client = std::make_unique<TSysClient>(sysInfoSource().CachedGetClient(key, 0));
    // A refresh maps its section through ToClientDataOption, so section 3 asks for data option 3
    // and section 7 falls back to 0. The lambda captures nothing and reads sysInfoSource() when it
    // runs, so it follows a source installed later.
    client->OnRefresh = [](const std::string& k, int section) {
        return sysInfoSource().CachedGetClient(k, TKvSysInfoGateWay::ToClientDataOption(section));
    };
    return client;
}

std::unique_ptr<TSysServer> makeServer(const std::string& key)
{
    auto server = std::make_unique<TSysServer>(sysInfoSource().GetServer(key, 0));
    // Same scheme for servers, where only sections 1 and 2 keep their number. Server answers go to
    // GetServer, which the stub never caches.
    server->OnRefresh = [](const std::string& k, int section) {
        return sysInfoSource().GetServer(k, TKvSysInfoGateWay::ToServerDataOption(section));
    };
    return server;
}

} // namespace

void TKvSysInfoGateWay::CheckNotInComPlus()
{
    if (ServerHostMode()) throw Exception(kRefusedInHost);
}

int TKvSysInfoGateWay::ToClientDataOption(int Section) { return Section >= 1 && Section <= 4 ? Section : 0; }
int TKvSysInfoGateWay::ToServerDataOption(int Section) { return Section >= 1 && Section <= 2 ? Section : 0; }
int TKvSysInfoGateWay::ToSystemType(int TypeSystem) { return TypeSystem == 0 || TypeSystem == 1 ? TypeSystem : 2; }

std::shared_ptr<TSysClient> TKvSysInfoGateWay::SysClient(const std::string& Key)
{
    CheckNotInComPlus();
    return keep(shared().client, std::shared_ptr<TSysClient>(makeClient(Key)));
}

std::unique_ptr<TSysClient> TKvSysInfoGateWay::SysClientNewInstance(const std::string& Key)
{
    auto client = makeClient(Key);
    raiseOnError(*client);
    return client;
}

std::unique_ptr<TSysClients> TKvSysInfoGateWay::SysClientsNewInstance(int TypeSystem)
{
    auto clients = std::make_unique<TSysClients>(sysInfoSource().GetClients(ToSystemType(TypeSystem)));
    raiseOnError(*clients);
    return clients;
}

std::unique_ptr<TSysServer> TKvSysInfoGateWay::SysServerNewInstance(const std::string& Key)
{
    auto server = makeServer(Key);
    raiseOnError(*server);
    return server;
}

std::shared_ptr<TSysServers> TKvSysInfoGateWay::SysServers(int TypeSystem)
{
    CheckNotInComPlus();
    return keep(shared().servers, std::make_shared<TSysServers>(sysInfoSource().GetServers(ToSystemType(TypeSystem))));
}

std::unique_ptr<TSysServers> TKvSysInfoGateWay::SysServersNewInstance(int TypeSystem)
{
    auto servers = std::make_unique<TSysServers>(sysInfoSource().GetServers(ToSystemType(TypeSystem)));
    raiseOnError(*servers);
    return servers;
}

std::shared_ptr<TSysPlatformClient> TKvSysInfoGateWay::SysPlatformClient()
{
    CheckNotInComPlus();
    return keep(shared().platformClient, std::make_shared<TSysPlatformClient>(sysInfoSource().CachedGetPlatformClient()));
}

std::unique_ptr<TSysPlatformClient> TKvSysInfoGateWay::SysPlatformClientNewInstance()
{
    auto client = std::make_unique<TSysPlatformClient>(sysInfoSource().CachedGetPlatformClient());
    raiseOnError(*client);
    return client;
}

} // namespace kv::sysinfo
