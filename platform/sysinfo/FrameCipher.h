#pragma once
// Private to platform/sysinfo: one direction of the encrypted channel, its AES-256-GCM key (derived
// per connection), cipher context and frame counter. A frame is a 4-byte big-endian length (the
// AAD) and the sealed body (cipher text and 16-byte tag); the nonce is 4 zero bytes and the
// direction's 64-bit frame counter, never sent and never repeated under one key.

#include "platform/sysinfo/KeyFiles.h"

#include <openssl/types.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kv::sysinfo {

inline constexpr std::size_t kFrameTagSize = 16;
inline constexpr std::size_t kHelloRandomSize = 32;

using DirectionKey = std::array<std::uint8_t, 32>;

// The keys of both directions: HKDF-SHA256 of the channel key, salt = the client's random text and
// then the server's, info "kvsysinfo c2s" / "kvsysinfo s2c". Throws kv::ESocketError.
struct DirectionKeys {
    DirectionKey clientToServer{}, serverToClient{};
    ~DirectionKeys();
};
void DeriveDirectionKeys(const ChannelKey& secret, const std::uint8_t* clientRandom, const std::uint8_t* serverRandom,
                         DirectionKeys& keys);

class FrameCipher {
public:
    explicit FrameCipher(const DirectionKey& key);
    ~FrameCipher();
    FrameCipher(const FrameCipher&) = delete;
    FrameCipher& operator=(const FrameCipher&) = delete;

    // The whole frame (length, cipher text, tag). Throws kv::ESocketError.
    std::string seal(std::string_view plain);
    // The plain text of a frame whose 4-byte header and body were read; none when it does not
    // authenticate (the counter moves on either way, so a refused frame is never tried again).
    std::optional<std::string> open(const std::uint8_t header[4], std::string_view body);

private:
    std::array<std::uint8_t, 12> nextNonce();

    DirectionKey key_{};
    std::uint64_t counter_ = 0;
    EVP_CIPHER_CTX* ctx_ = nullptr;
};

void PutFrameLength(std::uint8_t* p, std::uint32_t n);
std::uint32_t GetFrameLength(const std::uint8_t* p);

} // namespace kv::sysinfo
