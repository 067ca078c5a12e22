#include "platform/crypto/StoredCipherBlocks.h"

#include "platform/crypto/CipherBlockBytes.h"
#include "platform/crypto/EncryptText.h"

#include <openssl/evp.h>

#include <optional>

namespace kv {

namespace {

// The block's bytes digested (SHA-256, first 16 bytes); none for a block that is no base64.
using Digest = std::array<unsigned char, 16>;

std::optional<Digest> digestOf(std::string_view block)
{
    const auto bytes = crypto::fromBase64(block);
    if (!bytes) return std::nullopt;
    unsigned char full[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes->data(), bytes->size(), full, &length, EVP_sha256(), nullptr) != 1)
        throw ECipherError("No se puede resumir el texto cifrado");
    Digest digest;
    std::memcpy(digest.data(), full, digest.size());
    return digest;
}

} // namespace

void StoredCipherBlocks::Add(std::string_view encrypted)
{
    crypto::forEachBlock(encrypted, [&](std::string_view block) {
        if (const auto digest = digestOf(block)) blocks_.insert(*digest);
    });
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
        if (carried) return;
        const auto digest = digestOf(block);
        carried = digest && blocks_.contains(*digest);
    });
    return carried;
}

} // namespace kv
