/*
 * Finds a collection's installation identifier by climbing its owners until one that is not a
 * collection answers.
 */
#include "server/system/UtilityClasses.h"

#include "platform/log/TLogFile.h"

namespace kv::system {

std::string TTD_AncestroCollectionConOwner::GetHlNumber() const
{
    std::string key;
    // A null owner fails both casts and gives the empty key.
    if (const auto* collection = dynamic_cast<const TTD_AncestroCollectionConOwner*>(owner_))
        key = collection->GetHlNumber();
    else if (const auto* holder = dynamic_cast<const TObjetoPersistentConHlNumber*>(owner_))
        key = holder->GetHlNumber();
    if (key.empty())
        LogFile().WriteLog(ltFail, "TTD_AncestroCollectionConOwner.GetHlNumber - No se encontró número de llave.");
    return key;
}

} // namespace kv::system
