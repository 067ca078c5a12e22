// A relay standing at a listed peer's address, against the real daemons: SRV1's [Peers] puts server
// SRV3 at a port this test listens on, so a session call naming SRV3 makes SRV1 open a link there
// and say its hello. The relay passes the hello's blocks on to a daemon it dials and brings the
// answers back, as an attacker without the key would, then keeps the connection it dialed for
// itself. Relayed back to SRV1, the hello is refused by SRV1; relayed on to SRV2 (a server SRV1
// did not ask for), SRV2's answer is refused by SRV1 before it proves the key. Either way the
// relay's connection never runs as a peer server's: RefreshInformation on it is refused.

#include "server/host/tests/TwoServersSupport.h"

#include "platform/socket/BlockChannel.h"
#include "platform/socket/TDataBlockInterpreter.h"
#include "platform/socket/TDataDispatch.h"
#include "platform/socket/VariantCodec.h"
#include "server/host/PeerHello.h"
#include "server/objects/ClientDescriptor.h"
#include "server/objects/Vostrel_TLB.h"
#include "runtime/os/testing/LoopbackSockets.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <future>
#include <optional>

namespace kv::host::testing {
namespace {

constexpr int kWaitSeconds = 5;
constexpr std::int32_t kMaxRelayedPayload = 1 << 20;

void setWaits(int fd)
{
    timeval wait{kWaitSeconds, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
}

bool readAll(int fd, char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t got = ::recv(fd, data, size, 0);
        if (got <= 0) return false;
        data += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

bool writeAll(int fd, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t sent = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (sent <= 0) return false;
        done += static_cast<std::size_t>(sent);
    }
    return true;
}

// One whole block as it lies on the wire (header, then payload); nothing at the stream's end.
std::optional<std::string> readBlock(int fd)
{
    std::string bytes(8, '\0');
    if (!readAll(fd, bytes.data(), bytes.size())) return std::nullopt;
    std::int32_t size = 0;
    std::memcpy(&size, bytes.data() + 4, sizeof size);
    if (size < 0 || size > kMaxRelayedPayload) return std::nullopt;
    bytes.resize(8 + static_cast<std::size_t>(size));
    if (!readAll(fd, bytes.data() + 8, static_cast<std::size_t>(size))) return std::nullopt;
    return bytes;
}

std::int32_t signatureOf(const std::string& block)
{
    std::int32_t signature = 0;
    std::memcpy(&signature, block.data(), sizeof signature);
    return signature;
}

int listenOnLoopback(int& port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(fd, 4) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        ::close(fd);
        throw std::runtime_error("the relay cannot listen");
    }
    port = ntohs(address.sin_port);
    return fd;
}


// What crossed the relay.
struct Relayed {
    std::vector<std::int32_t> fromSrv1;   // the signatures of SRV1's requests
    std::vector<std::string> answers;     // the dialed daemon's replies, whole
    int dialed = -1;                      // the relay's own connection, kept for its own use
};

// Takes SRV1's link, dials `targetPort` and passes hello requests and their replies across until
// SRV1 sends something else (the hello is over: the dialed connection is the relay's now) or a
// side ends. Runs on its own thread: nothing it throws is left uncaught.
Relayed relayHello(int listener, int targetPort)
{
    Relayed relayed;
    pollfd waiting{listener, POLLIN, 0};
    if (::poll(&waiting, 1, 2 * kWaitSeconds * 1000) != 1) return relayed;
    const int link = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (link < 0) return relayed;
    setWaits(link);
    try {
        relayed.dialed = os::testing::ConnectLoopback(targetPort);
        setWaits(relayed.dialed);
        for (int round = 0; round < 4; ++round) {
            const std::optional<std::string> request = readBlock(link);
            if (!request) break;
            relayed.fromSrv1.push_back(signatureOf(*request));
            if ((signatureOf(*request) & asMask) != asPeerHello || !writeAll(relayed.dialed, *request)) break;
            const std::optional<std::string> reply = readBlock(relayed.dialed);
            if (!reply) break;
            relayed.answers.push_back(*reply);
            if (!writeAll(link, *reply)) break;
        }
    } catch (...) {
    }
    ::close(link);
    return relayed;
}

// The error text of a reply block; "" for any other reply.
std::string refusalText(const std::string& reply)
{
    if ((signatureOf(reply) & asMask) != asError) return "";
    DataBlockRef block = TDataBlock::Create();
    block->InitFromBuffer(reply.data(), reply.size(), true);
    return VarToStr(ReadVariant(*block, nullptr));
}

class PeerReflection : public TwoServersTest {
protected:
    PeerReflection()
    {
        int port = 0;
        listener_ = listenOnLoopback(port);
        srv1MorePeers_ = "SRV3=127.0.0.1:" + std::to_string(port) + "\n";
    }
    ~PeerReflection() override { ::close(listener_); }

