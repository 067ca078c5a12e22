#pragma once
// The cipher blocks of the secrets a store keeps enciphered under one key (every password of an
// installation's dictionary). Enciphering pads each block at random, so a caller who knows a
// password never sends a block that is stored anywhere: a given text that carries one is a copy of
// stored bytes (another user's password, a company's database password), and proves nothing even
// when its clear text is right. A server refuses such a text before deciphering it.
//
// Blocks are kept as a digest of the bytes their base64 stands for (so another spelling of the same
// bytes is the same block): 16 bytes a block in a hash set, one look-up per block of a given text.
// A stored block that is no base64 never deciphers and is not kept. Not locked: share a set only
// to read it (StoredCipherLedger is the locked, lasting form).

#include "platform/crypto/Sha256.h"

#include <array>
#include <cstddef>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace kv {

class StoredCipherBlocks {
public:
    using Digest = std::array<unsigned char, 16>;   // the leading bytes of the block's SHA-256

    // The digests of the blocks of a cipher text (base64 blocks joined by "."), in order; a block
    // that is no base64 has none.
    static std::vector<Digest> DigestsOf(std::string_view encrypted);

    // Keeps every block of a stored cipher text.
    void Add(std::string_view encrypted);
    // Keeps one digest; false when it was kept already.
    bool Insert(const Digest& digest) { return blocks_.insert(digest).second; }
    bool Contains(const Digest& digest) const { return blocks_.contains(digest); }
    // Keeps the blocks of another set as well.
    void Merge(const StoredCipherBlocks& other);
    // Whether any block of `given` is a kept block. Costs a digest per block: the caller bounds the
    // blocks of a text from outside before asking.
    bool CarriedBy(std::string_view given) const;
    std::size_t Size() const noexcept { return blocks_.size(); }

private:
    std::unordered_set<Digest, crypto::DigestHash> blocks_;
};

} // namespace kv
