#pragma once
// The encrypted, authenticated channel between the system-information client and its service:
// opened as ChannelOpening.h describes, then frames of AES-256-GCM (FrameCipher.h) both ways.
// A frame that fails authentication, or is longer than kMaxFrameBody, ends the channel.

#include "platform/sysinfo/ChannelOpening.h"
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

    // Runs the whole opening over a connected socket. Throws kv::ESocketError on any failure;
    // the client gets EChannelKeyRefused or EServiceBusy when the service refuses it.
    SecureChannel(Socket socket, const ChannelKey& key, Role role, std::chrono::milliseconds timeout);
    // The service's channel on a connection whose opening is done (Authenticated, proof sent).
    SecureChannel(Socket socket, ServerOpening& opening);
    ~SecureChannel();
    SecureChannel(const SecureChannel&) = delete;
    SecureChannel& operator=(const SecureChannel&) = delete;

    void send(std::string_view message, std::chrono::milliseconds timeout);
    // Throws kv::ESocketError on time-out, a closed peer, an oversized or unauthentic frame.
    std::string receive(std::chrono::milliseconds timeout);

    Socket& socket() { return socket_; }

private:
    void openAsClient(const ChannelKey& key, Deadline deadline);
    void openAsServer(const ChannelKey& key, Deadline deadline);

    Socket socket_;
    std::unique_ptr<FrameCipher> out_;
    std::unique_ptr<FrameCipher> in_;
};

} // namespace kv::sysinfo
