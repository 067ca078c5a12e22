// The registered messages between processes: a second process sends and returns at once, the
// window handles the message later from its queue; malformed lines and other users are refused.

#include "AuxTestSupport.h"

#include "launcher/core/AuxSockets.h"
#include "launcher/core/MessageBus.h"
#include "runtime/os/CleanSpawn.h"
#include "runtime/os/testing/OtherAccount.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace kv::launcher::testing {
namespace {

namespace fs = std::filesystem;

class MessageBusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestRuntimeFolder();
        EnsureApplication();
    }

    std::unique_ptr<MessageBus> makeBus(const std::string& installation)
    {
        return std::make_unique<MessageBus>(MessageBusSocket(installation),
                                            [this](const BusMessage& m) { received.push_back(m); });
    }

    // Runs the peer program and waits for its exit, without running this side's event loop.
    static int runPeer(const std::vector<std::string>& arguments)
    {
        std::vector<std::string> argv {KV_AUX_PEER};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        const auto outcome = os::spawnClean(KV_AUX_PEER, argv);
        int status = 0;
        ::waitpid(outcome.pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::vector<BusMessage> received;
};

TEST_F(MessageBusTest, AMessageFromAnotherProcessReturnsAtOnceAndIsHandledFromTheQueue)
{
    auto bus = makeBus("000001/001");
    ASSERT_TRUE(bus->Listening());
    // The sender has ended before this side's event loop ran once: it never waited for the window.
    EXPECT_EQ(runPeer({"send", bus->Socket().string(), "WM_REFRESHCONNECTION", "7", "-3"}), 0);
    EXPECT_TRUE(received.empty());
    ASSERT_TRUE(SpinUntil([&] { return !received.empty(); }));
    EXPECT_EQ(received.front(), (BusMessage {"WM_REFRESHCONNECTION", 7, -3}));
}

TEST_F(MessageBusTest, MessagesKeepTheirOrderAndPostsInsideTheProcessJoinTheQueue)
{
    auto bus = makeBus("000001/002");
    ASSERT_TRUE(MessageBus::Send(bus->Socket(), {"FILE_NOTIFIER_MSG", 41, 0}));
    ASSERT_TRUE(MessageBus::Send(bus->Socket(), {"VisorTableroMenuActualizar", 1, 0}));
    ASSERT_TRUE(SpinUntil([&] { return received.size() == 2; }));
    bus->Post({"WM_CREATEPANELTABLERO", 0, 0});
    EXPECT_EQ(received.size(), 2u);   // posted, not handled inside the call
    ASSERT_TRUE(SpinUntil([&] { return received.size() == 3; }));
    EXPECT_EQ(received[0].name, "FILE_NOTIFIER_MSG");
    EXPECT_EQ(received[1].name, "VisorTableroMenuActualizar");
    EXPECT_EQ(received[2].name, "WM_CREATEPANELTABLERO");
}

TEST_F(MessageBusTest, EachInstallationHasItsOwnBusAndASecondReceiverDoesNotTakeOne)
{
    auto first = makeBus("000001/003");
    auto other = makeBus("000002/003");
    auto second = makeBus("000001/003");
    EXPECT_TRUE(first->Listening());
    EXPECT_TRUE(other->Listening());
    EXPECT_FALSE(second->Listening());
    EXPECT_NE(first->Socket(), other->Socket());
    EXPECT_EQ(fs::status(first->Socket()).permissions() & fs::perms::others_all, fs::perms::none);
}

TEST_F(MessageBusTest, ASocketLeftByAnEndedReceiverIsTakenOver)
{
    const fs::path socket = MessageBusSocket("000001/004");
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, socket.c_str(), sizeof address.sun_path - 1);
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::close(fd);   // the file stays, nobody listens
    }
    auto bus = makeBus("000001/004");
    EXPECT_TRUE(bus->Listening());
    EXPECT_TRUE(MessageBus::Send(socket, {"WM_REFRESHCONNECTION", 0, 0}));
    EXPECT_TRUE(SpinUntil([&] { return received.size() == 1; }));
}

TEST_F(MessageBusTest, MalformedLinesAreDroppedAndTheSenderCutOff)
{
    auto bus = makeBus("000001/005");
    for (const char* line : {"WM_REFRESHCONNECTION 1", "WM REFRESH 1 2", "WM_X 1 2x", "../x 1 2",
                             "WM_REFRESHCONNECTION 99999999999999999999 0"})
        EXPECT_TRUE(PostLine(bus->Socket(), line)) << line;
    EXPECT_TRUE(PostLine(bus->Socket(), std::string(1000, 'A')));
    EXPECT_FALSE(MessageBus::Send(bus->Socket(), {"two words", 0, 0}));
    ASSERT_TRUE(MessageBus::Send(bus->Socket(), {"WM_REFRESHCONNECTION", 1, 2}));
    ASSERT_TRUE(SpinUntil([&] { return !received.empty(); }));
    SpinUntil([] { return false; }, std::chrono::milliseconds(100));
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], (BusMessage {"WM_REFRESHCONNECTION", 1, 2}));
}

TEST_F(MessageBusTest, NobodyListeningIsAFailedSend)
{
    EXPECT_FALSE(MessageBus::Send(TestRuntimeFolder() / "bus-nobody", {"WM_REFRESHCONNECTION", 0, 0}));
}

// Another account's program is refused even when it can reach the socket: the bus asks the
// kernel who is on the other end. (Needs root to become another account.)
TEST_F(MessageBusTest, AnotherUsersMessageIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "becoming another account needs root";
    char pattern[] = "/tmp/kvbusXXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    ::chmod(pattern, 0755);
    const fs::path socket = fs::path(pattern) / "bus";
    MessageBus bus(socket, [this](const BusMessage& m) { received.push_back(m); });
    ASSERT_TRUE(bus.Listening());
    ::chmod(socket.c_str(), 0777);   // reachable by anybody: only the peer check stands
    // The doorway stays until the bus has had its time: what it carries would be cut with it.
    kv::os::testing::OtherAccountDoorway otherAccount(socket);
    ASSERT_TRUE(MessageBus::Send(otherAccount.path(), {"WM_REFRESHCONNECTION", 66, 0}));
    ASSERT_TRUE(otherAccount.reached()) << "the other account could not even write";
    ASSERT_TRUE(MessageBus::Send(socket, {"WM_REFRESHCONNECTION", 1, 0}));   // ours gets through
    ASSERT_TRUE(SpinUntil([&] { return !received.empty(); }));
    SpinUntil([] { return false; }, std::chrono::milliseconds(100));
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].first, 1);
    fs::remove_all(pattern);
}

} // namespace
} // namespace kv::launcher::testing
