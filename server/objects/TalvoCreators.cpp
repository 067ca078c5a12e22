#include "server/objects/TalvoCreators.h"

#include "server/objects/Vostrel_TLB.h"

#include "runtime/text/Text.h"

#include <map>
#include <mutex>
#include <string>

namespace kv::objects {
namespace {

// Set once by the host at start; a mutex keeps a late replacement from tearing a creation.
std::mutex seamMutex;
std::shared_ptr<RemoteActivator> activatorSeam;
// The hosts by upper-cased computer name, and the one set last (the process's own).
std::map<std::string, std::shared_ptr<ComPlusHost>> hostsByComputer;
std::shared_ptr<ComPlusHost> lastHost;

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
    if (!host) {
        hostsByComputer.clear();
        lastHost.reset();
        return;
    }
    hostsByComputer[text::asciiUpper(host->computerName())] = host;
    lastHost = std::move(host);
}

std::unique_ptr<ObjectHandle> CoTalvoData::Create()
{
    std::shared_ptr<ComPlusHost> host;
    {
        std::lock_guard lock(seamMutex);
        host = lastHost;
        // Inside a call, the data object of the computer running it: hosts of one process may stand
        // for several computers, and each keeps its own sessions.
        if (const ObjectContext* context = ObjectContext::Current()) {
            const auto found = hostsByComputer.find(text::asciiUpper(context->ComputerName()));
            if (found != hostsByComputer.end()) host = found->second;
        }
    }
    if (!host)
        throw EComPlusError("No object host in this process");
    return host->createHandle(ProgId_TalvoData);
}

} // namespace kv::objects
