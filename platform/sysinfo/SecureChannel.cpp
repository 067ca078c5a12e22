#include "platform/sysinfo/SecureChannel.h"

#include "runtime/core/Seams.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>

#include <array>
#include <cstring>

namespace kv::sysinfo {

namespace {

constexpr char kMagic[4] = {'K', 'V', 'S', 'I'};
constexpr std::uint8_t kVersion = 1;
constexpr std::size_t kRandomSize = 32;
constexpr std::size_t kHelloSize = sizeof kMagic + 1 + kRandomSize;
constexpr std::size_t kTagSize = 16;
constexpr const char* kUnauthentic = "Mensaje no auténtico del canal del servicio de información del sistema";

using Key = std::array<std::uint8_t, 32>;

Deadline deadlineAfter(std::chrono::milliseconds timeout)
{
    return std::chrono::steady_clock::now() + timeout;
}

// Fetching an algorithm costs more than using it: each is fetched once per process and shared
// (fetched objects are safe to use from several threads).
EVP_KDF* hkdf()
{
    static EVP_KDF* const kdf = EVP_KDF_fetch(nullptr, "HKDF", nullptr);
    return kdf;
}

const EVP_CIPHER* aes256gcm()
{
    static EVP_CIPHER* const cipher = EVP_CIPHER_fetch(nullptr, "AES-256-GCM", nullptr);
    if (!cipher) throw ESocketError("AES-256-GCM no disponible");
    return cipher;
}

Key deriveKey(const ChannelKey& secret, const std::uint8_t* salt, std::size_t saltSize, const char* info)
{
    EVP_KDF_CTX* ctx = hkdf() ? EVP_KDF_CTX_new(hkdf()) : nullptr;
    if (!ctx) throw ESocketError("HKDF no disponible");
    char digest[] = "SHA256";
    OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, const_cast<std::uint8_t*>(secret.data()), secret.size()),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT, const_cast<std::uint8_t*>(salt), saltSize),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_INFO, const_cast<char*>(info), std::strlen(info)),
        OSSL_PARAM_construct_end(),
    };
    Key key{};
    const int ok = EVP_KDF_derive(ctx, key.data(), key.size(), params);
    EVP_KDF_CTX_free(ctx);
    if (ok != 1) throw ESocketError("HKDF falló");
    return key;
}

void putLength(std::uint8_t* p, std::uint32_t n)
{
    p[0] = static_cast<std::uint8_t>(n >> 24); p[1] = static_cast<std::uint8_t>(n >> 16);
    p[2] = static_cast<std::uint8_t>(n >> 8); p[3] = static_cast<std::uint8_t>(n);
}

std::uint32_t getLength(const std::uint8_t* p)
{
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

} // namespace

// One direction of the channel: its key, its cipher context and its frame counter.
struct SecureChannel::Direction {
    Key key{};
    std::uint64_t counter = 0;
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();

    ~Direction()
    {
        EVP_CIPHER_CTX_free(ctx);
        OPENSSL_cleanse(key.data(), key.size());
    }

    std::array<std::uint8_t, 12> nextNonce()
    {
        if (counter == UINT64_MAX) throw ESocketError("Contador de mensajes agotado");
        std::array<std::uint8_t, 12> nonce{};
        for (int i = 0; i < 8; ++i) nonce[4 + i] = static_cast<std::uint8_t>(counter >> (56 - 8 * i));
        ++counter;
        return nonce;
    }
};

