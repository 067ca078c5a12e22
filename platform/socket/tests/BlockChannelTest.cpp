// The server side of one socket: a block arrives whole within its deadline or not at all, the
// wait for a block's first byte is bounded when asked, kept writes go out on flush with a hang-up
// asked for meanwhile after them (and at once while a reply is awaited), and a peer that does not
// read loses the connection at the send deadline.

#include "platform/socket/BlockChannel.h"
#include "platform/socket/SocketErrors.h"
#include "platform/socket/TDataBlockInterpreter.h"
#include "platform/socket/VariantCodec.h"
#include "platform/socket/tests/RawExchange.h"
#include "runtime/core/testing/TestThread.h"
#include "runtime/variant/Variant.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <thread>

namespace kv {
namespace {

using namespace std::chrono_literals;

// Both ends of a local stream; the test plays the peer on `peer`.
struct SocketPair {
    int served = -1;
    int peer = -1;
    SocketPair()
    {
        int fds[2];
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
        served = fds[0];
        peer = fds[1];
    }
    ~SocketPair()
    {
        ::close(served);
        ::close(peer);
    }
};

ChannelLimits limits(std::chrono::milliseconds block, std::chrono::milliseconds idle, std::chrono::milliseconds send)
{
    ChannelLimits limits;
    limits.blockTimeout = block;
    limits.idleTimeout = idle;
    limits.sendTimeout = send;
    return limits;
}

std::vector<std::uint8_t> errorBlockBytes(const std::string& message)
{
    DataBlockRef block = TDataBlock::Create();
    WriteVariant(*block, Variant(message), nullptr);
    block->SetSignature(ResultSig | 0x01);
    return *block->Stream();
}

// The bytes waiting on `fd` now, up to its end; `ended` tells whether the end came.
std::vector<std::uint8_t> pending(int fd, bool& ended)
{
    std::vector<std::uint8_t> bytes;
    std::uint8_t buffer[4096];
    ended = false;
    for (;;) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0) {
            bytes.insert(bytes.end(), buffer, buffer + n);
            continue;
        }
        ended = n == 0;
        return bytes;
    }
}

// A block not whole within BlockTimeout of its first byte is not taken, however the bytes were
// spread; nor is a silence past IdleTimeout. A block within both is read whole, in pieces.
TEST(BlockChannel, ReadsABlockOnlyWhenItArrivesWithinItsDeadlines)
{
    const std::vector<std::uint8_t> whole = errorBlockBytes("hola");
    struct Case { const char* what; std::size_t sentFirst; bool restLater; bool read; };
    const std::vector<Case> cases{
        {"nothing sent", 0, false, false},
        {"half a header", 3, false, false},
        {"a header announcing more than comes", 8, false, false},
        {"the whole block in two pieces", 5, true, true},
    };
    for (const Case& c : cases) {
        SocketPair pair;
        BlockChannel channel(pair.served, limits(300ms, 300ms, 0ms));
        ASSERT_EQ(::send(pair.peer, whole.data(), c.sentFirst, 0), static_cast<ssize_t>(c.sentFirst));
        std::thread rest;
        if (c.restLater)
            rest = std::thread([&] { ::send(pair.peer, whole.data() + c.sentFirst, whole.size() - c.sentFirst, 0); });
        const auto began = std::chrono::steady_clock::now();
        const DataBlockRef block = channel.read();
        const auto took = std::chrono::steady_clock::now() - began;
        if (rest.joinable()) rest.join();
        EXPECT_EQ(block != nullptr, c.read) << c.what;
        if (c.read) EXPECT_EQ(VarToStr(ReadVariant(*block, nullptr)), "hola");
        else EXPECT_GE(took, 250ms) << c.what;
        EXPECT_LT(took, 3s) << c.what;
    }
}

