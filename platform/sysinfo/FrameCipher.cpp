/*
 * Implements one direction of the channel's AES-256-GCM framing and the HKDF derivation of its
 * keys, using algorithms fetched from OpenSSL. DeriveDirectionKeys turns the channel key and both
 * hellos' random texts into two direction keys. Each FrameCipher copies one of those keys, keeps
 * its own cipher context and counter, and builds a fresh nonce from the counter for every seal or
 * open. The frame's 4-byte length header is fed as additional authenticated data, so a changed
 * length makes the frame fail to open. DirectionKeys and FrameCipher wipe their keys when
 * destroyed.
 */
#include "platform/sysinfo/FrameCipher.h"

#include "runtime/core/Exceptions.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>

#include <cstring>

namespace kv::sysinfo {

namespace {

// Fetching an algorithm costs more than using it: each is fetched once per process and shared
// (fetched objects are safe to use from several threads).
EVP_KDF* hkdf()
{
    // A static local is initialised once, even when first called from several threads; if the
    // fetch fails the null stays cached and deriveKey reports it.
    static EVP_KDF* const kdf = EVP_KDF_fetch(nullptr, "HKDF", nullptr);
    return kdf;
}

const EVP_CIPHER* aes256gcm()
{
    static EVP_CIPHER* const cipher = EVP_CIPHER_fetch(nullptr, "AES-256-GCM", nullptr);
    if (!cipher) throw ESocketError("AES-256-GCM no disponible");
    return cipher;
}

void deriveKey(const ChannelKey& secret, const std::uint8_t* salt, std::size_t saltSize, const char* info,
               DirectionKey& key)
{
    // Each call gets its own context, so concurrent derivations share only the fetched algorithm.
    EVP_KDF_CTX* ctx = hkdf() ? EVP_KDF_CTX_new(hkdf()) : nullptr;
    if (!ctx) throw ESocketError("HKDF no disponible");
    // OSSL_PARAM wants a non-const char pointer, hence the local array; a size of 0 lets OpenSSL
    // take the string's length.
    char digest[] = "SHA256";
    OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, const_cast<std::uint8_t*>(secret.data()), secret.size()),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT, const_cast<std::uint8_t*>(salt), saltSize),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_INFO, const_cast<char*>(info), std::strlen(info)),
        OSSL_PARAM_construct_end(),
    };
    // Derives exactly the key's 32 bytes; the context is freed before the result is checked, so a
    // failure does not leak it.
    const int ok = EVP_KDF_derive(ctx, key.data(), key.size(), params);
    EVP_KDF_CTX_free(ctx);
    if (ok != 1) throw ESocketError("HKDF falló");
}

} // namespace

DirectionKeys::~DirectionKeys()
{
    OPENSSL_cleanse(clientToServer.data(), clientToServer.size());
    OPENSSL_cleanse(serverToClient.data(), serverToClient.size());
}

void DeriveDirectionKeys(const ChannelKey& secret, const std::uint8_t* clientRandom, const std::uint8_t* serverRandom,
                         DirectionKeys& keys)
{
    // The 64-byte salt holds the client random at bytes 0 to 31 and the server random at 32 to 63;
    // swapping the roles gives different keys.
    std::array<std::uint8_t, 2 * kHelloRandomSize> salt{};
    std::memcpy(salt.data(), clientRandom, kHelloRandomSize);
    std::memcpy(salt.data() + kHelloRandomSize, serverRandom, kHelloRandomSize);
    // The same secret and salt with distinct info strings give independent keys, so a frame sealed
    // for one direction will not open in the other.
    deriveKey(secret, salt.data(), salt.size(), "kvsysinfo c2s", keys.clientToServer);
    deriveKey(secret, salt.data(), salt.size(), "kvsysinfo s2c", keys.serverToClient);
}

void PutFrameLength(std::uint8_t* p, std::uint32_t n)
{
    // Big-endian: a length of 20 is written as 00 00 00 14.
    p[0] = static_cast<std::uint8_t>(n >> 24); p[1] = static_cast<std::uint8_t>(n >> 16);
    p[2] = static_cast<std::uint8_t>(n >> 8); p[3] = static_cast<std::uint8_t>(n);
}

