/*
 * Loads a server library with dlopen and resolves its four entry points up front. It then lets
 * callers ask the library to register its classes and, later, whether it may be unloaded.
 * classes() scans the CLSID subkeys of ClassesRoot, keeps each one whose registration names this
 * library's file, and asks the library's class-object entry for its description.
 */
#include "server/host/ServerLibrary.h"

#include "runtime/com/ComClassRegistry.h"
#include "runtime/registry/Registry.h"

#include <dlfcn.h>

#include <cstdio>

namespace kv::host {
namespace {

template <class Function> Function entryPoint(void* library, const char* name, const std::filesystem::path& path)
{
    void* symbol = ::dlsym(library, name);
    // A missing entry point throws during construction, so a constructed ServerLibrary always
    // holds all four.
    if (!symbol) throw EHostStart("La librería " + path.string() + " no exporta " + name);
    return reinterpret_cast<Function>(symbol);
}

bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b)
{
    std::error_code error;
    // Compares file identity rather than path text, so two spellings of the same file match. Any
    // error, such as a missing file, counts as not the same.
    return std::filesystem::equivalent(a, b, error);
}

std::string hexCode(HResult hr)
{
    char text[16];
    // Prints eight uppercase hex digits; an HResult of -1, for example, prints FFFFFFFF.
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(hr));
    return text;
}

} // namespace

ServerLibrary::ServerLibrary(const std::filesystem::path& path) : path_(path)
{
    // RTLD_GLOBAL is not needed: the library's references to the platform bind to the daemon's own
    // definitions, which the daemon exports (one logger per thread, one object context, one host).
    void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* why = ::dlerror();
        throw EHostStart("No se pudo cargar la librería " + path.string() + ": " + (why ? why : ""));
    }
    getClassObject_ = entryPoint<GetClassObject>(library, "DllGetClassObject", path);
    canUnloadNow_ = entryPoint<Answer>(library, "DllCanUnloadNow", path);
    registerServer_ = entryPoint<Answer>(library, "DllRegisterServer", path);
    unregisterServer_ = entryPoint<Answer>(library, "DllUnregisterServer", path);
}

void ServerLibrary::registerServer() const
{
    const HResult hr = registerServer_();
    if (hr != S_OK) throw EHostStart("La librería " + path_.string() + " no pudo registrar sus clases (" + hexCode(hr) + ")");
}

std::vector<ComPlusClass> ServerLibrary::classes() const
{
    std::vector<ComPlusClass> found;
    const auto root = RegistryKey::open(Hive::ClassesRoot, "CLSID", RegistryKey::Mode::Read);
    if (!root) return found;
    for (const std::string& name : root->subkeyNames()) {
        Guid clsid;
        try {
            // A subkey whose name does not parse as a GUID is skipped instead of ending the scan.
            clsid = Guid::parse(name);
        } catch (...) {
            continue;
        }
        const auto registration = ComClassRegistry::readRegistration(clsid);
        if (!registration || !sameFile(registration->serverPath, path_)) continue;
        ComPlusClass info;
        // A class whose class-object entry does not answer S_OK is left out of the result.
        if (getClassObject_(clsid, info) == S_OK) found.push_back(std::move(info));
    }
    return found;
}

bool ServerLibrary::canUnloadNow() const
{
    return canUnloadNow_() == S_OK;
}

} // namespace kv::host
