#include "server/objects/TalvoCreators.h"

#include "server/objects/Vostrel_TLB.h"

#include <mutex>
#include <string>

namespace kv::objects {
namespace {

// Set once by the host at start; a mutex keeps a late replacement from tearing a creation.
std::mutex seamMutex;
std::shared_ptr<RemoteActivator> activatorSeam;
std::shared_ptr<ComPlusHost> hostSeam;

} // namespace

void CoTalvoSession::SetActivator(std::shared_ptr<RemoteActivator> activator)
{
    std::lock_guard lock(seamMutex);
    activatorSeam = std::move(activator);
}

std::unique_ptr<ObjectHandle> CoTalvoSession::CreateRemote(std::string_view serverName)
{
    std::shared_ptr<RemoteActivator> activator;
    {
        std::lock_guard lock(seamMutex);
        activator = activatorSeam;
    }
    if (!activator)
        throw ERemoteActivationError("Remote activation of " + std::string(ProgId_TalvoSession) +
                                     ": no way to reach other servers");
    return activator->createHandle(serverName, ProgId_TalvoSession);
}

void CoTalvoData::SetHost(std::shared_ptr<ComPlusHost> host)
{
    std::lock_guard lock(seamMutex);
    hostSeam = std::move(host);
}

std::unique_ptr<ObjectHandle> CoTalvoData::Create()
{
    std::shared_ptr<ComPlusHost> host;
    {
        std::lock_guard lock(seamMutex);
        host = hostSeam;
    }
    if (!host)
        throw EComPlusError("No object host in this process");
    return host->createHandle(ProgId_TalvoData);
}

} // namespace kv::objects
