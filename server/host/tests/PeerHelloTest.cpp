// The peer hello against the listening host in this process: a good hello makes the connection a
// peer server's (its objects run trusted, forwarded, with the hello's original identities), and a
// hello that does not prove the key, that comes twice, out of order or after another call, or that
// reaches a host without a key, is answered with an error and ends the connection.

#include "server/host/VostrelHost.h"

#include "platform/socket/SocketTarget.h"
#include "platform/socket/TDataBlockInterpreter.h"
#include "platform/socket/TDataDispatch.h"
#include "platform/socket/VariantCodec.h"
#include "runtime/com/ComClassRegistry.h"
#include "runtime/com/DispatchTable.h"
#include "runtime/complus/ComPlusHost.h"
#include "platform/socket/BlockChannel.h"
#include "server/host/PeerHello.h"
#include "server/host/PeerKey.h"
#include "server/host/tests/HostTestSupport.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <thread>

namespace kv::host::testing {
namespace {

const Guid kWhoClass = Guid::parse("{7D0C3A10-5E21-4B7A-9C44-2B5F0E6A1C02}");

// Who(i) answers identity i of the call's context; Forwarded and Trusted its flags.
class WhoObject : public ServerObject, public DispatchObject {
protected:
    const DispatchTable& dispatchTable() const noexcept override
    {
        static const DispatchTableOf<WhoObject> table =
            DispatchTableOf<WhoObject>("Test.Who")
                .method(1, "Who", 1,
                        [](WhoObject&, const DispatchArgs& a) {
                            return Variant(ObjectContext::Current()->CallerIdentity(a.get<std::int32_t>(0)));
                        })
                .method(2, "Trusted", 0,
                        [](WhoObject&, const DispatchArgs&) { return Variant(ObjectContext::Current()->IsTrusted()); })
                .method(3, "Forwarded", 0, [](WhoObject&, const DispatchArgs&) {
                    return Variant(ObjectContext::Current()->IsForwarded());
                });
        return table;
    }
};

std::shared_ptr<const PeerKey> keyOf(std::uint8_t fill)
{
    return std::make_shared<PeerKey>(std::vector<std::uint8_t>(32, fill));
}

// A raw client connection to the host: blocks sent and read one by one.
class RawPeer {
public:
    explicit RawPeer(int port)
        : fd_(OpenClientSocket(SocketTarget{"", "127.0.0.1", "", port}, std::chrono::milliseconds(2000))),
          channel_(std::make_shared<BlockChannel>(fd_, kDefaultMaxBlockSize))
    {
        timeval wait{5, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    }
    ~RawPeer()
    {
        proxy_.reset();
        interpreter_.reset();
        ::close(fd_);
    }

    BlockChannel& channel() { return *channel_; }

    // Hello step `step` with text parts; the reply (nullptr when the host hung up).
    DataBlockRef step(std::int32_t step, const std::vector<std::string>& parts)
    {
        DataBlockRef block = TDataBlock::Create();
        block->SetSignature(CallSig | asPeerHello);
        WriteVariant(*block, Variant(step), nullptr);
        for (const std::string& part : parts) WriteVariant(*block, Variant(part), nullptr);
        return channel_->Send(block, true);
    }
    // The host ended the connection: the stream ends (a read that merely times out is not an end).
    bool hungUp()
    {
        char byte = 0;
        return ::recv(fd_, &byte, 1, 0) == 0;
    }

    std::shared_ptr<TDataDispatch> create(std::string_view progId)
    {
        interpreter_ = std::make_unique<TDataBlockInterpreter>(channel_, "Sockets");
        channel_->setInterpreter(interpreter_.get());
        proxy_ = interpreter_->SendCreateObject(progId).objectAs<TDataDispatch>();
        return proxy_;
    }

private:
    int fd_;
    std::shared_ptr<BlockChannel> channel_;
    std::unique_ptr<TDataBlockInterpreter> interpreter_;
    std::shared_ptr<TDataDispatch> proxy_;
};

bool isRefusal(const DataBlockRef& reply)
{
    return reply && (reply->Signature() & asMask) == asError && VarToStr(ReadVariant(*reply, nullptr)) == kPeerHelloRefused;
}

class PeerHello : public ::testing::Test {
protected:
    kv::testing::TempFolder root;
    std::unique_ptr<VostrelHost> server;
    std::thread serving;

    void SetUp() override
    {
        ::setenv("KOVEX_ROOT", root.path().c_str(), 1);
        ComClass registration{kWhoClass, "Test.Who", "Test.Who", std::nullopt, "Neutral", true, {}};
        ComClassRegistry::writeRegistration(registration, "/opt/test.so");
    }
    void TearDown() override
    {
        if (serving.joinable()) {
            server->requestStop();
            serving.join();
        }
        ::unsetenv("KOVEX_ROOT");
    }

