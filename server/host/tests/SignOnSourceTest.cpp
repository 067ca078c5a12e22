// Password guessing against the real vostreld, right after its start, by another local account
// (nobody) over TCP from loopback addresses of its choosing: its failures hold back its own
// sign-ons only. The user signs on every time, over the Unix socket and over TCP from the very
// addresses the guesser used, and many sign-ons of one source at once are all checked.

#include "server/host/tests/TwoServersSupport.h"

#include "platform/socket/VariantCodec.h"
#include "platform/socket/tests/RawExchange.h"
#include "runtime/core/testing/TestThread.h"
#include "runtime/ini/IniFile.h"
#include "runtime/os/testing/ActingAccount.h"
#include "runtime/os/testing/LoopbackSockets.h"
#include "server/objects/Vostrel_TLB.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <thread>

namespace kv::host::testing {
namespace {

// Login of "admin" with `cipher` on a fresh TCP connection from `from`, made by the account this
// thread acts as (the object made and the call sent at once): true when it signed on.
bool AdminSignedOnOverTcp(int port, const std::string& from, const std::string& installation, const std::string& cipher)
{
    const int fd = os::testing::ConnectLoopbackFrom(port, from);
    Variant ok(false), descriptor{std::string()}, total(false), talvo, custom, value;
    const std::vector<Variant> login{Variant::reference(value), Variant::reference(custom), Variant::reference(talvo),
                                     Variant::reference(total), Variant::reference(descriptor), Variant::reference(ok),
                                     Variant(std::string()), Variant(std::string_view("CAJA-G")), Variant(cipher),
                                     Variant(std::string_view("admin")), Variant(installation)};
    std::vector<Variant> invoke{Variant(std::int32_t(0)), Variant(std::int32_t(objects::dispid_ITalvoSession::Login)),
                                Variant(std::int32_t(DISPATCH_METHOD)), Variant(false),
                                Variant(static_cast<std::int32_t>(login.size())), Variant(std::int32_t(0))};
    invoke.insert(invoke.end(), login.begin(), login.end());
    std::vector<std::uint8_t> bytes =
        kv::testing::BlockBytes(CallSig | asCreateObject, {Variant(std::string_view("Vostrel.TalvoSession"))});
    const std::vector<std::uint8_t> call = kv::testing::BlockBytes(CallSig | asInvoke, invoke);
    bytes.insert(bytes.end(), call.begin(), call.end());
    const kv::testing::RawAnswer answer = kv::testing::ExchangeRaw(fd, bytes, std::chrono::seconds(60), 2);
    if (answer.blocks.size() < 2 || answer.blocks[1]->Signature() != (ResultSig | asInvoke)) return false;
    IBlockData& reply = *answer.blocks[1];
    if (ReadVariant(reply, nullptr).toInt32() != 0) return false;
    std::vector<Variant> outputs;   // Value, CustomAccess, TalvoAccess, TotalAccess, ClientDescriptor, OK
    for (int i = 0; i < 6; ++i) outputs.push_back(ReadVariant(reply, nullptr));
    return outputs[0].isEmpty() && outputs[5].toBool();
}

// The same sign-on on a connection nobody (another local account) makes.
bool NobodySignedOnOverTcp(int port, const std::string& from, const std::string& installation, const std::string& cipher)
{
    os::testing::ThreadActsAs nobody;
    return AdminSignedOnOverTcp(port, from, installation, cipher);
}

class SignOnSourceTest : public TwoServersTest {
protected:
    SignOnSourceTest() { startSrv1AndSrv2_ = false; }

    // A server started afresh whose back-off windows last a minute, longer than any test here.
    std::unique_ptr<Daemon> StartGuessedServer()
    {
        auto daemon = StartAnotherServer("GUESS", "SRV3", "");
        IniFile(ServerRoot("GUESS") / common().lexically_relative(root()) / "Services.Ini")
            .writeString("Vostrel", "SignOnBackOff", "60");
        return daemon;
    }
    std::string UnixSignOn(const std::string& terminal)
    {
        Variant value;
        return SessionClient(ServerRoot("GUESS") / "v.sock", key_).Login("admin", Enciphered("r"), terminal, value);
    }
};

// Right after the start, nobody sends admin's name with a wrong password from a new loopback
// address (127.0.0.1 among them) before each of the user's sign-ons, well past the free failures.
// Every one of the user's is accepted, over the Unix socket and over TCP from the guesser's
// address; nobody's own right password is then refused unchecked from any address. The window is
// logged once, naming nobody's account.
TEST_P(SignOnSourceTest, AnotherAccountGuessingNeverLocksTheUserOut)
{
    if (::geteuid() != 0) GTEST_SKIP() << "playing another local account needs root";
    auto daemon = StartGuessedServer();
    ASSERT_GT(daemon->port(), 0) << daemon->errors();
    for (int i = 0; i < 10; ++i) {
        const std::string address = i % 3 == 0 ? "127.0.0.1" : "127.0." + std::to_string(i) + ".9";
        EXPECT_FALSE(NobodySignedOnOverTcp(daemon->port(), address, key_, Enciphered("mala" + std::to_string(i)))) << i;
        if (i % 2 == 0)
            EXPECT_FALSE(UnixSignOn("CAJA-" + std::to_string(i)).empty()) << "over the Unix socket, " << i;
        else
            EXPECT_TRUE(AdminSignedOnOverTcp(daemon->port(), address, key_, Enciphered("r"))) << address;
    }
    for (const std::string address : {"127.0.0.1", "127.200.0.1"})
        EXPECT_FALSE(NobodySignedOnOverTcp(daemon->port(), address, key_, Enciphered("r"))) << address;

    const std::string log = ServerLog("GUESS");
    const std::string line = "Demasiados inicios de sesión fallidos desde cuenta 65534: se rechazan sin verificar durante 60 s";
    const std::size_t first = log.find(line);
    EXPECT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find(line, first + 1), std::string::npos) << "one line per window";
    EXPECT_EQ(log.find("desde cuenta 0"), std::string::npos);
}

// Eight sign-ons of one user from one source at once, five times over: each is checked and accepted
// (a source without failures is never held back, however many of its checks are under way).
TEST_P(SignOnSourceTest, EightSignOnsOfOneSourceAtOnceAreAllAccepted)
{
    auto daemon = StartGuessedServer();
    ASSERT_GT(daemon->port(), 0) << daemon->errors();
    const std::string cipher = Enciphered("r");
    std::atomic<int> refused = 0;
    for (int round = 0; round < 5; ++round) {
        std::vector<std::thread> signOns;
        for (int i = 0; i < 8; ++i)
            signOns.push_back(TestThread([&] {
                if (!AdminSignedOnOverTcp(daemon->port(), "127.0.0.1", key_, cipher)) ++refused;
            }));
        for (std::thread& signOn : signOns) signOn.join();
    }
    EXPECT_EQ(refused.load(), 0);
}

// One installation on SQLite is enough: the backends are the dictionary's tests' concern.
INSTANTIATE_TEST_SUITE_P(Sqlite, SignOnSourceTest, ::testing::Values(DatabaseType::SQLITE),
                         [](const ::testing::TestParamInfo<DatabaseType>&) { return std::string("Sqlite"); });

} // namespace
} // namespace kv::host::testing
