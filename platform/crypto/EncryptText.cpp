/*
 * Encrypts short texts with RSA-OAEP and reads them back. encryptBlocks cuts the text into pieces
 * that fit one OAEP block, encrypts each with a fresh context and joins their base64 with ".".
 * decryptBlocks walks the same dots, checks each block against the key size and appends the plain
 * bytes. Keys come from the PEM readers or from keptOwnerOnlyPrivateKey, and the owner-only path
 * adds a block cap and re-encryption under that same key. SharesCipherBlock compares texts by
 * their decoded blocks without deciphering anything.
 */
#include "platform/crypto/EncryptText.h"

#include "platform/crypto/CipherBlockBytes.h"
#include "platform/crypto/KeptPrivateKeys.h"
#include "platform/crypto/PemKeys.h"
#include "runtime/os/Os.h"

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/rsa.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace kv {

namespace {

using crypto::fromBase64;
using crypto::Pkey;

// With a 2048-bit key of 256 bytes, this leaves 256 - 66 = 190 text bytes per block.
constexpr std::size_t OaepOverhead = 2 * 32 + 2;   // two SHA-256 digests and two bytes

// Lets Context free the OpenSSL context on every return and throw path.
struct ContextFree {
    void operator()(EVP_PKEY_CTX* context) const { EVP_PKEY_CTX_free(context); }
};
using Context = std::unique_ptr<EVP_PKEY_CTX, ContextFree>;

// A context for one direction of RSA-OAEP with SHA-256, or none when OpenSSL refuses.
Context oaepContext(EVP_PKEY* key, bool encrypt)
{
    Context context(EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr));
    // Each setup call must return above 0, and the chain stops at the first failure.
    const bool ready = context && (encrypt ? EVP_PKEY_encrypt_init(context.get()) : EVP_PKEY_decrypt_init(context.get())) > 0 &&
                       EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_OAEP_PADDING) > 0 &&
                       EVP_PKEY_CTX_set_rsa_oaep_md(context.get(), EVP_sha256()) > 0 &&
                       EVP_PKEY_CTX_set_rsa_mgf1_md(context.get(), EVP_sha256()) > 0;
    // A half-set-up context is dropped so that callers test for a single null result.
    if (!ready)
        context.reset();
    return context;
}

// Allows four characters for every started three bytes, plus the NUL that EVP_EncodeBlock writes.
// The resize to the returned length then drops the NUL, so a 256-byte cipher block gives 344
// characters.
std::string base64(const std::vector<unsigned char>& bytes)
{
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(), static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(length));
    return out;
}

// Calls EVP_PKEY_encrypt twice: with a null output it only reports the length, and the second call
// writes the bytes. Either failure throws the same ECipherError.
std::vector<unsigned char> encryptBlock(EVP_PKEY* key, std::string_view block)
{
    Context context = oaepContext(key, true);
    const auto* in = reinterpret_cast<const unsigned char*>(block.data());
    std::size_t length = 0;
    if (!context || EVP_PKEY_encrypt(context.get(), nullptr, &length, in, block.size()) <= 0)
        throw ECipherError("No se puede cifrar el texto");
    std::vector<unsigned char> out(length);
    if (EVP_PKEY_encrypt(context.get(), out.data(), &length, in, block.size()) <= 0)
        throw ECipherError("No se puede cifrar el texto");
    out.resize(length);
    return out;
}

[[noreturn]] void notDecryptable()
{
    // OpenSSL keeps an error queue per thread, and clearing it keeps this failure from showing up
    // in later error checks.
    ERR_clear_error();
    throw ECipherError("El texto cifrado no es válido para esta clave");
}

// A block that is not strict base64 or not exactly key-size bytes is refused before any
// private-key work. The output buffer is key-size bytes, enough for any plain block, and it is
// wiped after copying because it held clear text.
void appendDecryptedBlock(EVP_PKEY* key, std::string_view encoded, std::string& plain)
{
    const auto block = fromBase64(encoded);
    if (!block || block->size() != static_cast<std::size_t>(EVP_PKEY_get_size(key)))
        notDecryptable();
    Context context = oaepContext(key, false);
    std::vector<unsigned char> out(block->size());
    std::size_t length = out.size();
    if (!context || EVP_PKEY_decrypt(context.get(), out.data(), &length, block->data(), block->size()) <= 0)
        notDecryptable();
    plain.append(reinterpret_cast<const char*>(out.data()), length);
    OPENSSL_cleanse(out.data(), out.size());
}

} // namespace

