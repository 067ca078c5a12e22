/*
 * Decodes strict base64 by checking the shape before calling EVP_DecodeBlock, which always yields
 * whole three-byte groups.
 */
#include "platform/crypto/CipherBlockBytes.h"

#include <openssl/evp.h>

#include <string_view>

namespace kv::crypto {

namespace {

constexpr std::string_view Base64Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

} // namespace

std::optional<std::vector<unsigned char>> fromBase64(std::string_view text)
{
    if (text.empty() || text.size() % 4 != 0)
        return std::nullopt;
    const std::size_t padding = text.ends_with("==") ? 2 : text.ends_with('=') ? 1 : 0;
    // Every character before the padding must be in the alphabet; an all-valid text gives npos,
    // which is never below the limit.
    if (text.find_first_not_of(Base64Alphabet) < text.size() - padding)
        return std::nullopt;
    std::vector<unsigned char> bytes(text.size() / 4 * 3);
    const int length = EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (length < 0)
        return std::nullopt;
    // EVP_DecodeBlock returns the padding as zero bytes, so they are cut: a four-character group
    // ending in "==" yields 3 bytes and keeps 1.
    bytes.resize(static_cast<std::size_t>(length) - padding);
    return bytes;
}

} // namespace kv::crypto
