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

TEST(SecureChannel, AnotherKeyFailsAuthenticationAndEndsTheChannel)
{
    auto [client, server] = channels(keyOf(1), keyOf(2));
    client->send("GetServers", 1s);
    EXPECT_THROW(server->receive(1s), ESocketError);
    EXPECT_FALSE(server->socket().valid());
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
    Pair pair;
    Socket raw = std::move(pair.a);
    auto server = std::async(std::launch::async, [&] {
        return std::make_unique<SecureChannel>(std::move(pair.b), keyOf(1), SecureChannel::Role::Server, 2s);
    });
    const auto deadline = std::chrono::steady_clock::now() + 2s;
    std::string hello = "KVSI";
    hello += '\1';
    hello += std::string(32, 'r');
    raw.writeAll(hello.data(), hello.size(), deadline);
    char theirs[37];
    raw.readExact(theirs, sizeof theirs, deadline);
    auto channel = server.get();
    const unsigned char huge[4] = {0x7F, 0xFF, 0xFF, 0xFF};
    raw.writeAll(huge, sizeof huge, deadline);
    EXPECT_THROW(channel->receive(1s), ESocketError);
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
