#include "platform/socket/SocketErrors.h"
#include "platform/socket/TSocketTransport.h"
#include "platform/socket/tests/BlockServer.h"
#include "runtime/ini/tests/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>

namespace kv {
namespace {

using namespace kv::testing;

constexpr std::int32_t kInvokeReply = ResultSig | asInvoke;

// A server that answers the first block it receives with `bytes` and then closes.
BlockServer::Script answerWith(std::vector<std::uint8_t> bytes)
{
    return [bytes](int fd) {
        if (!skipBlock(fd)) return;
        writeBytes(fd, bytes.data(), bytes.size());
    };
}

TSocketTransport transportTo(const BlockServer& server, std::string interceptGuid = {}, std::size_t cap = kDefaultMaxBlockSize)
{
    SocketTarget target;
    target.address = "127.0.0.1";
    target.port = server.port();
    return TSocketTransport(target, std::move(interceptGuid), cap);
}

DataBlockRef request()
{
    DataBlockRef block = TDataBlock::Create();
    block->SetSignature(CallSig | asGetAppServers);
    return block;
}

template <class F> std::string failureOf(F fn)
{
    try {
        fn();
    } catch (const Exception& e) {
        return std::string(e.ClassName()) + ": " + e.Message();
    }
    return "nothing raised";
}

// A block whose size field is 0 arrives with an empty payload; the header's signature is kept.
TEST(SocketTransport, SizeZeroGivesAnEmptyPayload)
{
    BlockServer server({}, answerWith(rawBlock(kInvokeReply, 0)));
    auto transport = transportTo(server);
    transport.SetConnected(true);
    transport.Send(request());
    DataBlockRef reply = transport.Receive(true, 0);
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(reply->Signature(), kInvokeReply);
    EXPECT_EQ(reply->Size(), 0u);
}

// A header that cannot be trusted is refused before anything is allocated for it, and the
// connection is dropped: the stream is out of step after it.
TEST(SocketTransport, DamagedHeadersAreInvalidPacketsAndDropTheConnection)
{
    struct Case { const char* what; std::vector<std::uint8_t> bytes; };
    const std::size_t cap = 1024;
    for (const Case& c : {Case{"bad signature", rawBlock(0x1202, 4, {1, 2, 3, 4})},
                          Case{"negative size", rawBlock(kInvokeReply, -1)},
                          Case{"size above the cap", rawBlock(kInvokeReply, static_cast<std::int32_t>(cap) + 1)},
                          Case{"size far above the cap", rawBlock(kInvokeReply, 0x7FFFFFFF)}}) {
        BlockServer server({}, answerWith(c.bytes));
        auto transport = transportTo(server, {}, cap);
        transport.SetConnected(true);
        transport.Send(request());
        EXPECT_EQ(failureOf([&] { transport.Receive(true, 0); }), "EInvalidDataPacket: Invalid data packet") << c.what;
        EXPECT_FALSE(transport.GetConnected()) << c.what;
    }
}

// A peer that stops in the middle of a header or a payload: "Error reading from socket".
TEST(SocketTransport, ShortReadsAreReadErrors)
{
    struct Case { const char* what; std::vector<std::uint8_t> bytes; };
    for (const Case& c : {Case{"nothing", {}}, Case{"half a signature", {0x02, 0xDB}},
                          Case{"signature only", {0x02, 0xDB, 0, 0}},
                          Case{"half a size", {0x02, 0xDB, 0, 0, 8, 0}},
                          Case{"half a payload", rawBlock(kInvokeReply, 8, {1, 2, 3})}}) {
        BlockServer server({}, answerWith(c.bytes));
        auto transport = transportTo(server);
        transport.SetConnected(true);
        transport.Send(request());
        EXPECT_EQ(failureOf([&] { transport.Receive(true, 0); }), "ESocketConnectionError: Error reading from socket")
            << c.what;
        EXPECT_FALSE(transport.GetConnected()) << c.what;
    }
}

// Not waiting, a receive with nothing there returns nothing at once.
TEST(SocketTransport, ReceiveWithoutWaitingReturnsNothingWhenNothingCame)
{
    BlockServer server({}, [](int fd) {
        std::uint8_t byte;
        readFor(fd, &byte, 1);
    });
    auto transport = transportTo(server);
    transport.SetConnected(true);
    EXPECT_EQ(transport.Receive(false, 0), nullptr);
    EXPECT_TRUE(transport.GetConnected());
}

// Connecting needs somewhere to go; a refused connect reports the system's words.
TEST(SocketTransport, ConnectFailuresNameTheirCause)
{
    TSocketTransport nowhere(SocketTarget{}, {});
    EXPECT_EQ(failureOf([&] { nowhere.SetConnected(true); }), "ESocketConnectionError: No address specified");

    testfs::TempFolder folder;
    TSocketTransport missing(SocketTarget{(folder.path() / "none.sock").string(), {}, {}, 211}, {});
    EXPECT_EQ(failureOf([&] { missing.SetConnected(true); }),
              std::string("ESocketConnectionError: ") + std::strerror(ENOENT));
}

// A block travels whole over a Unix socket as over TCP.
TEST(SocketTransport, UnixSocketCarriesBlocks)
{
    testfs::TempFolder folder;
    const std::string path = (folder.path() / "server.sock").string();
    BlockServer server(path, answerWith(rawBlock(kInvokeReply, 3, {7, 8, 9})));
    TSocketTransport transport(SocketTarget{path, {}, {}, 211}, {});
    transport.SetConnected(true);
    transport.Send(request());
    DataBlockRef reply = transport.Receive(true, 0);
    ASSERT_NE(reply, nullptr);
    std::uint8_t payload[3] = {};
    EXPECT_EQ(reply->Read(payload, 3), 3u);
    EXPECT_EQ(std::vector<std::uint8_t>(payload, payload + 3), (std::vector<std::uint8_t>{7, 8, 9}));
}

// A peer that answers at once and closes (a server refusing the connection) has gone by the time
// the request is sent: the request's failure gives way to the answer that is already here.
TEST(SocketTransport, AnAnswerSentBeforeTheRequestIsStillRead)
{
    testfs::TempFolder folder;
    const std::string path = (folder.path() / "server.sock").string();
    const auto answer = rawBlock(kInvokeReply, 2, {4, 2});
    BlockServer server(path, [answer](int fd) { writeBytes(fd, answer.data(), answer.size()); });
    TSocketTransport transport(SocketTarget{path, {}, {}, 211}, {});
    transport.SetConnected(true);
    ASSERT_TRUE(server.waitConnectionsEnded(1));
    EXPECT_NO_THROW(transport.Send(request()));
    DataBlockRef reply = transport.Receive(true, 0);
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(reply->Signature(), kInvokeReply);
    EXPECT_EQ(failureOf([&] { transport.Receive(true, 0); }), "ESocketConnectionError: Error reading from socket");
}

// The interceptor sees every block out and in; it is made once, and a class that fails to be
// made is not asked again while the transport goes on without one.
class CountingIntercept : public IDataIntercept {
public:
    static inline std::atomic<int> ins{0}, outs{0};
    void DataIn(IBlockData& block) override
    {
        ++ins;
        block.SetSignature(block.Signature() | 0x10000);   // bits the protocol ignores
    }
    void DataOut(IBlockData&) override { ++outs; }
};

TEST(SocketTransport, InterceptorIsMadeOnceAndAFailureIsNotRetried)
{
    const Guid counting = Guid::parse("{5A1D2E30-4444-4C6B-9E0A-00A0C91E6BF1}");
    const Guid failing = Guid::parse("{5A1D2E30-5555-4C6B-9E0A-00A0C91E6BF1}");
    int made = 0, tried = 0;
    RegisterDataIntercept(counting, [&] {
        ++made;
        return std::make_shared<CountingIntercept>();
    });
    RegisterDataIntercept(failing, [&]() -> std::shared_ptr<IDataIntercept> {
        ++tried;
        throw Exception("no interceptor here");
    });
    auto twoReplies = [](int fd) {
        for (int i = 0; i < 2; ++i) {
            if (!skipBlock(fd)) return;
            const auto bytes = rawBlock(kInvokeReply, 0);
            writeBytes(fd, bytes.data(), bytes.size());
        }
    };
    {
        BlockServer server({}, twoReplies);
        auto transport = transportTo(server, counting.toString());
        transport.SetConnected(true);
        for (int i = 0; i < 2; ++i) {
            transport.Send(request());
            EXPECT_EQ(transport.Receive(true, 0)->Signature(), kInvokeReply | 0x10000);
        }
        EXPECT_EQ(made, 1);
        EXPECT_EQ(CountingIntercept::outs, 2);
        EXPECT_EQ(CountingIntercept::ins, 2);
    }
    {
        BlockServer server({}, twoReplies);
        auto transport = transportTo(server, failing.toString());
        transport.SetConnected(true);
        for (int i = 0; i < 2; ++i) {
            transport.Send(request());
            EXPECT_EQ(transport.Receive(true, 0)->Signature(), kInvokeReply);
        }
        EXPECT_EQ(tried, 1);
    }
    UnregisterDataIntercept(counting);
    UnregisterDataIntercept(failing);
}

} // namespace
} // namespace kv
