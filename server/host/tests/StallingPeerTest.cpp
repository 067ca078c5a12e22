// Forwarded calls against a daemon at a peer's address that stalls: silent, answering one byte of
// the hello, or taking the hello and answering one byte of the call. A forwarded call ends at its
// own deadline however the peer drips, and only a share of the workers ever waits on peers: a call
// beyond that share is refused at once, and the callers of this server alone are always served.

#include "server/host/tests/StallingPeer.h"
#include "server/host/tests/TwoServersSupport.h"

#include "runtime/complus/ComPlusErrors.h"
#include "runtime/core/testing/TestThread.h"
#include "server/host/PeerCallShare.h"
#include "server/host/PeerKey.h"
#include "server/host/SocketActivator.h"
#include "server/objects/ClientDescriptor.h"
#include "server/objects/ITalvoSession.h"

#include <gtest/gtest.h>

#include <atomic>

namespace kv::host::testing {
namespace {

using Clock = std::chrono::steady_clock;

// The key the two-server installation's daemons hold (peer.key: 32 bytes of 0xAA).
std::shared_ptr<const PeerKey> installationKey()
{
    return std::make_shared<PeerKey>(std::vector<std::uint8_t>(32, 0xAA));
}

SocketActivator waysTo(const StallingPeer& peer, const PeerLinkOptions& options)
{
    return SocketActivator(installationKey(), "SRV1", {{"SRV2", {"127.0.0.1", peer.port()}}}, options);
}

// Opens the way to SRV2 and calls GetUserName there once; false when either failed.
bool forward(SocketActivator& ways)
{
    try {
        auto handle = ways.createHandle("SRV2", "Vostrel.TalvoSession");
        std::string name;
        Variant value;
        handle->call([&](ServerObject& o) { dynamic_cast<objects::ITalvoSession&>(o).GetUserName("D", name, value); });
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Connect, hello and the object there share one deadline; the call has its own. A peer that drips
// a byte every fifth of the deadline (for ten deadlines) neither restarts it nor outlasts it.
TEST(StallingPeerLink, AForwardedCallEndsAtItsDeadlineWhereverThePeerStalls)
{
    constexpr auto kDeadline = std::chrono::milliseconds(1000);
    const Drip drip{kDeadline / 5, 50};
    struct Case { const char* what; Stall stall; };
    for (const Case& c : std::vector<Case>{{"silent", Stall::Silent},
                                           {"dripping the hello's reply", Stall::OneByteOfHello},
                                           {"dripping the call's reply", Stall::OneByteOfCall}}) {
        StallingPeer peer(c.stall, installationKey(), "SRV2", drip);
        SocketActivator ways = waysTo(peer, PeerLinkOptions{kDeadline, kDeadline, kDefaultMaxBlockSize, 1});
        const auto start = Clock::now();
        EXPECT_FALSE(forward(ways)) << c.what;
        const auto took = Clock::now() - start;
        EXPECT_TRUE(peer.waitStalled(1, std::chrono::seconds(20))) << c.what << ": the peer never stalled";
        EXPECT_TRUE(peer.waitHungUp(1, std::chrono::seconds(20))) << c.what << ": the link was not dropped";
        EXPECT_GE(took, kDeadline) << c.what;
        // Far below the ten deadlines the drip goes on for, and the 30 s a block may take.
        EXPECT_LT(took, 5 * kDeadline) << c.what;
    }
}

// With one place, a second wait on a peer is refused before it connects; the place comes back
// when the first wait ends.
TEST(StallingPeerLink, WaitsBeyondThePeerShareAreRefusedAtOnce)
{
    StallingPeer peer(Stall::Silent);
    SocketActivator ways = waysTo(peer, PeerLinkOptions{std::chrono::seconds(60), std::chrono::seconds(60),
                                                        kDefaultMaxBlockSize, 1});
    std::atomic<bool> firstReached{true};
    std::thread first = TestThread([&] { firstReached = forward(ways); });
    ASSERT_TRUE(peer.waitStalled(1, std::chrono::seconds(20)));
    try {
        ways.createHandle("SRV2", "Vostrel.TalvoSession");
        ADD_FAILURE() << "a second wait on the peer was taken";
    } catch (const ERemoteActivationError& e) {
        EXPECT_NE(std::string(e.what()).find(kPeerShareFull), std::string::npos) << e.what();
    }
    EXPECT_EQ(peer.accepted(), 1u) << "the refused call connected";
    peer.release();
    first.join();
    EXPECT_FALSE(firstReached);

    std::thread again = TestThread([&] { forward(ways); });
    EXPECT_TRUE(peer.waitStalled(2, std::chrono::seconds(20))) << "the place did not come back";
    peer.release();
    again.join();
}

// SRV1 as a real daemon, its SRV2 at the stalling peer's address; the callers have no account.
class StallingPeers : public TwoServersTest {
protected:
    StallingPeers() { startSrv1AndSrv2_ = false; }

    std::unique_ptr<Daemon> StartSrv1(const StallingPeer& peer, const std::string& remote)
    {
        return StartPeeredServer("SRV1", "SRV1", "SRV2=127.0.0.1:" + std::to_string(peer.port()) + "\n", remote);
    }
    // A descriptor of `server` that nobody signed on.
    std::string Descriptor(const std::string& server) const
    {
        return objects::MakeClientDescriptor(key_, server, objects::DescriptorPart("nadie", objects::SessionPartWidth),
                                             objects::DescriptorPart("", objects::SessionPartWidth));
    }
    // GetUserName at SRV1 for `server`'s descriptor: its error code, -1 when it raised.
    int UserNameCode(const std::string& server)
    {
        try {
            Variant value;
            Client("SRV1")->UserName(Descriptor(server), value);
            const auto failure = dictionary::testing::Failure(value);
            return failure ? failure->ErrorCode : 0;
        } catch (const std::exception&) {
            return -1;
        }
    }
};

TEST_P(StallingPeers, AForwardedCallEndsAtItsDeadline)
{
    // SRV2 cannot be reached (1007), or its call failed: an error result of the call (any code, 0).
    struct Case { const char* what; Stall stall; int code; };
    for (const Case& c : std::vector<Case>{{"one byte of the hello", Stall::OneByteOfHello, 1007},
                                           {"one byte of the call", Stall::OneByteOfCall, 0}}) {
        StallingPeer peer(c.stall, installationKey());
        auto srv1 = StartSrv1(peer, "ConnectTimeout=1500\nCallTimeout=1500\n");
        UserNameCode("SRV1");   // the installation loaded first: only the forwarded call is timed
        const auto start = Clock::now();
        const int code = UserNameCode("SRV2");
        EXPECT_TRUE(c.code ? code == c.code : code > 0) << c.what << ": answered " << code;
        const auto took = Clock::now() - start;
        EXPECT_TRUE(peer.waitStalled(1, std::chrono::seconds(20))) << c.what;
        EXPECT_TRUE(peer.waitHungUp(1, std::chrono::seconds(20))) << c.what;
        // Far below the 30 s a block may take once its first byte came.
        EXPECT_LT(took, std::chrono::seconds(20)) << c.what;
        srv1->signal(SIGTERM);
        EXPECT_EQ(srv1->waitExit(), 0) << srv1->errors();
    }
}

// Three workers, one of them for peers: as many forwarded calls as workers, one holds its place at
// the stalling peer, the others are refused at once, and a local call is answered meanwhile.
TEST_P(StallingPeers, LocalCallsAreServedWhileForwardedCallsStall)
{
    StallingPeer peer(Stall::OneByteOfHello);
    hostLimits_ = "Workers=3\nPeerWorkers=1\n";
    auto srv1 = StartSrv1(peer, "ConnectTimeout=60000\n");
    UserNameCode("SRV1");   // the installation loaded before the workers are taken

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<int> codes;
    std::vector<std::thread> callers;
    for (int i = 0; i < 3; ++i)
        callers.push_back(TestThread([&] {
            const int code = UserNameCode("SRV2");
            std::lock_guard lock(mutex);
            codes.push_back(code);
            changed.notify_all();
        }));
    ASSERT_TRUE(peer.waitStalled(1, std::chrono::seconds(30)));
    {
        std::unique_lock lock(mutex);
        EXPECT_TRUE(changed.wait_for(lock, std::chrono::seconds(30), [&] { return codes.size() >= 2; }))
            << "the calls beyond the share were not refused at once";
        EXPECT_EQ(codes, (std::vector<int>{1007, 1007}));
    }
    EXPECT_EQ(peer.accepted(), 1u);

    EXPECT_NE(UserNameCode("SRV1"), -1) << "the local call was not answered";
    EXPECT_EQ(peer.hungUp(), 0u) << "the local call was answered only once the forwarded call gave up";
    peer.release();
    for (std::thread& caller : callers) caller.join();
    EXPECT_EQ(codes.size(), 3u);
    srv1->signal(SIGTERM);
    EXPECT_EQ(srv1->waitExit(), 0) << srv1->errors();
}

// One installation on SQLite is enough: the backends are the dictionary's tests' concern.
INSTANTIATE_TEST_SUITE_P(Sqlite, StallingPeers, ::testing::Values(DatabaseType::SQLITE),
                         [](const ::testing::TestParamInfo<DatabaseType>&) { return std::string("Sqlite"); });

} // namespace
} // namespace kv::host::testing