    // SRV3 is a server of the installation that serves no objects, so no refresh walk tries it.
    void Load(Connection& database) override
    {
        TwoServersTest::Load(database);
        database.Execute("INSERT INTO Server (IdServer, NombreServer, DireccionIP, DBMS, ComponentesMTS) VALUES "
                         "(24, 'SRV3', 'SRV3', 'N', 'N')");
    }

    // The relay's own call of RefreshInformation on the connection it dialed: the error result as
    // text, "" when accepted, "colgó" when the daemon had ended the connection.
    std::string RefreshOn(int fd, const std::string& descriptor)
    {
        auto channel = std::make_shared<BlockChannel>(fd, kDefaultMaxBlockSize);
        auto interpreter = std::make_unique<TDataBlockInterpreter>(channel, "Sockets");
        channel->setInterpreter(interpreter.get());
        std::string text;
        try {
            auto session = interpreter->SendCreateObject("Vostrel.TalvoSession").objectAs<TDataDispatch>();
            if (!session) return "colgó";
            invokeByName(*session, "HlNumber", DISPATCH_PROPERTYPUT, std::array{Variant(key_)});
            Variant value;
            invokeByName(*session, "RefreshInformation", DISPATCH_METHOD,
                         std::array{Variant(std::int32_t(objects::reAll)), Variant(descriptor),
                                    Variant::reference(value)});
            text = ResultText(value);
        } catch (...) {
            text = "colgó";
        }
        interpreter.reset();
        channel->hangUp();
        return text;
    }

    int listener_ = -1;
};

TEST_P(PeerReflection, SrvOnesHelloRelayedBackOrOnGainsNoPeerConnection)
{
    const std::string admin = SignOnAdmin("SRV2", "CAJA-2");
    const objects::DescriptorParts parts = objects::SplitClientDescriptor(admin);
    const std::string toSrv3 =
        objects::MakeClientDescriptor(key_, "SRV3", parts.userDescriptor, parts.companyDescriptor);

    struct Case { const char* relayedTo; bool refusedThere; };
    for (const Case& c : std::vector<Case>{{"SRV1", true}, {"SRV2", false}}) {
        auto relay = std::async(std::launch::async, relayHello, listener_, Server(c.relayedTo).port());
        Variant value;
        EXPECT_EQ(Client("SRV1")->UserName(toSrv3, value), "sin llamar") << c.relayedTo;
        const auto failure = dictionary::testing::Failure(value);
        ASSERT_TRUE(failure) << c.relayedTo;
        EXPECT_EQ(failure->ErrorCode, 1007) << c.relayedTo;
        Relayed relayed = relay.get();
        ASSERT_GE(relayed.dialed, 0) << c.relayedTo << ": SRV1 never reached the relay";

        // SRV1 said only the first step: its MAC, the proof the relay needs, never left it.
        EXPECT_EQ(relayed.fromSrv1, std::vector<std::int32_t>{CallSig | asPeerHello}) << c.relayedTo;
        EXPECT_EQ(relayed.answers.size(), 1u) << c.relayedTo;
        if (!relayed.answers.empty()) {
            if (c.refusedThere) {
                EXPECT_EQ(refusalText(relayed.answers[0]), kPeerHelloRefused) << "SRV1 answered its own hello";
            } else {
                EXPECT_EQ(signatureOf(relayed.answers[0]), ResultSig | asPeerHello) << "SRV2 answers a hello";
            }
        }

        const std::string refresh = RefreshOn(relayed.dialed, admin);
        ::close(relayed.dialed);
        if (c.refusedThere) {
            EXPECT_EQ(refresh, "colgó") << "SRV1 ends a refused hello's connection";
        } else {
            EXPECT_NE(refresh, "") << "the relay's connection to SRV2 ran trusted";
        }
    }
    EXPECT_NE(ServerLog("SRV2").find("Recarga rechazada"), std::string::npos) << ServerLog("SRV2");
    // Real forwarding still works.
    Variant value;
    EXPECT_EQ(Client("SRV1")->UserName(admin, value), "admin");
    EXPECT_EQ(ResultText(value), "");
}

INSTANTIATE_TEST_SUITE_P(Sqlite, PeerReflection, ::testing::Values(DatabaseType::SQLITE),
                         [](const ::testing::TestParamInfo<DatabaseType>&) { return std::string("Sqlite"); });

} // namespace
} // namespace kv::host::testing