SecureChannel::SecureChannel(Socket socket, const ChannelKey& key, Role role, std::chrono::milliseconds timeout)
    : socket_(std::move(socket)), out_(std::make_unique<Direction>()), in_(std::make_unique<Direction>())
{
    if (!out_->ctx || !in_->ctx) throw ESocketError("No fue posible crear el cifrador del canal");
    const Deadline deadline = deadlineAfter(timeout);

    std::array<std::uint8_t, kHelloSize> mine{}, theirs{};
    std::memcpy(mine.data(), kMagic, sizeof kMagic);
    mine[4] = kVersion;
    randomSource().fill(mine.data() + 5, kRandomSize);
    socket_.writeAll(mine.data(), mine.size(), deadline);
    socket_.readExact(theirs.data(), theirs.size(), deadline);
    if (std::memcmp(theirs.data(), kMagic, sizeof kMagic) != 0 || theirs[4] != kVersion)
        throw ESocketError("El interlocutor no habla el protocolo del servicio de información del sistema");

    // The salt is the client's random text, then the server's.
    const auto& client = role == Role::Client ? mine : theirs;
    const auto& server = role == Role::Client ? theirs : mine;
    std::array<std::uint8_t, 2 * kRandomSize> salt{};
    std::memcpy(salt.data(), client.data() + 5, kRandomSize);
    std::memcpy(salt.data() + kRandomSize, server.data() + 5, kRandomSize);
    const Key c2s = deriveKey(key, salt.data(), salt.size(), "kvsysinfo c2s");
    const Key s2c = deriveKey(key, salt.data(), salt.size(), "kvsysinfo s2c");
    out_->key = role == Role::Client ? c2s : s2c;
    in_->key = role == Role::Client ? s2c : c2s;
}

SecureChannel::~SecureChannel() = default;

void SecureChannel::send(std::string_view message, std::chrono::milliseconds timeout)
{
    if (message.size() > kMaxFrameBody - kTagSize) throw ESocketError("Mensaje demasiado largo para el canal");
    const auto nonce = out_->nextNonce();
    std::string frame(4 + message.size() + kTagSize, '\0');
    auto* bytes = reinterpret_cast<std::uint8_t*>(frame.data());
    putLength(bytes, static_cast<std::uint32_t>(message.size() + kTagSize));

    EVP_CIPHER_CTX* ctx = out_->ctx;
    int n = 0;
    bool ok = EVP_EncryptInit_ex(ctx, aes256gcm(), nullptr, out_->key.data(), nonce.data()) == 1 &&
              EVP_EncryptUpdate(ctx, nullptr, &n, bytes, 4) == 1 &&
              EVP_EncryptUpdate(ctx, bytes + 4, &n, reinterpret_cast<const std::uint8_t*>(message.data()),
                                static_cast<int>(message.size())) == 1 &&
              EVP_EncryptFinal_ex(ctx, bytes + 4 + n, &n) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, kTagSize, bytes + 4 + message.size()) == 1;
    if (!ok) throw ESocketError("No fue posible cifrar el mensaje");
    socket_.writeAll(frame.data(), frame.size(), deadlineAfter(timeout));
}

std::string SecureChannel::receive(std::chrono::milliseconds timeout)
{
    const Deadline deadline = deadlineAfter(timeout);
    std::uint8_t header[4];
    socket_.readExact(header, sizeof header, deadline);
    const std::uint32_t bodySize = getLength(header);
    if (bodySize < kTagSize || bodySize > kMaxFrameBody) {
        socket_.close();
        throw ESocketError(kUnauthentic);
    }
    std::string body(bodySize, '\0');
    socket_.readExact(body.data(), body.size(), deadline);

    const auto nonce = in_->nextNonce();
    const std::size_t plainSize = bodySize - kTagSize;
    auto* bytes = reinterpret_cast<std::uint8_t*>(body.data());
    std::string plain(plainSize, '\0');
    EVP_CIPHER_CTX* ctx = in_->ctx;
    int n = 0;
    bool ok = EVP_DecryptInit_ex(ctx, aes256gcm(), nullptr, in_->key.data(), nonce.data()) == 1 &&
              EVP_DecryptUpdate(ctx, nullptr, &n, header, 4) == 1 &&
              EVP_DecryptUpdate(ctx, reinterpret_cast<std::uint8_t*>(plain.data()), &n, bytes,
                                static_cast<int>(plainSize)) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, kTagSize, bytes + plainSize) == 1 &&
              EVP_DecryptFinal_ex(ctx, reinterpret_cast<std::uint8_t*>(plain.data()) + n, &n) == 1;
    if (!ok) {
        OPENSSL_cleanse(plain.data(), plain.size());
        socket_.close();
        throw ESocketError(kUnauthentic);
    }
    return plain;
}

} // namespace kv::sysinfo
