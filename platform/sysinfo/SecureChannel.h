#pragma once
// The encrypted, authenticated channel between the system-information client and its service.
//
// Hello: each side sends "KVSI", a version byte (1) and 32 random bytes. Each direction then has
// its own AES-256-GCM key, HKDF-SHA256 of the shared channel key with both random texts as salt and
// "kvsysinfo c2s" / "kvsysinfo s2c" as info, so no two connections share a key. A frame is a
// 4-byte big-endian length (the AAD) and the sealed body (cipher text and 16-byte tag); the nonce
// is the direction's frame counter (64-bit, from 0), never sent and never repeated under one key.
// A frame that fails authentication, or is longer than kMaxFrameBody, ends the channel.

#include "platform/sysinfo/KeyFiles.h"
#include "platform/sysinfo/Socket.h"

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

namespace kv::sysinfo {

inline constexpr std::size_t kMaxFrameBody = 4u << 20;

class SecureChannel {
public:
    enum class Role { Client, Server };

    // Runs the hello over a connected socket. Throws kv::ESocketError on any failure.
    SecureChannel(Socket socket, const ChannelKey& key, Role role, std::chrono::milliseconds timeout);
    ~SecureChannel();
    SecureChannel(const SecureChannel&) = delete;
    SecureChannel& operator=(const SecureChannel&) = delete;

    void send(std::string_view message, std::chrono::milliseconds timeout);
    // Throws kv::ESocketError on time-out, a closed peer, an oversized or unauthentic frame.
    std::string receive(std::chrono::milliseconds timeout);

    Socket& socket() { return socket_; }

private:
    struct Direction;
    Socket socket_;
    std::unique_ptr<Direction> out_;
    std::unique_ptr<Direction> in_;
};

} // namespace kv::sysinfo