std::filesystem::path SiblingPublicKeyPath()
{
    // A variable that is set but empty falls through to the default path.
    if (auto path = os::environmentVariable("KOVEX_SIBLING_KEY"); path && !path->empty())
        return *path;
    return os::kovexRoot().value_or("/etc/kovex") / "keys" / "sibling-public.pem";
}

std::string EncryptText(std::string_view Text)
{
    return EncryptText(Text, SiblingPublicKeyPath());
}

namespace {

// The do-while runs at least once, so an empty text gives one block of zero bytes. Under a
// 2048-bit key, a 200-byte text gives blocks of 190 and 10 bytes joined by one dot.
std::string encryptBlocks(std::string_view Text, EVP_PKEY* key)
{
    const std::size_t blockSize = static_cast<std::size_t>(EVP_PKEY_get_size(key)) - OaepOverhead;
    std::string out;
    std::size_t offset = 0;
    do {
        if (!out.empty())
            out += '.';
        out += base64(encryptBlock(key, Text.substr(offset, blockSize)));
        offset += blockSize;
    } while (offset < Text.size());
    return out;
}

} // namespace

std::string EncryptText(std::string_view Text, const std::filesystem::path& publicKeyFile)
{
    return encryptBlocks(Text, crypto::readPublicKey(publicKeyFile).get());
}

namespace {

// Splits on "." like forEachBlock. The first block that does not decrypt throws, so no partial
// text is returned.
std::string decryptBlocks(std::string_view Encrypted, EVP_PKEY* key)
{
    std::string plain;
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = Encrypted.find('.', start);
        appendDecryptedBlock(key, Encrypted.substr(start, dot == std::string_view::npos ? dot : dot - start), plain);
        if (dot == std::string_view::npos)
            return plain;
        start = dot + 1;
    }
}

} // namespace

std::string DecryptText(std::string_view Encrypted, const std::filesystem::path& privateKeyFile)
{
    return decryptBlocks(Encrypted, crypto::readPrivateKey(privateKeyFile).get());
}

std::string DecryptTextWithOwnerOnlyKey(std::string_view Encrypted, const std::filesystem::path& privateKeyFile)
{
    return decryptBlocks(Encrypted, crypto::keptOwnerOnlyPrivateKey(privateKeyFile).get());
}

std::size_t CipherBlockCount(std::string_view Encrypted)
{
    // Counts dots without decoding anything: "a.b.c" gives 3.
    return static_cast<std::size_t>(std::count(Encrypted.begin(), Encrypted.end(), '.')) + 1;
}

std::string DecryptTextWithOwnerOnlyKey(std::string_view Encrypted, const std::filesystem::path& privateKeyFile,
                                        std::size_t maxBlocks)
{
    // Checked before any block is deciphered, so the cap bounds the private-key work.
    if (CipherBlockCount(Encrypted) > maxBlocks)
        throw ECipherError("El texto cifrado tiene más bloques de los admitidos");
    return DecryptTextWithOwnerOnlyKey(Encrypted, privateKeyFile);
}

std::string ReencipherWithOwnerOnlyKey(std::string_view Encrypted, const std::filesystem::path& privateKeyFile,
                                       std::size_t maxBlocks)
{
    // The clear text is wiped once the new cipher text exists; decryption errors throw before
    // anything is re-encrypted.
    std::string clear = DecryptTextWithOwnerOnlyKey(Encrypted, privateKeyFile, maxBlocks);
    // A private key holds its public half: no second file to keep in step.
    std::string fresh = encryptBlocks(clear, crypto::keptOwnerOnlyPrivateKey(privateKeyFile).get());
    OPENSSL_cleanse(clear.data(), clear.size());
    return fresh;
}

namespace {

// A block as the bytes its base64 stands for; text that is no base64 keeps its spelling, marked so
// that it never equals decoded bytes.
std::string canonicalBlock(std::string_view block)
{
    if (const auto bytes = fromBase64(block)) return std::string(1, 'B') + std::string(bytes->begin(), bytes->end());
    return std::string(1, 'T') + std::string(block);
}

// A set drops repeated blocks and gives SharesCipherBlock logarithmic lookups.
std::set<std::string> canonicalBlocks(std::string_view text)
{
    std::set<std::string> blocks;
    crypto::forEachBlock(text, [&](std::string_view block) { blocks.insert(canonicalBlock(block)); });
    return blocks;
}

} // namespace

// Builds both block sets, then returns true at the first block of a that is found in b.
bool SharesCipherBlock(std::string_view a, std::string_view b)
{
    const std::set<std::string> inB = canonicalBlocks(b);
    const std::set<std::string> inA = canonicalBlocks(a);
    return std::any_of(inA.begin(), inA.end(), [&](const std::string& block) { return inB.contains(block); });
}

} // namespace kv
