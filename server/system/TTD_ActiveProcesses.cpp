/*
 * Counts registrations per process number within a session: the first Register creates an entry,
 * and the Unregister that takes its last registration drops it. An entry resolves its dictionary
 * process through its system.
 */
#include "server/system/TTD_ActiveProcesses.h"

#include "server/system/TTD_System.h"

namespace kv::system {

TTD_Process* TTD_ActiveProcess::TD_Process() const
{
    return TD_System ? TD_System->TD_Dictionary().TD_Processes().FindByNumber(NumeroAtributo) : nullptr;
}

void TTD_ActiveProcesses::Register(std::int32_t numeroAtributo)
{
    TTD_ActiveProcess* entry = FindByNumber(numeroAtributo);
    // A new entry starts at 0 and is raised to 1 just below, so it never stays listed with a count
    // of 0.
    if (!entry) entry = &Append(std::make_unique<TTD_ActiveProcess>(numeroAtributo, system_));
    ++entry->InstancesCount;
}

void TTD_ActiveProcesses::Unregister(std::int32_t numeroAtributo)
{
    TTD_ActiveProcess* entry = FindByNumber(numeroAtributo);
    if (!entry) return;
    // A count of 1 or less removes the entry rather than leaving it at 0, so FindByNumber never
    // finds an idle entry.
    if (entry->InstancesCount <= 1)
        Remove(entry);
    else
        --entry->InstancesCount;
}

TTD_ActiveProcess* TTD_ActiveProcesses::FindByNumber(std::int32_t numeroAtributo) const
{
    for (const auto& entry : *this)
        if (entry->NumeroAtributo == numeroAtributo) return entry.get();
    return nullptr;
}

} // namespace kv::system
