// Replies that no wait asked for, sent to the daemon as a hostile peer sends them: each is a
// damaged block, answered "Invalid data packet" alone and followed by the end of the connection.
// Nothing is made for it, and the peer hello that follows it on the same connection is never
// taken, although the daemon holds the peer key and takes hellos.

#include "server/host/PeerHello.h"
#include "server/host/tests/HostTestSupport.h"

#include "platform/socket/SocketErrors.h"
#include "platform/socket/tests/RawExchange.h"
#include "runtime/os/testing/LoopbackSockets.h"

#include <gtest/gtest.h>

#include <signal.h>

namespace kv::host::testing {
namespace {

using kv::testing::BlockBytes;
using kv::testing::ExchangeRaw;
using kv::testing::RawAnswer;

class UnaskedReply : public ::testing::Test {
protected:
    kv::testing::TempFolder root;

    void SetUp() override
    {
        ::setenv("KOVEX_ROOT", root.path().c_str(), 1);
        const std::filesystem::path key = root / "peer.key";
        writeFile(key, std::string(64, 'a') + "\n");
        std::filesystem::permissions(key, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        const std::filesystem::path ini = root / "vostreld.ini";
        writeFile(ini, "[Host]\nLibrary=" KV_VOSTREL_LIBRARY "\nComputerName=SRV2\n[Remote]\nPeerKeyFile=" +
                           key.string() + "\n");
        daemon = std::make_unique<Daemon>(root.path(), std::vector<std::string>{
                                                           "--config", ini.string(), "--port", "0", "--socket",
                                                           (root / "v.sock").string(), "--pid-file",
                                                           (root / "v.pid").string()});
        ASSERT_TRUE(daemon->waitListening()) << daemon->errors();
    }
    void TearDown() override
    {
        daemon->signal(SIGTERM);
        EXPECT_EQ(daemon->waitExit(), 0) << daemon->errors();
        ::unsetenv("KOVEX_ROOT");
    }

    std::unique_ptr<Daemon> daemon;
};

// The first step of a hello from SRV1, as a connecting daemon sends it.
std::vector<std::uint8_t> helloBytes(std::int32_t signature)
{
    return BlockBytes(signature, {Variant(std::int32_t{1}), Variant(std::string(64, '1')), Variant("SRV1"),
                                  Variant("DOM\\ana"), Variant("DOM\\luis")});
}

TEST_F(UnaskedReply, IsADamagedBlockAndTheHelloAfterItIsNeverTaken)
{
    const std::vector<std::uint8_t> create = BlockBytes(ResultSig | asCreateObject, {Variant("Vostrel.TalvoSession")});
    const std::vector<std::uint8_t> free = BlockBytes(ResultSig | asFreeObject, {Variant(std::int32_t{0})});
    const std::vector<std::uint8_t> hello = helloBytes(CallSig | asPeerHello);
    struct Case { const char* what; std::vector<std::vector<std::uint8_t>> blocks; bool overUnix; };
    for (const Case& c : std::vector<Case>{{"a creation", {create}, false},
                                           {"a creation, then a hello", {create, hello}, false},
                                           {"a creation over the Unix socket, then a hello", {create, hello}, true},
                                           {"a free, then a hello", {free, hello}, false},
                                           {"a reply-signed hello", {helloBytes(ResultSig | asPeerHello)}, false}}) {
        std::vector<std::uint8_t> bytes;
        for (const auto& block : c.blocks) bytes.insert(bytes.end(), block.begin(), block.end());
        const int fd = c.overUnix ? kv::testing::ConnectUnix((root / "v.sock").string())
                                  : os::testing::ConnectLoopback(daemon->port());
        const RawAnswer answer = ExchangeRaw(fd, bytes);
        ASSERT_EQ(answer.blocks.size(), 1u) << c.what;
        EXPECT_EQ(kv::testing::ErrorText(answer.blocks[0]), kInvalidDataPacket) << c.what;
        EXPECT_TRUE(answer.hungUp) << c.what;
    }
    // A hello that comes first is still taken.
    const RawAnswer taken =
        ExchangeRaw(os::testing::ConnectLoopback(daemon->port()), hello, std::chrono::seconds(20), 1);
    ASSERT_EQ(taken.blocks.size(), 1u);
    EXPECT_EQ(taken.blocks[0]->Signature(), ResultSig | asPeerHello);
}

} // namespace
} // namespace kv::host::testing
