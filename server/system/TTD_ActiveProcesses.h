#pragma once
// The programs running in a session: one entry per process number, counting its open
// registrations. An entry exists while its count is above 0.

#include "server/system/OwnedItems.h"
#include "server/system/UtilityClasses.h"

#include "runtime/delphi/Delphi.h"

#include <cstdint>

namespace kv::system {

class TTD_Process;
class TTD_System;

class TTD_ActiveProcess {
public:
    TTD_ActiveProcess(std::int32_t numeroAtributo, TTD_System* system) : NumeroAtributo(numeroAtributo), TD_System(system) {}

    std::int32_t NumeroAtributo = 0;
    std::int32_t InstancesCount = 0;
    TDateTime LastRegistrationDate = 0;   // kept for the record; no operation sets it
    TTD_System* TD_System = nullptr;

    // The dictionary process of this number in the system's dictionary, or none.
    TTD_Process* TD_Process() const;
};

class TTD_ActiveProcesses : public TTD_AncestroCollectionConOwner, public OwnedItems<TTD_ActiveProcess> {
public:
    TTD_ActiveProcesses(TPersistentObject* owner, TTD_System* system) : TTD_AncestroCollectionConOwner(owner), system_(system) {}

    // Adds an entry for the number when there is none; then counts one registration more.
    void Register(std::int32_t numeroAtributo);
    // Counts one registration less; the entry goes when its last registration does. An unknown
    // number does nothing.
    void Unregister(std::int32_t numeroAtributo);
    TTD_ActiveProcess* FindByNumber(std::int32_t numeroAtributo) const;

private:
    TTD_System* system_;
};

} // namespace kv::system
