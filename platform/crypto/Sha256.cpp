/*
 * Digests bytes with OpenSSL's one-shot EVP_Digest into a 32-byte array, and throws ECipherError
 * when the call fails or reports any other length.
 */
#include "platform/crypto/Sha256.h"

#include "platform/crypto/EncryptText.h"

#include <openssl/evp.h>

namespace kv::crypto {

Sha256Digest Sha256(std::string_view bytes)
{
    Sha256Digest digest{};
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1 ||
        length != digest.size())
        throw ECipherError("No se puede calcular el resumen SHA-256");
    return digest;
}

} // namespace kv::crypto
