#pragma once
// The keys of one installation: the platform's machine configuration and its "Client" subkey,
// the ERP's machine configuration, and the platform's per-user key with its domains.
//
// Values(Index) and Flags(Index) read the indexed values of the key's table (see README.md):
// a value that is absent gets its default written; folders end with "/".

#include "platform/settings/TCustomHKEY.h"

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

// The "Client" subkey of an installation's platform key, read with the platform's table.
class THKEY_TalvoConfig_Client : public THKEY_CustomInstall {
public:
    THKEY_TalvoConfig_Client(Hive RootKey, std::string_view Key, std::string_view RootPath);
    std::string Values(int Index) const;
    bool Flags(int Index) const;
};

// The platform's machine configuration of one installation.
class THKEY_TalvoConfig : public THKEY_CustomInstall {
public:
    THKEY_TalvoConfig(Hive RootKey, std::string_view Key, std::string_view RootPath);
    ~THKEY_TalvoConfig() override;

    std::string Values(int Index) const;
    bool Flags(int Index) const;
    // The subkey "Client", made on first use and kept. Throws kv::Exception
    // "Llave <KeyPath>Client no encontrada" while the subkey is missing.
    THKEY_TalvoConfig_Client& Client();

private:
    std::mutex clientMutex_;
    std::unique_ptr<THKEY_TalvoConfig_Client> client_;
};

// The ERP's machine configuration of one installation (texts and folders, no flags).
class THKEY_BrumoConfig : public THKEY_CustomInstall {
public:
    THKEY_BrumoConfig(Hive RootKey, std::string_view Key, std::string_view RootPath);
    std::string Values(int Index) const;
};

// The platform's per-user key of one installation. Domains: the texts of the subkey "Dominios",
// ordered by value name (ignoring case), read when the object is made; the subkey is created
// when missing.
class THKEY_Talvo_User : public THKEY_CustomInstall {
public:
    THKEY_Talvo_User(Hive RootKey, std::string_view Key, std::string_view RootPath);
    const std::vector<std::string>& Domains() const { return domains_; }

private:
    std::vector<std::string> domains_;
};

} // namespace kv
