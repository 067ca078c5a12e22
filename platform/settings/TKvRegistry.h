#pragma once
// The four roots of the installation settings tree, each made on first use and kept until the
// object ends. KvRegistry() is the process's one instance; tests make their own.

#include "platform/settings/THKEY_Installs.h"

#include <memory>
#include <mutex>

namespace kv {

class TKvRegistry {
public:
    TKvRegistry();
    ~TKvRegistry();
    TKvRegistry(const TKvRegistry&) = delete;
    TKvRegistry& operator=(const TKvRegistry&) = delete;

    THKEY_Installs_CU_Talvo& CurrentUserTalvo();
    THKEY_Installs_CU_Brumo& CurrentUserBrumo();
    THKEY_Installs_LM_Talvo& LocalMachineTalvo();
    THKEY_Installs_LM_Brumo& LocalMachineBrumo();

private:
    std::mutex mutex_;
    std::unique_ptr<THKEY_Installs_CU_Talvo> currentUserTalvo_;
    std::unique_ptr<THKEY_Installs_CU_Brumo> currentUserBrumo_;
    std::unique_ptr<THKEY_Installs_LM_Talvo> localMachineTalvo_;
    std::unique_ptr<THKEY_Installs_LM_Brumo> localMachineBrumo_;
};

TKvRegistry& KvRegistry();

} // namespace kv
