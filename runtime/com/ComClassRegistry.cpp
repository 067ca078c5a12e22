/*
 * Implements the in-memory class table and the ClassesRoot keys that register it. add validates a
 * class and fills both maps, one keyed by CLSID and one by case-folded ProgID, under one mutex.
 * Lookups and create go through find. registerAll and unregisterAll walk the table under that lock
 * and call the static helpers that write, remove and read the keys.
 */
#include "runtime/com/ComClassRegistry.h"

#include "runtime/registry/Registry.h"
#include "runtime/text/Text.h"

#include <stdexcept>

namespace kv {
namespace {

using Mode = RegistryKey::Mode;

// The class's key path, "CLSID\" followed by the Guid's text form.
std::string clsidKey(const Guid& clsid) { return "CLSID\\" + clsid.toString(); }

// A ProgID is one key name: no separator, not empty, within the hive's name limit.
void checkProgId(std::string_view progId)
{
    // The ProgID must be a single non-empty key name under ClassesRoot of at most 255 characters,
    // with no backslash that would make it a path.
    if (progId.empty() || progId.size() > 255 || progId.find('\\') != std::string_view::npos)
        throw std::logic_error("unusable ProgID \"" + std::string(progId) + "\"");
}

RegistryKey createKey(const std::string& path)
{
    auto key = RegistryKey::open(Hive::ClassesRoot, path, Mode::Create);
    // An open in Create mode that yields nothing is raised as ERegistryException, so callers never
    // get an empty key.
    if (!key)
        throw ERegistryException("Cannot create the class key " + path);
    return *key;
}

std::optional<std::string> readDefault(const std::string& path)
{
    auto key = RegistryKey::open(Hive::ClassesRoot, path, Mode::Read);
    // A missing key yields nullopt; readString("") reads the key's default value.
    return key ? key->readString("") : std::nullopt;
}

} // namespace

void ComClassRegistry::add(ComClass info)
{
    checkProgId(info.progId);
    if (!info.factory)
        throw std::logic_error("class " + info.progId + " has no factory");
    std::lock_guard lock(mutex_);
    // Folding makes "Lib.Class" and "lib.class" the same entry.
    const std::string key = text::fold(info.progId);
    // Both maps are checked before either is touched, so a refused add leaves the table unchanged.
    if (classes_.contains(info.clsid) || progIds_.contains(key))
        throw std::logic_error("class " + info.progId + " " + info.clsid.toString() + " is added twice");
    progIds_.emplace(key, info.clsid);
    // The CLSID is copied first because info is moved into the map on the next line.
    const Guid clsid = info.clsid;
    classes_.emplace(clsid, std::move(info));
}

const ComClass* ComClassRegistry::find(const Guid& clsid) const
{
    std::lock_guard lock(mutex_);
    auto it = classes_.find(clsid);
    // The pointer stays valid: entries are never erased, and unordered_map elements keep their
    // address across rehashing.
    return it == classes_.end() ? nullptr : &it->second;   // classes are never removed
}

const ComClass* ComClassRegistry::findByProgId(std::string_view progId) const
{
    std::lock_guard lock(mutex_);
    auto it = progIds_.find(text::fold(progId));
    // at() finds the class because each progIds_ entry is inserted together with its class.
    return it == progIds_.end() ? nullptr : &classes_.at(it->second);
}

Guid ComClassRegistry::clsidFromText(std::string_view text) const
{
    // A leading brace is taken as GUID text, and anything else as a ProgID.
    if (text.starts_with('{'))
        return Guid::parse(text);
    if (const ComClass* info = findByProgId(text))
        return info->clsid;
    throw EOleSysError("Invalid class string: no class is registered as " + quotedForMessage(text), CO_E_CLASSSTRING);
}

std::shared_ptr<IDispatchObj> ComClassRegistry::create(const Guid& clsid) const
{
    const ComClass* info = find(clsid);
    if (!info)
        throw EOleSysError("Class not registered: " + clsid.toString(), REGDB_E_CLASSNOTREG);
    std::shared_ptr<IDispatchObj> object = info->factory();
    // A factory that returns null is reported as CLASS_E_CLASSNOTAVAILABLE rather than handed
    // back.
    if (!object)
        throw EOleSysError("ClassFactory cannot supply requested class: " + info->progId,
                           CLASS_E_CLASSNOTAVAILABLE);
    return object;
}

std::shared_ptr<IDispatchObj> ComClassRegistry::create(std::string_view clsidOrProgId) const
{
    return create(clsidFromText(clsidOrProgId));
}

HResult ComClassRegistry::classObject(const Guid& clsid, ComFactory& factory) const noexcept
{
    try {
        // On an unknown CLSID, factory is left untouched and CLASS_E_CLASSNOTAVAILABLE is
        // returned.
        if (const ComClass* info = find(clsid)) {
            factory = info->factory;
            return S_OK;
        }
    } catch (...) {   // copying the factory may run out of memory
        return E_OUTOFMEMORY;
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

void ComClassRegistry::registerAll(std::string_view serverPath) const
{
    std::lock_guard lock(mutex_);
    // The lock is held for the whole walk. An exception from one class's keys stops the loop and
    // leaves earlier classes written.
    for (const auto& [clsid, info] : classes_)
        writeRegistration(info, serverPath);
}

void ComClassRegistry::unregisterAll() const
{
    std::lock_guard lock(mutex_);
    for (const auto& [clsid, info] : classes_)
        removeRegistration(info);
}

void ComClassRegistry::writeRegistration(const ComClass& info, std::string_view serverPath)
{
    checkProgId(info.progId);
    const std::string base = clsidKey(info.clsid);
    RegistryKey cls = createKey(base);
    cls.writeString("", info.description);
    // The flag is deleted when off, so registering again with sockets disabled clears a value left
    // by an earlier registration; TypeLib below is handled the same way.
    if (info.sockets)
        cls.writeString("Sockets", "1");
    else
        cls.deleteValue("Sockets");
    RegistryKey server = createKey(base + "\\InprocServer32");
    server.writeString("", serverPath);
    server.writeString("ThreadingModel", info.threadingModel);
    createKey(base + "\\ProgID").writeString("", info.progId);
    if (info.typeLib)
        createKey(base + "\\TypeLib").writeString("", info.typeLib->toString());
    else
        RegistryKey::deleteKey(Hive::ClassesRoot, base + "\\TypeLib");
    // The ProgID keys sit at the top of ClassesRoot and point back to the CLSID.
    createKey(info.progId).writeString("", info.description);
    createKey(info.progId + "\\CLSID").writeString("", info.clsid.toString());
}

void ComClassRegistry::removeRegistration(const ComClass& info)
{
    checkProgId(info.progId);
    // Another library may have taken the ProgID since: its keys stay.
    if (registeredClsid(info.progId) == info.clsid)
        RegistryKey::deleteKey(Hive::ClassesRoot, info.progId);
    // The CLSID key is removed whatever the ProgID check found.
    RegistryKey::deleteKey(Hive::ClassesRoot, clsidKey(info.clsid));
}

std::optional<ComClassRegistration> ComClassRegistry::readRegistration(const Guid& clsid)
{
    const std::string base = clsidKey(clsid);
    auto cls = RegistryKey::open(Hive::ClassesRoot, base, Mode::Read);
    if (!cls)
        return std::nullopt;
    ComClassRegistration entry;
    // Missing values read as empty strings; sockets is true only for exactly "1".
    entry.description = cls->readString("").value_or("");
    entry.sockets = cls->readString("Sockets") == "1";
    if (auto server = RegistryKey::open(Hive::ClassesRoot, base + "\\InprocServer32", Mode::Read)) {
        entry.serverPath = server->readString("").value_or("");
        entry.threadingModel = server->readString("ThreadingModel").value_or("");
    }
    entry.progId = readDefault(base + "\\ProgID").value_or("");
    if (auto lib = readDefault(base + "\\TypeLib"))
        entry.typeLib = Guid::tryParse(*lib);
    return entry;
}

std::optional<Guid> ComClassRegistry::registeredClsid(std::string_view progId)
{
    // The same key-name rule as checkProgId, without the length limit, returning nullopt instead
    // of throwing.
    if (progId.empty() || progId.find('\\') != std::string_view::npos)
        return std::nullopt;
    auto text = readDefault(std::string(progId) + "\\CLSID");
    return text ? Guid::tryParse(*text) : std::nullopt;
}

} // namespace kv
