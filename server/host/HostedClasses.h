#pragma once
// The classes a loaded server library gives the daemon: all of them in one ComPlusHost (the data
// class serves the session objects inside this process), and apart the CLSIDs callers over the
// socket protocol may create (those the library marks so, "Sockets" = "1" in its registration).

#include "runtime/com/Guid.h"
#include "runtime/complus/ComPlusHost.h"

#include <filesystem>
#include <memory>
#include <string>
#include <unordered_set>

namespace kv::host {

struct HostedClasses {
    std::shared_ptr<ComPlusHost> host;
    std::unordered_set<Guid> creatable;
};

// Loads the library, has it register its classes and takes them. `computerName` empty: this
// machine's. EHostStart when the library cannot be loaded or registered or serves no class.
HostedClasses LoadHostedClasses(const std::filesystem::path& library, const std::string& computerName);

} // namespace kv::host
