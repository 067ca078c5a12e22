#pragma once
// How a server object reaches the same class on another computer: a server name and a class key
// give a handle on an object there. An empty or unknown server name raises ERemoteActivationError;
// an activator never falls back to this computer.

#include "runtime/complus/ObjectHandle.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace kv {

class ComPlusHost;

class RemoteActivator {
public:
    virtual ~RemoteActivator() = default;
    virtual std::unique_ptr<ObjectHandle> createHandle(std::string_view serverName, std::string_view classKey) = 0;
};

// Reaches hosts of this process, each standing for the computer it is named after, so that calls
// between servers run in one process. Server names compare ignoring ASCII case, as computer names do.
class LoopbackActivator final : public RemoteActivator {
public:
    // Makes the host reachable under its computer name (replacing one of the same name).
    void addHost(std::shared_ptr<ComPlusHost> host);

    std::unique_ptr<ObjectHandle> createHandle(std::string_view serverName, std::string_view classKey) override;

private:
    mutable std::mutex mutex_;
    std::map<std::string, std::shared_ptr<ComPlusHost>> hosts_;   // by upper-cased computer name
};

} // namespace kv
