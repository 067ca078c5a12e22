#pragma once
// The classes a server library serves: CLSID -> factory, ProgID <-> CLSID, and the registration
// that tells the host which library serves which class. Registration lives in the ClassesRoot hive:
//
//   CLSID\{clsid}                 @ = description, "Sockets" = "1" (may be created over the socket protocol)
//   CLSID\{clsid}\InprocServer32  @ = server library path, "ThreadingModel" = "Neutral"
//   CLSID\{clsid}\ProgID          @ = ProgID
//   CLSID\{clsid}\TypeLib         @ = {libid}
//   <ProgID>                      @ = description
//   <ProgID>\CLSID                @ = {clsid}
//
// ProgIDs compare ignoring case. Failures raise EOleSysError: REGDB_E_CLASSNOTREG for an unknown
// CLSID, CO_E_CLASSSTRING for an unknown ProgID or a malformed GUID text.

#include "runtime/com/Guid.h"
#include "runtime/com/IDispatchObj.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace kv {

using ComFactory = std::function<std::shared_ptr<IDispatchObj>()>;

struct ComClass {
    Guid clsid;
    std::string progId;                         // "Library.Class"
    std::string description;
    std::optional<Guid> typeLib;
    std::string threadingModel = "Neutral";
    bool sockets = true;                        // the "Sockets" creation flag
    ComFactory factory;
};

// What the hive says about a class.
struct ComClassRegistration {
    std::string progId;
    std::string description;
    std::string serverPath;
    std::string threadingModel;
    std::optional<Guid> typeLib;
    bool sockets = false;
};

class ComClassRegistry {
public:
    // Raises std::logic_error when the CLSID or the ProgID is taken or the class has no factory.
    void add(ComClass info);

    // Null when unknown.
    const ComClass* find(const Guid& clsid) const;
    const ComClass* findByProgId(std::string_view progId) const;
    // A "{...}" text or a ProgID to its CLSID.
    Guid clsidFromText(std::string_view text) const;

    // A new object of the class.
    std::shared_ptr<IDispatchObj> create(const Guid& clsid) const;
    std::shared_ptr<IDispatchObj> create(std::string_view clsidOrProgId) const;
    // The class-object entry point's answer: the factory, or CLASS_E_CLASSNOTAVAILABLE.
    HResult classObject(const Guid& clsid, ComFactory& factory) const noexcept;

    // Writes (removes) the hive keys of every class added; `serverPath` is the serving library.
    // Raises ERegistryException when the hive cannot be written.
    void registerAll(std::string_view serverPath) const;
    void unregisterAll() const;

    static void writeRegistration(const ComClass& info, std::string_view serverPath);
    // Removes the class's keys; the ProgID's only while it still names this CLSID.
    static void removeRegistration(const ComClass& info);
    static std::optional<ComClassRegistration> readRegistration(const Guid& clsid);
    static std::optional<Guid> registeredClsid(std::string_view progId);

private:
    mutable std::mutex mutex_;
    std::unordered_map<Guid, ComClass> classes_;
    std::unordered_map<std::string, Guid> progIds_;   // by folded ProgID
};

} // namespace kv
