#pragma once
// The server library the daemon hosts, loaded at run time through its four entry points: the
// class object of a CLSID, whether it may be unloaded, and the writing and removal of its classes'
// registration. Registering writes the ClassesRoot keys that name this library as the classes'
// server; the classes the daemon takes are those keys' CLSIDs, each described by the library.
//
// The library stays loaded for the life of the process: its objects' code must outlive every
// object, and its static state is torn down with the process.

#include "runtime/complus/ComPlusClass.h"
#include "server/host/VostrelHost.h"

#include <filesystem>
#include <vector>

namespace kv::host {

class ServerLibrary {
public:
    // EHostStart when the file cannot be loaded or lacks an entry point.
    explicit ServerLibrary(const std::filesystem::path& path);

    // EHostStart when the library cannot write its registration.
    void registerServer() const;
    // The classes registered under this library, in CLSID order.
    std::vector<ComPlusClass> classes() const;
    bool canUnloadNow() const;

private:
    using GetClassObject = HResult (*)(const Guid&, ComPlusClass&) noexcept;
    using Answer = HResult (*)() noexcept;

    std::filesystem::path path_;
    GetClassObject getClassObject_ = nullptr;
    Answer canUnloadNow_ = nullptr;
    Answer registerServer_ = nullptr;
    Answer unregisterServer_ = nullptr;
};

} // namespace kv::host
