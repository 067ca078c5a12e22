#pragma once
// The stored cipher blocks of each installation's dictionary (platform/crypto StoredCipherBlocks:
// every user's Clave, every company's ClaveBD, the dictionary's own connection password), kept for
// the whole process under the installation identifier (ignoring case), as the dictionary's
// connection data is. The data object reads them with the dictionary, at start-up and at every
// refresh; a password change adds the new password's blocks at once; a data module that finds
// nothing kept reads them itself. Only identifiers whose dictionary was read are kept. Thread-safe.

#include "platform/crypto/StoredCipherBlocks.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace kv::dictionary {

class InstallationCipherBlocks {
public:
    static InstallationCipherBlocks& OfProcess();

    // The number of additions made to the installation's blocks so far: a reader takes it before it
    // reads the dictionary and hands it to Replace.
    std::uint64_t Additions(const std::string& key) const;
    // Keeps the blocks just read for the installation in place of the kept ones; when blocks were
    // added while they were being read, both are kept, so an added block is never lost.
    void Replace(const std::string& key, StoredCipherBlocks blocks, std::uint64_t additionsBefore);
    // Adds the blocks of a text the dictionary now stores (a changed password).
    void Add(const std::string& key, std::string_view encrypted);
    // Whether `given` carries a stored block of the installation; none when its dictionary has not
    // been read yet.
    std::optional<bool> CarriedBy(const std::string& key, std::string_view given) const;

private:
    struct Entry {
        StoredCipherBlocks blocks;
        std::uint64_t additions = 0;
        bool read = false;   // the dictionary's blocks are in, not only additions
    };

    mutable std::mutex mutex_;
    std::map<std::string, Entry> entries_;   // by folded identifier
};

} // namespace kv::dictionary
