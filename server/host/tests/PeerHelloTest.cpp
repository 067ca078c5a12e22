// The peer hello against the listening host in this process: a good hello makes the connection a
// peer server's (its objects run trusted, forwarded, with the hello's original identities), and a
// hello that does not prove the key, that comes twice, out of order or after another call, that
// names the host itself, or that reaches a host without a key, is answered with an error and ends
// the connection. The connecting side takes an answer only from the server it asked for.

#include "server/host/VostrelHost.h"

#include "platform/socket/SocketTarget.h"
#include "platform/socket/TDataBlockInterpreter.h"
#include "platform/socket/TDataDispatch.h"
#include "platform/socket/VariantCodec.h"
#include "runtime/com/ComClassRegistry.h"
#include "runtime/com/DispatchTable.h"
#include "runtime/complus/ComPlusHost.h"
#include "runtime/core/testing/TestThread.h"
#include "platform/socket/BlockChannel.h"
#include "server/host/PeerHello.h"
#include "server/host/PeerKey.h"
#include "server/host/tests/HostTestSupport.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <optional>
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
        serving = kv::TestThread([this] { server->serve(); });   // what serve() throws fails the test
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
    EXPECT_EQ(SayHello(peer.channel(), *keyOf(7), "SRV1", "DOM\\ana", "DOM\\luis", {"SRV2"}), "SRV2");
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
        EXPECT_THROW(SayHello(peer.channel(), *keyOf(8), "SRV1", "", "", {"SRV2"}), EPeerHelloRefused);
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
        SayHello(peer.channel(), *keyOf(7), "SRV1", "", "", {"SRV2"});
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
        EXPECT_THROW(SayHello(peer.channel(), *keyOf(7), "SRV1", "", "", {"SRV2"}), EPeerHelloRefused) << "after a call";
        EXPECT_TRUE(peer.hungUp());
    }
}

// The host's own hello relayed back to it names the host as the caller: answering it would hand
// the relay a MAC that the host's connecting side takes as the other server's.
TEST_F(PeerHello, AHelloNamingTheHostItselfIsRefusedAndTheConnectionEnds)
{
    start(keyOf(7));
    for (const char* name : {"SRV2", "srv2", " Srv2 "}) {
        RawPeer peer(server->port());
        EXPECT_TRUE(isRefusal(peer.step(1, {std::string(64, '1'), name, "DOM\\ana", "DOM\\luis"}))) << name;
        EXPECT_TRUE(peer.hungUp()) << name;
    }
}

// Answers the first hello step as a daemon named `answerName` holding the key would (a good MAC),
// "" meaning the connecting daemon's own name (its hello reflected back to it); counts the blocks.
class AnsweringChannel : public ISendDataBlock {
public:
    AnsweringChannel(std::shared_ptr<const PeerKey> key, std::string answerName)
        : key_(std::move(key)), answerName_(std::move(answerName))
    {
    }
    int blocks = 0;

    DataBlockRef Send(const DataBlockRef& block, bool) override
    {
        ++blocks;
        DataBlockRef reply = TDataBlock::Create();
        reply->SetSignature(ResultSig | asPeerHello);
        if (ReadVariant(*block, nullptr).toInt32() != 1) {
            WriteVariant(*reply, Variant(true), nullptr);
            return reply;
        }
        HelloTranscript t;
        t.clientNonce = ReadHelloNonce(VarToStr(ReadVariant(*block, nullptr)));
        t.clientName = VarToStr(ReadVariant(*block, nullptr));
        t.originalCreator = VarToStr(ReadVariant(*block, nullptr));
        t.originalCaller = VarToStr(ReadVariant(*block, nullptr));
        t.serverName = answerName_.empty() ? t.clientName : answerName_;
        t.serverNonce.fill(5);
        const HelloMac mac = HelloMacOf(*key_, HelloSide::Server, t);
        WriteVariant(*reply, Variant(ToHex(t.serverNonce.data(), t.serverNonce.size())), nullptr);
        WriteVariant(*reply, Variant(t.serverName), nullptr);
        WriteVariant(*reply, Variant(ToHex(mac.data(), mac.size())), nullptr);
        return reply;
    }

private:
    std::shared_ptr<const PeerKey> key_;
    std::string answerName_;
};

// SRV1 asks for a server; the answer proves the key in every case. Only the server asked for (or
// another of its names) is taken; any other, SRV1 itself above all, is refused before SRV1 sends
// its own MAC, so whoever relayed the hello has nothing to relay on.
TEST(PeerHelloAnswer, TheConnectingSideTakesOnlyTheServerItAskedFor)
{
    struct Case { const char* answer; std::vector<std::string> asked; bool taken; };
    for (const Case& c : std::vector<Case>{{"SRV2", {"SRV2"}, true},
                                           {"srv2", {" Srv2 "}, true},
                                           {"SRV2", {"SRV2-IP", "SRV2"}, true},
                                           {"SRV3", {"SRV2"}, false},
                                           {"", {"SRV2"}, false},
                                           {"", {"SRV1-B", "SRV1"}, false},
                                           {"srv1", {"SRV2"}, false}}) {
        AnsweringChannel channel(keyOf(7), c.answer);
        const std::string what = std::string("answer \"") + c.answer + "\" to " + c.asked.front();
        if (c.taken) {
            EXPECT_NO_THROW(SayHello(channel, *keyOf(7), "SRV1", "", "DOM\\luis", c.asked)) << what;
            EXPECT_EQ(channel.blocks, 2) << what;
        } else {
            EXPECT_THROW(SayHello(channel, *keyOf(7), "SRV1", "", "DOM\\luis", c.asked), EPeerHelloRefused) << what;
            EXPECT_EQ(channel.blocks, 1) << what << ": the MAC was sent";
        }
    }
}

