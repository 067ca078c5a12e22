/*
 * Describes the library's two classes to the host and answers the host's four entry points from
 * that one list. VostrelClasses builds the descriptions once, and DllGetClassObject fills the
 * caller's entry with the one whose CLSID matches. Registration writes each class's fields,
 * without factory and pool, under the path of the loaded file. Each entry point turns any
 * exception into an error code instead of letting it cross the C boundary.
 */
#include "server/objects/VostrelLibrary.h"

#include "runtime/com/ComClassRegistry.h"
#include "server/objects/TTalvoData.h"
#include "server/objects/TTalvoSession.h"
#include "server/objects/TTalvo_CustomMtsAutoObjectTalvo.h"
#include "server/objects/Vostrel_TLB.h"

#include <dlfcn.h>

#include <memory>
#include <string>

namespace kv::objects {
namespace {

ComPlusClass sessionClass()
{
    ComPlusClass info;
    info.clsid = CLASS_TalvoSession;
    info.progId = ProgId_TalvoSession;
    info.description = "TalvoSession Object";
    info.typeLib = LIBID_Vostrel;
    info.sockets = true;
    info.factory = [] { return std::make_unique<TTalvoSession>(); };
    return info;
}

ComPlusClass dataClass()
{
    ComPlusClass info;
    info.clsid = CLASS_TalvoData;
    info.progId = ProgId_TalvoData;
    info.description = "TalvoData Object";
    info.typeLib = LIBID_Vostrel;
    info.sockets = false;
    info.factory = [] { return std::make_unique<TTalvoData>(); };
    // One pooled object only, since the sessions and cache live in that object.
    info.pool = PoolSettings{1, std::chrono::milliseconds(30000)};
    return info;
}

// Keeps only the fields the registry stores; the factory and pool never reach the hive.
ComClass hiveEntry(const ComPlusClass& info)
{
    ComClass entry;
    entry.clsid = info.clsid;
    entry.progId = info.progId;
    entry.description = info.description;
    entry.typeLib = info.typeLib;
    entry.sockets = info.sockets;
    return entry;
}

// The file this code was loaded from: the shared library under a host, the program when linked in.
std::string thisLibraryPath()
{
    Dl_info info{};
    // dladdr answers 0 on failure; the address of an entry point defined here finds the file
    // holding this code.
    if (dladdr(reinterpret_cast<void*>(&DllRegisterServer), &info) == 0 || !info.dli_fname)
        throw Exception("No se pudo determinar la ruta de la librería de servidor");
    return info.dli_fname;
}

} // namespace

const std::vector<ComPlusClass>& VostrelClasses()
{
    // A function-local static is built once, even under concurrent first calls, so every entry
    // point sees the same order.
    static const std::vector<ComPlusClass> classes{sessionClass(), dataClass()};
    return classes;
}

} // namespace kv::objects

using kv::objects::VostrelClasses;

kv::HResult DllGetClassObject(const kv::Guid& clsid, kv::ComPlusClass& classObject) noexcept
{
    try {
        for (const kv::ComPlusClass& info : VostrelClasses()) {
            if (info.clsid == clsid) {
                classObject = info;
                return kv::S_OK;
            }
        }
        return kv::CLASS_E_CLASSNOTAVAILABLE;
    } catch (...) {
        return kv::E_UNEXPECTED;
    }
}

kv::HResult DllCanUnloadNow() noexcept
{
    return kv::objects::TTalvo_CustomMtsAutoObjectTalvo::LiveObjects() == 0 ? kv::S_OK : kv::S_FALSE;
}

kv::HResult DllRegisterServer() noexcept
{
    try {
        // The path is resolved before the loop, so failing here writes no key.
        const std::string path = kv::objects::thisLibraryPath();
        for (const kv::ComPlusClass& info : VostrelClasses())
            kv::ComClassRegistry::writeRegistration(kv::objects::hiveEntry(info), path);
        return kv::S_OK;
    } catch (...) {
        return kv::SELFREG_E_CLASS;
    }
}

kv::HResult DllUnregisterServer() noexcept
{
    try {
        for (const kv::ComPlusClass& info : VostrelClasses())
            kv::ComClassRegistry::removeRegistration(kv::objects::hiveEntry(info));
        return kv::S_OK;
    } catch (...) {
        return kv::SELFREG_E_CLASS;
    }
}
