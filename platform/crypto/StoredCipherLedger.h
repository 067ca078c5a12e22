#pragma once
// Every cipher block ever stored under one password key, kept for good in a file beside the key
// (Keys/Dictionary.pem -> Keys/Dictionary.stored-blocks): a password once replaced stays refused,
// whatever the dictionary holds now and however often the servers start again. vostreld adds the
// dictionary's blocks whenever it reads them and a changed password's at once, kvtablerod what its
// sources hold; both refuse a given text that carries any block of the file.
//
// The file: the eight bytes "KVSTBLK1", then one 16-byte digest a block (StoredCipherBlocks), in
// the order added; nothing is ever removed. It is made owner-only (0600) from the start, appended
// under an exclusive lock in one write, and must stay a regular file that only its owner may open,
// owned by this account or root, as the key is. A file whose length is no whole number of digests,
// with another header or with more than MaxBlocks digests is damaged: a clear error, never taken as
// empty. A missing file holds nothing yet.
//
// The file is read again only when it changed (device, inode, size): an unchanged file costs one
// stat a look-up, a grown one is read from where the last reading stopped. What was read once stays
// in the set. Thread-safe.

#include "platform/crypto/StoredCipherBlocks.h"

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct stat;

namespace kv {

class StoredCipherLedger {
public:
    static constexpr std::size_t MaxBlocks = std::size_t{1} << 20;   // 16 MiB of digests

    // The ledger of a key file: the same name with ".stored-blocks" in place of its extension.
    static std::filesystem::path BesideKey(const std::filesystem::path& keyFile);
    // The process's one ledger for the file.
    static StoredCipherLedger& Of(const std::filesystem::path& file);

    explicit StoredCipherLedger(std::filesystem::path file);

    // Adds the blocks of texts now stored (an empty text has none): those the file lacks are
    // appended to it in one write, and synced, before the set keeps them. Throws kv::ECipherError
    // when the file is not safe, is damaged, cannot be written or would pass MaxBlocks; then nothing
    // is added.
    void Add(const std::vector<std::string>& stored);
    // Whether `given` carries a block of the file. Throws kv::ECipherError for a file that is not
    // safe or is damaged.
    bool CarriedBy(std::string_view given);
    std::size_t Size();

private:
    struct Reading {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
    };

    // Reads what the file gained since the last reading; nothing when it is missing.
    void Refresh();
    // Reads the open file's digests that the last reading did not take.
    void ReadOpen(int fd, const struct stat& info);
    void Append(int fd, const struct stat& info, const std::vector<StoredCipherBlocks::Digest>& digests);

    std::filesystem::path file_;
    std::mutex mutex_;
    StoredCipherBlocks blocks_;
    std::optional<Reading> read_;
};

} // namespace kv