std::uint32_t GetFrameLength(const std::uint8_t* p)
{
    // Each byte is widened to 32 bits before shifting, so the top byte's bits are not lost.
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

FrameCipher::FrameCipher(const DirectionKey& key) : key_(key), ctx_(EVP_CIPHER_CTX_new())
{
    if (!ctx_) throw ESocketError("No fue posible crear el cifrador del canal");
}

FrameCipher::~FrameCipher()
{
    EVP_CIPHER_CTX_free(ctx_);
    // The key copied from DirectionKeys is wiped along with the context.
    OPENSSL_cleanse(key_.data(), key_.size());
}

std::array<std::uint8_t, 12> FrameCipher::nextNonce()
{
    // UINT64_MAX is never used as a counter, so the counter cannot wrap back to a nonce already
    // used under this key.
    if (counter_ == UINT64_MAX) throw ESocketError("Contador de mensajes agotado");
    std::array<std::uint8_t, 12> nonce{};
    // The counter fills bytes 4 to 11 big-endian and bytes 0 to 3 stay zero: counter 1 gives
    // eleven zero bytes and then 01.
    for (int i = 0; i < 8; ++i) nonce[4 + i] = static_cast<std::uint8_t>(counter_ >> (56 - 8 * i));
    ++counter_;
    return nonce;
}

std::string FrameCipher::seal(std::string_view plain)
{
    const auto nonce = nextNonce();
    // For the 4-byte proof text the frame is 4 + 4 + 16 = 24 bytes, which is kProofFrameSize.
    std::string frame(4 + plain.size() + kFrameTagSize, '\0');
    auto* bytes = reinterpret_cast<std::uint8_t*>(frame.data());
    // The length counts only the body, cipher text plus tag, not the header itself: 20 for the
    // proof.
    PutFrameLength(bytes, static_cast<std::uint32_t>(plain.size() + kFrameTagSize));
    int n = 0;
    // The context is re-initialised with each frame's nonce; the header update with a null output
    // feeds it as AAD, and GCM's Final writes nothing, so the tag goes right after the cipher
    // text.
    const bool ok = EVP_EncryptInit_ex(ctx_, aes256gcm(), nullptr, key_.data(), nonce.data()) == 1 &&
                    EVP_EncryptUpdate(ctx_, nullptr, &n, bytes, 4) == 1 &&
                    EVP_EncryptUpdate(ctx_, bytes + 4, &n, reinterpret_cast<const std::uint8_t*>(plain.data()),
                                      static_cast<int>(plain.size())) == 1 &&
                    EVP_EncryptFinal_ex(ctx_, bytes + 4 + n, &n) == 1 &&
                    EVP_CIPHER_CTX_ctrl(ctx_, EVP_CTRL_GCM_GET_TAG, kFrameTagSize, bytes + 4 + plain.size()) == 1;
    if (!ok) throw ESocketError("No fue posible cifrar el mensaje");
    return frame;
}

std::optional<std::string> FrameCipher::open(const std::uint8_t header[4], std::string_view body)
{
    // A body too short for a tag is refused without consuming a counter value.
    if (body.size() < kFrameTagSize) return std::nullopt;
    // From here on the counter advances even if the frame then fails to authenticate.
    const auto nonce = nextNonce();
    const std::size_t plainSize = body.size() - kFrameTagSize;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(body.data());
    std::string plain(plainSize, '\0');
    auto* out = reinterpret_cast<std::uint8_t*>(plain.data());
    int n = 0;
    // The tag is set before DecryptFinal_ex, and Final returns something other than 1 when the tag
    // does not match.
    const bool ok = EVP_DecryptInit_ex(ctx_, aes256gcm(), nullptr, key_.data(), nonce.data()) == 1 &&
                    EVP_DecryptUpdate(ctx_, nullptr, &n, header, 4) == 1 &&
                    EVP_DecryptUpdate(ctx_, out, &n, bytes, static_cast<int>(plainSize)) == 1 &&
                    EVP_CIPHER_CTX_ctrl(ctx_, EVP_CTRL_GCM_SET_TAG, kFrameTagSize,
                                        const_cast<std::uint8_t*>(bytes + plainSize)) == 1 &&
                    EVP_DecryptFinal_ex(ctx_, out + n, &n) == 1;
    if (!ok) {
        // The output did not authenticate, so the partly decrypted bytes are wiped before being
        // dropped.
        OPENSSL_cleanse(plain.data(), plain.size());
        return std::nullopt;
    }
    return plain;
}

} // namespace kv::sysinfo
