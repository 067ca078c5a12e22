/*
 * Keeps a per-process record of which installations' stored password blocks have been read, while
 * the blocks themselves go into the ledger beside the key file that the settings name. Read adds
 * the blocks and then marks the installation read. CarriedBy answers only for installations
 * already marked, and it consults the ledger outside the lock.
 */
#include "server/dictionary/InstallationCipherBlocks.h"

#include "platform/crypto/StoredCipherLedger.h"
#include "platform/sysinfo/SysInfoSettings.h"
#include "runtime/text/Text.h"

namespace kv::dictionary {

namespace {

// Every installation's passwords are enciphered under the one key Services.Ini names.
StoredCipherLedger& ledger()
{
    return StoredCipherLedger::Of(StoredCipherLedger::BesideKey(sysinfo::LoadSysInfoSettings().dictionaryKeyFile));
}

} // namespace

InstallationCipherBlocks& InstallationCipherBlocks::OfProcess()
{
    static InstallationCipherBlocks kept;
    return kept;
}

void InstallationCipherBlocks::Read(const std::string& key, const std::vector<std::string>& stored)
{
    // The blocks enter the ledger before the key is marked, so a concurrent CarriedBy that finds
    // the key already finds its blocks.
    ledger().Add(stored);
    std::lock_guard lock(mutex_);
    read_.insert(text::fold(key));
}

void InstallationCipherBlocks::Add(const std::string& encrypted)
{
    ledger().Add({encrypted});
}

std::optional<bool> InstallationCipherBlocks::CarriedBy(const std::string& key, std::string_view given) const
{
    {
        std::lock_guard lock(mutex_);
        if (!read_.contains(text::fold(key))) return std::nullopt;
    }
    return ledger().CarriedBy(given);
}

} // namespace kv::dictionary
