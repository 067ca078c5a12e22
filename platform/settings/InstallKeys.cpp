/*
 * Gives each installation key class its indexed reads by passing itself and a value table to the
 * shared settings helpers: the platform key and its Client subkey use the platform table, the ERP
 * key the ERP table. The platform key builds its Client subkey object lazily under a mutex, and
 * the per-user key reads its domains once, in its constructor.
 */
#include "platform/settings/InstallKeys.h"

#include "platform/settings/ValueTable.h"
#include "runtime/core/Exceptions.h"
#include "runtime/text/Text.h"

#include <algorithm>

namespace kv {

THKEY_TalvoConfig_Client::THKEY_TalvoConfig_Client(Hive RootKey, std::string_view Key, std::string_view RootPath)
    : THKEY_CustomInstall(RootKey, Key, RootPath)
{
}

std::string THKEY_TalvoConfig_Client::Values(int Index) const
{
    return settings::tableValue(*this, settings::platformValues(), Index);
}

bool THKEY_TalvoConfig_Client::Flags(int Index) const
{
    return settings::tableFlag(*this, settings::platformValues(), Index);
}

THKEY_TalvoConfig::THKEY_TalvoConfig(Hive RootKey, std::string_view Key, std::string_view RootPath)
    : THKEY_CustomInstall(RootKey, Key, RootPath)
{
}

THKEY_TalvoConfig::~THKEY_TalvoConfig() = default;

std::string THKEY_TalvoConfig::Values(int Index) const
{
    return settings::tableValue(*this, settings::platformValues(), Index);
}

bool THKEY_TalvoConfig::Flags(int Index) const
{
    return settings::tableFlag(*this, settings::platformValues(), Index);
}

// The mutex makes the existence check and creation happen once. Any exception while probing counts
// as not found, so the caller always gets the Spanish "no encontrada" error, and a missing subkey
// is checked again on the next call. Passing KeyPath as root path gives, for
// "\Software\Kovex\Talvo\DEMO01\", the path "\Software\Kovex\Talvo\DEMO01\Client\".
THKEY_TalvoConfig_Client& THKEY_TalvoConfig::Client()
{
    std::lock_guard lock(clientMutex_);
    if (!client_) {
        bool found = false;
        try {
            found = RegistryKey::open(RootKey(), KeyPath() + "Client", RegistryKey::Mode::Read).has_value();
        } catch (const std::exception&) {
        }
        if (!found)
            throw Exception("Llave " + KeyPath() + "Client" + " no encontrada");
        client_ = std::make_unique<THKEY_TalvoConfig_Client>(RootKey(), "Client", KeyPath());
    }
    return *client_;
}

THKEY_BrumoConfig::THKEY_BrumoConfig(Hive RootKey, std::string_view Key, std::string_view RootPath)
    : THKEY_CustomInstall(RootKey, Key, RootPath)
{
}

std::string THKEY_BrumoConfig::Values(int Index) const
{
    return settings::tableValue(*this, settings::erpValues(), Index);
}

THKEY_Talvo_User::THKEY_Talvo_User(Hive RootKey, std::string_view Key, std::string_view RootPath)
    : THKEY_CustomInstall(RootKey, Key, RootPath)
{
    try {
        const std::string path = KeyPath() + "Dominios";
        // Create mode makes the Dominios subkey when it is absent; an empty result leaves no
        // domains.
        auto key = RegistryKey::open(RootKey, path, RegistryKey::Mode::Create);
        if (!key)
            return;
        std::vector<std::string> names = key->valueNames();
        // Domains follow case-insensitive value-name order; names whose value does not read as
        // text are skipped.
        std::ranges::sort(names, [](const std::string& a, const std::string& b) { return text::compareIgnoreCase(a, b) < 0; });
        for (const std::string& name : names)
            if (auto value = key->readString(name))
                domains_.push_back(*value);
    } catch (const std::exception&) {
        // A hive that cannot be read or written leaves the user without domains.
    }
}

} // namespace kv