    void start(std::shared_ptr<const PeerKey> key)
    {
        HostSettings settings;
        settings.port = 0;
        auto host = std::make_shared<ComPlusHost>("SRV2");
        host->registerClass("Test.Who", [] { return std::make_unique<WhoObject>(); });
        host->registerClass(kWhoClass.toString(), [] { return std::make_unique<WhoObject>(); });
        server = std::make_unique<VostrelHost>(settings, host, std::unordered_set<Guid>{kWhoClass}, std::move(key));
        server->listen();
        serving = std::thread([this] { server->serve(); });
    }

    // The first hello step with a fixed nonce; the host's reply.
    DataBlockRef challenge(RawPeer& peer)
    {
        return peer.step(1, {std::string(64, '1'), "SRV1", "DOM\\ana", "DOM\\luis"});
    }
};

Variant call(TDataDispatch& object, std::string_view name, std::vector<Variant> args = {})
{
    return invokeByName(object, name, DISPATCH_METHOD, args);
}

TEST_F(PeerHello, AGoodHelloMakesThePeerConnection)
{
    start(keyOf(7));
    RawPeer peer(server->port());
    EXPECT_EQ(SayHello(peer.channel(), *keyOf(7), "SRV1", "DOM\\ana", "DOM\\luis"), "SRV2");
    auto who = peer.create("Test.Who");
    ASSERT_TRUE(who);
    const std::vector<std::string> expected{"", "", "DOM\\ana", "DOM\\luis"};
    for (std::int32_t i = 0; i < 4; ++i) EXPECT_EQ(VarToStr(call(*who, "Who", {Variant(i)})), expected[i]) << i;
    EXPECT_TRUE(call(*who, "Trusted").toBool());
    EXPECT_TRUE(call(*who, "Forwarded").toBool());
}

TEST_F(PeerHello, AHelloThatProvesNoKeyIsRefusedAndTheConnectionEnds)
{
    start(keyOf(7));
    {
        // The connecting side finds that the host does not prove its key.
        RawPeer peer(server->port());
        EXPECT_THROW(SayHello(peer.channel(), *keyOf(8), "SRV1", "", ""), EPeerHelloRefused);
    }
    {
        // The host finds that the connecting side does not prove its key.
        RawPeer peer(server->port());
        DataBlockRef reply = challenge(peer);
        HelloTranscript t;
        t.clientNonce = ReadHelloNonce(std::string(64, '1'));
        t.serverNonce = ReadHelloNonce(VarToStr(ReadVariant(*reply, nullptr)));
        t.clientName = "SRV1";
        t.serverName = VarToStr(ReadVariant(*reply, nullptr));
        t.originalCreator = "DOM\\ana";
        t.originalCaller = "DOM\\luis";
        const HelloMac forged = HelloMacOf(*keyOf(8), HelloSide::Client, t);
        EXPECT_TRUE(isRefusal(peer.step(2, {ToHex(forged.data(), forged.size())})));
        EXPECT_TRUE(peer.hungUp());
    }
    {
        // The host's own MAC sent back as the client's: the labels tell the two directions apart.
        RawPeer peer(server->port());
        DataBlockRef reply = challenge(peer);
        ASSERT_EQ(reply->Signature() & asMask, asPeerHello);
        ReadVariant(*reply, nullptr);
        ReadVariant(*reply, nullptr);
        const std::string serverMac = VarToStr(ReadVariant(*reply, nullptr));
        EXPECT_TRUE(isRefusal(peer.step(2, {serverMac})));
        EXPECT_TRUE(peer.hungUp());
    }
}

TEST_F(PeerHello, HellosOutOfPlaceAreRefusedAndTheConnectionEnds)
{
    start(keyOf(7));
    {
        RawPeer peer(server->port());
        SayHello(peer.channel(), *keyOf(7), "SRV1", "", "");
        EXPECT_TRUE(isRefusal(challenge(peer))) << "a second hello";
        EXPECT_TRUE(peer.hungUp());
    }
    {
        RawPeer peer(server->port());
        EXPECT_TRUE(isRefusal(peer.step(2, {std::string(64, '0')}))) << "the second step first";
        EXPECT_TRUE(peer.hungUp());
    }
    {
        RawPeer peer(server->port());
        auto who = peer.create("Test.Who");
        EXPECT_FALSE(call(*who, "Trusted").toBool());
        EXPECT_THROW(SayHello(peer.channel(), *keyOf(7), "SRV1", "", ""), EPeerHelloRefused) << "after a call";
        EXPECT_TRUE(peer.hungUp());
    }
}

TEST_F(PeerHello, AHostWithoutAKeyRefusesEveryHello)
{
    start(nullptr);
    RawPeer peer(server->port());
    EXPECT_TRUE(isRefusal(challenge(peer)));
    EXPECT_TRUE(peer.hungUp());
}

} // namespace
} // namespace kv::host::testing
