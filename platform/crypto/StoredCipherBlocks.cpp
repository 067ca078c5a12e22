/*
 * Turns each base64 block of a cipher text into the first 16 bytes of the SHA-256 of its decoded
 * bytes, and keeps those digests in a set or looks them up there. A block that fails to decode is
 * skipped both when adding and when asking, so it is never kept and never matches.
 */
#include "platform/crypto/StoredCipherBlocks.h"

#include "platform/crypto/CipherBlockBytes.h"

#include <algorithm>
#include <optional>

namespace kv {

namespace {

// The block's bytes digested; none for a block that is no base64.
std::optional<StoredCipherBlocks::Digest> digestOf(std::string_view block)
{
    const auto bytes = crypto::fromBase64(block);
    if (!bytes) return std::nullopt;
    const crypto::Sha256Digest full =
        crypto::Sha256({reinterpret_cast<const char*>(bytes->data()), bytes->size()});
    StoredCipherBlocks::Digest digest;
    // Only the leading 16 of the 32 digest bytes are kept, and DigestHash buckets on the first
    // word of those 16.
    std::copy_n(full.begin(), digest.size(), digest.begin());
    return digest;
}

} // namespace

std::vector<StoredCipherBlocks::Digest> StoredCipherBlocks::DigestsOf(std::string_view encrypted)
{
    std::vector<Digest> digests;
    crypto::forEachBlock(encrypted, [&](std::string_view block) {
        if (const auto digest = digestOf(block)) digests.push_back(*digest);
    });
    return digests;
}

void StoredCipherBlocks::Add(std::string_view encrypted)
{
    for (const Digest& digest : DigestsOf(encrypted)) blocks_.insert(digest);
}

void StoredCipherBlocks::Merge(const StoredCipherBlocks& other)
{
    blocks_.insert(other.blocks_.begin(), other.blocks_.end());
}

bool StoredCipherBlocks::CarriedBy(std::string_view given) const
{
    if (blocks_.empty()) return false;
    bool carried = false;
    crypto::forEachBlock(given, [&](std::string_view block) {
        // Once one block has matched, the remaining blocks are passed over without being decoded
        // or digested.
        if (carried) return;
        const auto digest = digestOf(block);
        carried = digest && blocks_.contains(*digest);
    });
    return carried;
}

} // namespace kv
