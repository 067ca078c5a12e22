#pragma once
// What a server library tells its host about one of its classes: identity, how objects are made,
// whether they are pooled and whether callers outside the process may create them. The library's
// class-object entry point answers one of these per CLSID; the host registers it under both the
// ProgID and the CLSID text.

#include "runtime/com/Guid.h"
#include "runtime/complus/ServerObject.h"

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

namespace kv {

struct PoolSettings {
    std::size_t maxSize = 1;
    std::chrono::milliseconds acquireTimeout{30000};
};

struct ComPlusClass {
    Guid clsid;
    std::string progId;                 // "Library.Class"
    std::string description;
    std::optional<Guid> typeLib;
    bool sockets = false;               // may be created over the socket protocol
    ObjectFactory factory;              // objects that are also late-bound (IDispatchObj)
    std::optional<PoolSettings> pool;   // pooled with these settings; otherwise one object per activation
};

} // namespace kv
