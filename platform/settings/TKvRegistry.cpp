/*
 * Hands out the four installation collections, each built on first request under one shared mutex
 * and then owned by the registry.
 */
#include "platform/settings/TKvRegistry.h"

namespace kv {

namespace {

template <class Collection>
Collection& madeOnce(std::mutex& mutex, std::unique_ptr<Collection>& slot)
{
    std::lock_guard lock(mutex);
    if (!slot)
        slot = std::make_unique<Collection>();
    return *slot;
}

} // namespace

TKvRegistry::TKvRegistry() = default;
TKvRegistry::~TKvRegistry() = default;

THKEY_Installs_CU_Talvo& TKvRegistry::CurrentUserTalvo() { return madeOnce(mutex_, currentUserTalvo_); }
THKEY_Installs_CU_Brumo& TKvRegistry::CurrentUserBrumo() { return madeOnce(mutex_, currentUserBrumo_); }
THKEY_Installs_LM_Talvo& TKvRegistry::LocalMachineTalvo() { return madeOnce(mutex_, localMachineTalvo_); }
THKEY_Installs_LM_Brumo& TKvRegistry::LocalMachineBrumo() { return madeOnce(mutex_, localMachineBrumo_); }

TKvRegistry& KvRegistry()
{
    // A function-local static is initialised once, even under concurrent first calls, and lives
    // until the process ends.
    static TKvRegistry instance;
    return instance;
}

} // namespace kv
