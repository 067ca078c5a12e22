#pragma once
// The opening of an encrypted channel between the system-information client and its service.
//
//   1. Hellos: each side sends "KVSI", the version byte (2) and 32 random bytes; the service sends
//      its hello as soon as it accepts. The keys of both directions come from the channel key and
//      both random texts (see FrameCipher.h), so no two connections share a key.
//   2. Proofs: the client sends frame 0 of its direction, "KVAU" sealed (kProofFrameSize bytes);
//      the service checks it and answers with its own proof. Only then is the connection served.
//   3. Refusals: in place of its hello or of its proof the service may send, in the clear, "KVNO"
//      and a reason byte (Refusal), then close: the client can tell a refused key or a full
//      service from a crash.
//
// Until the client's proof checks out, the service reads and keeps at most kOpeningSize bytes of
// it: a peer without the key can make it allocate nothing more.

#include "platform/sysinfo/FrameCipher.h"
#include "platform/sysinfo/KeyFiles.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace kv::sysinfo {

inline constexpr std::uint8_t kChannelVersion = 2;
inline constexpr std::size_t kHelloSize = 4 + 1 + kHelloRandomSize;
inline constexpr std::size_t kProofFrameSize = 4 + 4 + kFrameTagSize;
inline constexpr std::size_t kOpeningSize = kHelloSize + kProofFrameSize;
inline constexpr std::size_t kRefusalSize = 5;

enum class Refusal : std::uint8_t { Busy = 1, KeyRefused = 2 };

// The client's errors, so a caller (and a user) can tell them apart.
KV_EXCEPTION_CLASS(EChannelKeyRefused, ESocketError);
KV_EXCEPTION_CLASS(EServiceBusy, ESocketError);

std::string RefusalNotice(Refusal reason);
bool IsRefusal(const std::uint8_t* bytes);   // the first 4 bytes of what the service sent
[[noreturn]] void ThrowRefusal(std::uint8_t reason);

// This side's hello.
std::array<std::uint8_t, kHelloSize> MakeHello();
// Whether the bytes are a hello of this protocol and version.
bool IsHello(const std::uint8_t* bytes);
std::string ProofFrame(FrameCipher& outgoing);
bool ChecksProof(FrameCipher& incoming, const std::uint8_t* frame);

// The service's side of the opening, fed with what the peer sends as it arrives, so one thread can
// open many connections at once. Never reads past the client's proof: what follows stays in the
// socket for the channel.
class ServerOpening {
public:
    enum class State { Reading, Authenticated, Refused };

    // `key` must outlive the opening.
    explicit ServerOpening(const ChannelKey& key);

    std::string_view hello() const
    {
        return {reinterpret_cast<const char*>(hello_.data()), hello_.size()};
    }
    // Bytes to read before the next check; 0 once decided.
    std::size_t wanted() const;
    // Takes at most wanted() bytes.
    State feed(const std::uint8_t* data, std::size_t size);
    State state() const { return state_; }
    // Why the opening was refused, for the service's log (never key material).
    const std::string& reason() const { return reason_; }
    // True when the peer spoke the protocol and proved another key: it is told so.
    bool keyRefused() const { return keyRefused_; }

    // After Authenticated: the service's proof, then the channel's two directions.
    std::string proof();
    std::unique_ptr<FrameCipher> takeIncoming() { return std::move(incoming_); }
    std::unique_ptr<FrameCipher> takeOutgoing() { return std::move(outgoing_); }

private:
    State refuse(std::string reason);
    State check();

    const ChannelKey& key_;
    std::array<std::uint8_t, kHelloSize> hello_;
    std::array<std::uint8_t, kOpeningSize> received_{};
    std::size_t have_ = 0;
    State state_ = State::Reading;
    bool keyRefused_ = false;
    std::string reason_;
    std::unique_ptr<FrameCipher> incoming_, outgoing_;
};

} // namespace kv::sysinfo
