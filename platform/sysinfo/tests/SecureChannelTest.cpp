#include "platform/sysinfo/SecureChannel.h"

#include <gtest/gtest.h>

#include <future>
#include <sys/socket.h>

namespace kv::sysinfo {
namespace {

using namespace std::chrono_literals;

ChannelKey keyOf(std::uint8_t seed)
{
    ChannelKey key{};
    for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(seed + i);
    return key;
}

struct Pair {
    Socket a, b;
    Pair()
    {
        int fds[2];
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        a = Socket(fds[0]);
        b = Socket(fds[1]);
    }
};

// Both ends of a channel, the server's hello run on its own thread.
std::pair<std::unique_ptr<SecureChannel>, std::unique_ptr<SecureChannel>> channels(const ChannelKey& clientKey,
                                                                                   const ChannelKey& serverKey)
{
    Pair pair;
    auto server = std::async(std::launch::async, [&] {
        return std::make_unique<SecureChannel>(std::move(pair.b), serverKey, SecureChannel::Role::Server, 2s);
    });
    auto client = std::make_unique<SecureChannel>(std::move(pair.a), clientKey, SecureChannel::Role::Client, 2s);
    return {std::move(client), server.get()};
}

TEST(SecureChannel, MessagesCrossBothWaysInOrder)
{
    auto [client, server] = channels(keyOf(1), keyOf(1));
    for (const std::string& message : std::vector<std::string>{"uno", "", std::string(100000, 'x')}) {
        client->send(message, 1s);
        EXPECT_EQ(server->receive(1s), message);
        server->send(message + "!", 1s);
        EXPECT_EQ(client->receive(1s), message + "!");
    }
}

// A client with another key is refused during the opening, and told so: it never gets to send
// a request.
TEST(SecureChannel, AnotherKeyFailsAuthenticationAndEndsTheChannel)
{
    Pair pair;
    auto server = std::async(std::launch::async, [&] {
        SecureChannel channel(std::move(pair.b), keyOf(2), SecureChannel::Role::Server, 2s);
    });
    EXPECT_THROW(SecureChannel(std::move(pair.a), keyOf(1), SecureChannel::Role::Client, 2s), EChannelKeyRefused);
    EXPECT_THROW(server.get(), ESocketError);
}

// The service's refusals in the clear, in place of its hello or of its proof, reach the client as
// their own errors, not as a closed connection.
TEST(SecureChannel, RefusalsReachTheClientAsTheirOwnErrors)
{
    for (const bool afterHello : {false, true}) {
        Pair pair;
        Socket raw = std::move(pair.b);
        auto service = std::async(std::launch::async, [&] {
            const auto deadline = std::chrono::steady_clock::now() + 2s;
            std::array<std::uint8_t, kHelloSize> hello{};
            raw.readExact(hello.data(), hello.size(), deadline);
            if (afterHello) {
                hello = MakeHello();
                raw.writeAll(hello.data(), hello.size(), deadline);
                std::array<std::uint8_t, kProofFrameSize> proof{};
                raw.readExact(proof.data(), proof.size(), deadline);
            }
            const std::string notice = RefusalNotice(Refusal::Busy);
            raw.writeAll(notice.data(), notice.size(), deadline);
        });
        EXPECT_THROW(SecureChannel(std::move(pair.a), keyOf(1), SecureChannel::Role::Client, 2s), EServiceBusy)
            << (afterHello ? "in place of the proof" : "in place of the hello");
        service.get();
    }
}

// A frame changed on the way, or played back a second time, does not authenticate.
TEST(SecureChannel, TamperedAndReplayedFramesAreRefused)
{
    for (const bool replay : {false, true}) {
        Pair pair;
        Socket wire = std::move(pair.b);   // the test stands between the two ends
        Pair inner;
        auto server = std::async(std::launch::async, [&] {
            return std::make_unique<SecureChannel>(std::move(inner.b), keyOf(3), SecureChannel::Role::Server, 2s);
        });
        auto clientFuture = std::async(std::launch::async, [&] {
            return std::make_unique<SecureChannel>(std::move(pair.a), keyOf(3), SecureChannel::Role::Client, 2s);
        });
        const auto deadline = std::chrono::steady_clock::now() + 2s;
        // Relay the two hellos.
        char hello[37];
        wire.readExact(hello, sizeof hello, deadline);
        inner.a.writeAll(hello, sizeof hello, deadline);
        inner.a.readExact(hello, sizeof hello, deadline);
        wire.writeAll(hello, sizeof hello, deadline);
        // And the two proofs.
        char proof[kProofFrameSize];
        wire.readExact(proof, sizeof proof, deadline);
        inner.a.writeAll(proof, sizeof proof, deadline);
        inner.a.readExact(proof, sizeof proof, deadline);
        wire.writeAll(proof, sizeof proof, deadline);
        auto serverChannel = server.get();
        auto clientChannel = clientFuture.get();
        auto& client = *clientChannel;

        client.send("GetClients", 1s);
        std::string frame(4 + 10 + 16, '\0');
        wire.readExact(frame.data(), frame.size(), deadline);
        if (replay) {
            inner.a.writeAll(frame.data(), frame.size(), deadline);
            EXPECT_EQ(serverChannel->receive(1s), "GetClients");
            inner.a.writeAll(frame.data(), frame.size(), deadline);
        } else {
            frame[6] ^= 1;
            inner.a.writeAll(frame.data(), frame.size(), deadline);
        }
        EXPECT_THROW(serverChannel->receive(1s), ESocketError) << (replay ? "replay" : "tamper");
    }
}

TEST(SecureChannel, GarbageInsteadOfAHelloIsRefused)
{
    Pair pair;
    const std::string garbage = "GET / HTTP/1.1\r\nHost: x\r\n\r\n0123456789";
    pair.a.writeAll(garbage.data(), garbage.size(), std::chrono::steady_clock::now() + 1s);
    EXPECT_THROW(SecureChannel(std::move(pair.b), keyOf(1), SecureChannel::Role::Server, 1s), ESocketError);
}

// An announced length beyond the cap is refused before anything is read or allocated for it.
TEST(SecureChannel, OversizedFrameIsRefused)
{
    auto [client, server] = channels(keyOf(1), keyOf(1));
    const unsigned char huge[4] = {0x7F, 0xFF, 0xFF, 0xFF};
    client->socket().writeAll(huge, sizeof huge, std::chrono::steady_clock::now() + 2s);
    EXPECT_THROW(server->receive(1s), ESocketError);
}

// Before its proof checks out, a peer can make the service read and keep no more than the opening:
// a proof that announces a longer frame is refused as soon as its length is read.
TEST(ServerOpening, ReadsNoMoreThanTheProofBeforeAuthentication)
{
    struct Case { const char* what; std::uint32_t length; };
    for (auto c : std::vector<Case>{{"4 MiB", 4u << 20}, {"one byte more", kProofFrameSize - 3}, {"empty", 0}}) {
        ServerOpening opening(keyOf(1));
        EXPECT_EQ(opening.wanted(), kHelloSize);
        const auto hello = MakeHello();
        EXPECT_EQ(opening.feed(hello.data(), hello.size()), ServerOpening::State::Reading);
        EXPECT_EQ(opening.wanted(), 4u) << "only the proof's length comes next";
        std::uint8_t length[4];
        PutFrameLength(length, c.length);
        EXPECT_EQ(opening.feed(length, sizeof length), ServerOpening::State::Refused) << c.what;
        EXPECT_EQ(opening.wanted(), 0u);
        EXPECT_FALSE(opening.keyRefused());
        EXPECT_NE(opening.reason().find(std::to_string(c.length) + " bytes"), std::string::npos) << opening.reason();
    }
}

TEST(SecureChannel, SilentPeerTimesOut)
{
    Pair pair;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_THROW(SecureChannel(std::move(pair.a), keyOf(1), SecureChannel::Role::Client, 200ms), ESocketError);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
}

} // namespace
} // namespace kv::sysinfo