// The fields of the hello's transcript, as they travel: four in the first request, two in its reply.
enum class HelloField { None, ClientNonce, ClientName, OriginalCreator, OriginalCaller, ServerNonce, ServerName };

// Carries the hello between the connecting side and the host, changing one field on the way: each
// side then holds another transcript, as when someone on the path edits the hello.
class TamperingChannel : public ISendDataBlock {
public:
    TamperingChannel(ISendDataBlock& inner, HelloField field) : inner_(inner), field_(field) {}

    DataBlockRef Send(const DataBlockRef& block, bool wait) override
    {
        const std::int32_t step = ReadVariant(*block, nullptr).toInt32();
        if (step != 1) return inner_.Send(rebuilt(block->Signature(), step, texts(*block, 1)), wait);
        std::vector<std::string> request = texts(*block, 4);
        changed(request, {HelloField::ClientNonce, HelloField::ClientName, HelloField::OriginalCreator,
                          HelloField::OriginalCaller});
        DataBlockRef reply = inner_.Send(rebuilt(block->Signature(), step, request), wait);
        if (!reply || (reply->Signature() & asMask) != asPeerHello) return reply;
        std::vector<std::string> answer = texts(*reply, 3);
        changed(answer, {HelloField::ServerNonce, HelloField::ServerName});
        return rebuilt(reply->Signature(), std::nullopt, answer);
    }

private:
    static DataBlockRef rebuilt(std::int32_t signature, std::optional<std::int32_t> step,
                                const std::vector<std::string>& parts)
    {
        DataBlockRef block = TDataBlock::Create();
        block->SetSignature(signature);
        if (step) WriteVariant(*block, Variant(*step), nullptr);
        for (const std::string& part : parts) WriteVariant(*block, Variant(part), nullptr);
        return block;
    }
    static std::vector<std::string> texts(IBlockData& block, int count)
    {
        std::vector<std::string> parts;
        for (int i = 0; i < count; ++i) parts.push_back(VarToStr(ReadVariant(block, nullptr)));
        return parts;
    }
    // The field, when it is one of `order`, gets another value of the same kind.
    void changed(std::vector<std::string>& parts, const std::vector<HelloField>& order) const
    {
        for (std::size_t i = 0; i < order.size(); ++i) {
            if (order[i] != field_) continue;
            std::string& part = parts[i];
            if (field_ == HelloField::ClientNonce || field_ == HelloField::ServerNonce)
                part[0] = part[0] == '0' ? '1' : '0';
            else if (field_ == HelloField::ServerName)
                part = "srv2";   // still the server asked for, ignoring case
            else
                part = field_ == HelloField::ClientName ? "SRV9" : "DOM\\root";
        }
    }

    ISendDataBlock& inner_;
    HelloField field_;
};

// Both MACs cover the whole transcript: a hello with any one field changed on its way is refused,
// and the host runs the connection's objects untrusted; unchanged, the same path makes a peer.
TEST_F(PeerHello, AHelloWithAnyFieldChangedOnItsWayIsRefused)
{
    start(keyOf(7));
    struct Case { const char* what; HelloField field; };
    for (const Case& c : std::vector<Case>{{"nothing", HelloField::None},
                                           {"the client's nonce", HelloField::ClientNonce},
                                           {"the client's name", HelloField::ClientName},
                                           {"the original creator", HelloField::OriginalCreator},
                                           {"the original caller", HelloField::OriginalCaller},
                                           {"the server's nonce", HelloField::ServerNonce},
                                           {"the server's name", HelloField::ServerName}}) {
        const bool unchanged = c.field == HelloField::None;
        RawPeer peer(server->port());
        TamperingChannel path(peer.channel(), c.field);
        bool taken = true;
        try {
            SayHello(path, *keyOf(7), "SRV1", "DOM\\ana", "DOM\\luis", {"SRV2"});
        } catch (const EPeerHelloRefused&) {
            taken = false;
        }
        EXPECT_EQ(taken, unchanged) << "changed: " << c.what;
        auto who = peer.create("Test.Who");
        ASSERT_TRUE(who) << c.what;
        EXPECT_EQ(call(*who, "Trusted").toBool(), unchanged) << "changed: " << c.what;
        EXPECT_EQ(VarToStr(call(*who, "Who", {Variant(std::int32_t{3})})), unchanged ? "DOM\\luis" : "")
            << "changed: " << c.what;
    }
}

// Against the host: an answer from SRV2 to a hello meant for SRV3 is refused, and the host, left
// waiting for the MAC that never comes, runs the connection's objects untrusted.
TEST_F(PeerHello, AnAnswerFromAnotherServerLeavesTheConnectionUntrusted)
{
    start(keyOf(7));
    RawPeer peer(server->port());
    EXPECT_THROW(SayHello(peer.channel(), *keyOf(7), "SRV1", "", "DOM\\luis", {"SRV3"}), EPeerHelloRefused);
    auto who = peer.create("Test.Who");
    ASSERT_TRUE(who);
    EXPECT_FALSE(call(*who, "Trusted").toBool());
    EXPECT_FALSE(call(*who, "Forwarded").toBool());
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