// A peer dripping a block a byte at a time, each byte well inside BlockTimeout of the last, is cut
// when BlockTimeout has passed since the block's first byte: the deadline is the whole block's, not
// each read's. The drip would go on for ten times the deadline.
TEST(BlockChannel, APeerDrippingABlockIsCutAtTheBlocksDeadline)
{
    const std::vector<std::uint8_t> block = errorBlockBytes(std::string(1000, 'x'));
    SocketPair pair;
    BlockChannel channel(pair.served, limits(500ms, 500ms, 0ms));
    std::atomic<bool> cut{false};
    ASSERT_EQ(::send(pair.peer, block.data(), TDataBlock::kHeaderSize, 0), static_cast<ssize_t>(TDataBlock::kHeaderSize));
    const auto began = std::chrono::steady_clock::now();
    std::thread dripper = TestThread([&] {
        // The attacker's pace, a fifth of the deadline.
        kv::testing::DripBytes(pair.peer, std::span(block).subspan(TDataBlock::kHeaderSize, 50), 100ms, &cut);
    });
    const DataBlockRef read = channel.read();
    const auto took = std::chrono::steady_clock::now() - began;
    cut = true;
    dripper.join();
    EXPECT_EQ(read, nullptr);
    EXPECT_GE(took, 450ms);
    EXPECT_LT(took, 2500ms) << "the peer held the connection for as long as it dripped";
}

// Kept writes reach the peer only on flush, in order, and a hang-up asked for before the flush
// comes after them: the peer reads every block, then the end.
TEST(BlockChannel, KeptWritesGoOutOnFlushBeforeTheHangUp)
{
    SocketPair pair;
    BlockChannel channel(pair.served, ChannelLimits{});
    channel.deferWrites();
    channel.sendError("uno");
    channel.sendError("dos");
    channel.hangUp();
    bool ended = false;
    EXPECT_TRUE(pending(pair.peer, ended).empty());
    EXPECT_FALSE(ended);

    channel.flush();
    std::vector<std::uint8_t> expected = errorBlockBytes("uno");
    const std::vector<std::uint8_t> second = errorBlockBytes("dos");
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(pending(pair.peer, ended), expected);
    EXPECT_TRUE(ended);
}

// While a reply is awaited, a request the peer sends first is answered at once, kept writes or
// not: the peer waits for that answer before it replies.
TEST(BlockChannel, ARequestServedWhileAReplyIsAwaitedIsAnsweredAtOnce)
{
    SocketPair pair;
    const timeval wait{3, 0};
    ::setsockopt(pair.peer, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    auto channel = std::make_shared<BlockChannel>(pair.served, limits(3s, 3s, 3s));
    channel->deferWrites();
    TDataBlockInterpreter interpreter(channel, "");
    channel->setInterpreter(&interpreter);

    std::string answered;
    // Its reads may raise: a failure of this test, not the end of the test program.
    std::thread peer = TestThread([&] {
        BlockChannel mine(pair.peer, ChannelLimits{});
        if (!mine.read()) return;
        DataBlockRef lookup = TDataBlock::Create();
        WriteVariant(*lookup, Variant(std::int32_t(5)), nullptr);
        WriteVariant(*lookup, Variant(std::string_view("Nombre")), nullptr);
        lookup->SetSignature(CallSig | asGetID);
        mine.Send(lookup, false);
        const DataBlockRef answer = mine.read();
        if (!answer) return;
        answered = VarToStr(ReadVariant(*answer, nullptr));
        mine.sendError("listo");
    });
    DataBlockRef call = TDataBlock::Create();
    call->SetSignature(CallSig | asGetAppServers);
    DataBlockRef reply;
    try {
        reply = channel->Send(call, true);
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
    }
    peer.join();
    EXPECT_EQ(answered, "Invalid object index: 5");
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(VarToStr(ReadVariant(*reply, nullptr)), "listo");
}

// A peer that takes nothing: the write gives up at SendTimeout and the connection is hung up.
TEST(BlockChannel, APeerThatDoesNotReadLosesTheConnectionAtTheSendDeadline)
{
    SocketPair pair;
    BlockChannel channel(pair.served, limits(0ms, 0ms, 300ms));
    channel.deferWrites();
    channel.sendError(std::string(std::size_t(1) << 20, 'x'));   // more than the socket holds
    const auto began = std::chrono::steady_clock::now();
    EXPECT_THROW(channel.flush(), ESocketConnectionError);
    const auto took = std::chrono::steady_clock::now() - began;
    EXPECT_GE(took, 250ms);
    EXPECT_LT(took, 5s);   // well past the deadline, so a loaded machine passes, far short of "never"

    bool ended = false;
    for (int i = 0; i < 1500 && !ended; ++i) {   // up to 30 s; ends as soon as the peer sees the end
        pending(pair.peer, ended);
        pollfd ready{pair.peer, POLLIN, 0};
        if (!ended) ::poll(&ready, 1, 20);
    }
    EXPECT_TRUE(ended) << "the peer never saw the end";
}

} // namespace
} // namespace kv
