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
// to read it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <unordered_set>

namespace kv {

class StoredCipherBlocks {
public:
    // Keeps every block of a stored cipher text (base64 blocks joined by ".").
    void Add(std::string_view encrypted);
    // Keeps the blocks of another set as well.
    void Merge(const StoredCipherBlocks& other);
    // Whether any block of `given` is a kept block. Costs a digest per block: the caller bounds the
    // blocks of a text from outside before asking.
    bool CarriedBy(std::string_view given) const;
    std::size_t Size() const noexcept { return blocks_.size(); }

private:
    using Digest = std::array<unsigned char, 16>;
    struct DigestHash {
        std::size_t operator()(const Digest& digest) const noexcept
        {
            std::size_t value;   // the digest is uniform: any of its bytes make a good hash
            std::memcpy(&value, digest.data(), sizeof value);
            return value;
        }
    };
    std::unordered_set<Digest, DigestHash> blocks_;
};

} // namespace kv
