#pragma once
// The SHA-256 digest of some bytes, for the callers that keep a digest in place of a secret (a
// connection string, a stored cipher block), and a hash for sets and maps keyed by such digests.

#include <array>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace kv::crypto {

using Sha256Digest = std::array<unsigned char, 32>;

// Throws kv::ECipherError when OpenSSL cannot digest.
Sha256Digest Sha256(std::string_view bytes);

// A digest is uniform already: its first bytes make a good bucket number. Fits any digest (or a
// leading part of one) of at least a word.
struct DigestHash {
    template <std::size_t N>
    std::size_t operator()(const std::array<unsigned char, N>& digest) const noexcept
    {
        static_assert(N >= sizeof(std::size_t));
        std::size_t bucket = 0;
        std::memcpy(&bucket, digest.data(), sizeof bucket);
        return bucket;
    }
};

} // namespace kv::crypto
