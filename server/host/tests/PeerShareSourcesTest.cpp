// Calls to a peer server that never answers, flooded by one source of the real vostreld, leave
// places for the forwarded calls of every other source.

#include "server/host/tests/StallingPeer.h"
#include "server/host/tests/TwoServersSupport.h"

#include "runtime/core/testing/TestThread.h"
#include "runtime/os/testing/OtherAccount.h"
#include "server/objects/ClientDescriptor.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace kv::host::testing {
namespace {

class PeerShareSources : public TwoServersTest {
protected:
    PeerShareSources() { startSrv1AndSrv2_ = false; }

    // A descriptor of SRV2 that nobody signed on: asking SRV1 for its user name is forwarded there.
    std::string Srv2Descriptor() const
    {
        return objects::MakeClientDescriptor(key_, "SRV2", objects::DescriptorPart("nadie", objects::SessionPartWidth),
                                             objects::DescriptorPart("", objects::SessionPartWidth));
    }
    // GetUserName of SRV2's descriptor asked at the socket: its error code, -1 when it raised.
    int ForwardedCode(const std::filesystem::path& socket)
    {
        try {
            Variant value;
            SessionClient(socket, key_).UserName(Srv2Descriptor(), value);
            const auto failure = dictionary::testing::Failure(value);
            return failure ? failure->ErrorCode : 0;
        } catch (const std::exception&) {
            return -1;
        }
    }
};

// Two places for forwarded calls. This process's account sends four calls naming SRV2, whose
// address holds a peer that never answers: one waits there, the three beyond its half of the places
// are refused at once (1007). Another local account's forwarded call then still finds a place and
// reaches the peer.
TEST_P(PeerShareSources, OneSourceFloodingASlowPeerLeavesAPlaceForAnother)
{
    if (!os::testing::CanActAsOtherAccount()) GTEST_SKIP() << "needs root to act as another account";
    StallingPeer peer(Stall::OneByteOfHello);
    hostLimits_ = "Workers=6\nPeerWorkers=2\n";
    auto srv1 = StartPeeredServer("SRV1", "SRV1", "SRV2=127.0.0.1:" + std::to_string(peer.port()) + "\n",
                                  "ConnectTimeout=60000\n");
    const std::filesystem::path socket = ServerRoot("SRV1") / "v.sock";

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<int> codes;
    std::vector<std::thread> callers;
    const auto call = [&](const std::filesystem::path& at) {
        return TestThread([&, at] {
            const int code = ForwardedCode(at);
            std::lock_guard lock(mutex);
            codes.push_back(code);
            changed.notify_all();
        });
    };
    for (int i = 0; i < 4; ++i) callers.push_back(call(socket));
    ASSERT_TRUE(peer.waitStalled(1, std::chrono::seconds(30)));
    {
        std::unique_lock lock(mutex);
        EXPECT_TRUE(changed.wait_for(lock, std::chrono::seconds(30), [&] { return codes.size() >= 3; }))
            << "the flooding source took more than its half of the places";
        EXPECT_EQ(codes, (std::vector<int>{1007, 1007, 1007}));
    }

    ::chmod(root().c_str(), 0711);
    os::testing::OtherAccountDoorway otherAccount(socket);
    callers.push_back(call(otherAccount.path()));
    EXPECT_TRUE(peer.waitStalled(2, std::chrono::seconds(30))) << "the other account's forwarded call found no place";
    EXPECT_EQ(peer.accepted(), 2u);
    peer.release();
    for (std::thread& caller : callers) caller.join();
    srv1->signal(SIGTERM);
    EXPECT_EQ(srv1->waitExit(), 0) << srv1->errors();
}

// One installation on SQLite is enough: the backends are the dictionary's tests' concern.
INSTANTIATE_TEST_SUITE_P(Sqlite, PeerShareSources, ::testing::Values(DatabaseType::SQLITE),
                         [](const ::testing::TestParamInfo<DatabaseType>&) { return std::string("Sqlite"); });

} // namespace
} // namespace kv::host::testing
