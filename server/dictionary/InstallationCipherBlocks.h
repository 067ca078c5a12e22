#pragma once
// The stored cipher blocks the password checks refuse, for each installation the process serves:
// every block ever stored under the installation's password key (platform/crypto
// StoredCipherLedger, the file beside the key Services.Ini names), so a password once replaced
// stays refused after a refresh and after a restart. The data object reads the dictionary's blocks
// (every user's Clave, every company's ClaveBD, the dictionary's own connection password) at
// start-up and at every refresh; a password change adds the stored text at once; a data module
// that finds an installation not yet read reads it itself. Thread-safe.

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace kv::dictionary {

class InstallationCipherBlocks {
public:
    static InstallationCipherBlocks& OfProcess();

    // Adds the texts the installation's dictionary stores, as just read, and counts it as read.
    void Read(const std::string& key, const std::vector<std::string>& stored);
    // Adds a text the dictionary is about to store (a changed password): before it is stored, so
    // that a failure here leaves the old password in place.
    void Add(const std::string& encrypted);
    // Whether `given` carries a block ever stored under the installation's key; none when its
    // dictionary has not been read by this process yet.
    std::optional<bool> CarriedBy(const std::string& key, std::string_view given) const;

private:
    mutable std::mutex mutex_;
    std::set<std::string> read_;   // folded identifiers
};

} // namespace kv::dictionary
