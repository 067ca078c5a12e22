// The listening host in this process, serving a test class that reports what its context says of
// the caller: the identity comes from the transport alone, stopping lets a running call reply, and
// connections beyond a transport's limit are refused.

#include "server/host/VostrelHost.h"

#include "platform/socket/TDataDispatch.h"
#include "platform/socket/TSocketConnection.h"
#include "runtime/com/ComClassRegistry.h"
#include "runtime/com/DispatchTable.h"
#include "runtime/complus/ComPlusHost.h"
#include "runtime/core/testing/TestThread.h"
#include "runtime/os/Os.h"
#include "server/host/HostMessages.h"
#include "server/host/tests/HostTestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace kv::host::testing {
namespace {

// The class id written to the registry in SetUp, registered with the host under its text form in
// start(), and passed to the host as the only member of its set of classes.
const Guid kCallerClass = Guid::parse("{7D0C3A10-5E21-4B7A-9C44-2B5F0E6A1C01}");

// Counts the Wait calls that have reached the object.
struct WaitsStarted {
    std::mutex mutex;
    std::condition_variable changed;
    int count = 0;

    void add()
    {
        const std::lock_guard lock(mutex);
        ++count;
        // Notified while the lock is held, so a waiter in awaitMoreThan re-checks the count only
        // after it has changed.
        changed.notify_all();
    }
    // The count is never reset, so a test takes this snapshot before its call and compares against
    // it rather than against zero.
    int seen()
    {
        const std::lock_guard lock(mutex);
        return count;
    }
    // False only after 30 seconds without the count passing `seen`. The predicate form survives
    // spurious wakeups. Example: seen is 2, a Wait arrives, the count becomes 3, and the call
    // returns true.
    bool awaitMoreThan(int seen)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(30), [&] { return count > seen; });
    }
};

WaitsStarted& waitsStarted()
{
    // A function-local static, so the dispatch lambdas and the test reach the same counter for the
    // whole process.
    static WaitsStarted started;
    return started;
}

// Identity(i) and Trusted answer the call's context; Wait(ms) sleeps, then answers True.
class CallerObject : public ServerObject, public DispatchObject {
protected:
    const DispatchTable& dispatchTable() const noexcept override
    {
        // Built once, on the first call, and shared by every CallerObject: four methods with ids 1
        // to 4 and the argument counts given.
        static const DispatchTableOf<CallerObject> table =
            DispatchTableOf<CallerObject>("Test.Caller")
                .method(1, "Identity", 1,
                        [](CallerObject&, const DispatchArgs& a) {
                            return Variant(ObjectContext::Current()->CallerIdentity(a.get<std::int32_t>(0)));
                        })
                .method(2, "Trusted", 0, [](CallerObject&, const DispatchArgs&) {
                    return Variant(ObjectContext::Current()->IsTrusted());
                })
                .method(3, "Wait", 1, [](CallerObject&, const DispatchArgs& a) {
                    // Counted before the sleep, so the test sees the call inside the object and
                    // can stop the host while it still sleeps.
                    waitsStarted().add();
                    std::this_thread::sleep_for(std::chrono::milliseconds(a.get<std::int32_t>(0)));
                    return Variant(true);
                })
                .method(4, "WaitAndSend", 2, [](CallerObject&, const DispatchArgs& a) {
                    waitsStarted().add();
                    std::this_thread::sleep_for(std::chrono::milliseconds(a.get<std::int32_t>(0)));
                    // An answer of the requested length in bytes (4 << 20, or 4194304, in the stop
                    // test), so writing the reply takes long enough to overlap the stop.
                    return Variant(std::string(static_cast<std::size_t>(a.get<std::int32_t>(1)), 'x'));
                });
        return table;
    }
};

class HostInProcess : public ::testing::Test {
protected:
    kv::testing::TempFolder root;
    std::filesystem::path socket = root / "h.sock";
    std::unique_ptr<VostrelHost> server;
    std::thread serving;

    void SetUp() override
    {
        ::setenv("KOVEX_ROOT", root.path().c_str(), 1);
        ComClass registration{kCallerClass, "Test.Caller", "Test.Caller", std::nullopt, "Neutral", true, {}};
        ComClassRegistry::writeRegistration(registration, "/opt/test.so");
    }
    void TearDown() override
    {
        // Runs before the variable is unset and before the temporary folder goes, so the serving
        // thread has finished first.
        stop();
        ::unsetenv("KOVEX_ROOT");
    }

    void start(std::size_t maxConnections = 8)
    {
        HostSettings settings;
        // Port 0 lets the system pick a TCP port; aim reads it back from server->port().
        settings.port = 0;
        settings.unixSocket = socket;
        // The same limit applies to each transport separately; the limit test relies on this.
        settings.maxConnections = maxConnections;
        settings.maxUnixConnections = maxConnections;
        auto host = std::make_shared<ComPlusHost>("SRV1");
        // Registered under both the prog id and the class id's text, so either name creates the
        // object.
        host->registerClass("Test.Caller", [] { return std::make_unique<CallerObject>(); });
        host->registerClass(kCallerClass.toString(), [] { return std::make_unique<CallerObject>(); });
        server = std::make_unique<VostrelHost>(settings, host, std::unordered_set<Guid>{kCallerClass});
        // Listening before the serving thread starts, so the socket file and port exist before any
        // client connects.
        server->listen();
        serving = kv::TestThread([this] { server->serve(); });   // what serve() throws fails the test
    }
    void stop()
    {
        // stop() is reached from a test and again from TearDown; once the thread has been joined
        // it is no longer joinable, so the second call does nothing.
        if (!serving.joinable()) return;
        server->requestStop();
        serving.join();
    }

    void aim(TSocketConnection& connection, bool local)
    {
        if (local) {
            // A local connection goes through the Unix socket; any other uses loopback TCP on the
            // host's port.
            connection.SetSocketPath(socket.string());
        } else {
            connection.SetAddress("127.0.0.1");
            connection.SetPort(server->port());
        }
        connection.SetServerName("Test.Caller");
    }
};

Variant call(TSocketConnection& connection, std::string_view name, std::vector<Variant> args = {})
{
    // Any failure of the call raises to the caller; the stop test catches it on its own thread.
    auto object = connection.AppServer().objectAs<TDataDispatch>();
    return invokeByName(*object, name, DISPATCH_METHOD, args);
}

TEST_F(HostInProcess, IdentityComesOnlyFromTheTransport)
{
    start();
    const std::string me = os::userOf(::getuid());
    ASSERT_FALSE(me.empty());
    // The Unix socket must report the current account and be trusted; TCP must report an empty
    // identity and be untrusted.
    struct Case { const char* what; bool local; std::string identity; bool trusted; };
    for (const Case& c : std::vector<Case>{{"unix socket, the service account", true, me, true},
                                           {"tcp", false, "", false}}) {
        TSocketConnection connection;
        aim(connection, c.local);
        connection.SetConnected(true);
        // Indexes 0 to 3 must all give the same identity for a given transport.
        for (std::int32_t index = 0; index < 4; ++index)
            EXPECT_EQ(VarToStr(call(connection, "Identity", {Variant(index)})), c.identity) << c.what << " " << index;
        EXPECT_EQ(call(connection, "Trusted").toBool(), c.trusted) << c.what;
    }
}

// Stopping waits for the call in flight, which gets its whole answer, however long the answer takes
// to write (megabytes): the call counts as running until its reply is out. The socket file goes.
TEST_F(HostInProcess, StopLetsTheCallInFlightReply)
{
    struct Case { const char* what; const char* method; std::vector<Variant> args; std::string answer; };
    for (const Case& c : std::vector<Case>{{"short answer", "Wait", {Variant(600)}, "True"},
                                           {"long answer", "WaitAndSend", {Variant(300), Variant(4 << 20)},
                                            std::string(4 << 20, 'x')}}) {
        // Started anew for each case, because the previous case stopped the host.
        start();
        TSocketConnection connection;
        aim(connection, true);
        connection.SetConnected(true);
        const int before = waitsStarted().seen();
        Variant answer;
        std::string failure;
        // The call runs on its own thread because it blocks until the reply arrives, while the
        // test thread stops the host.
        std::thread caller([&] {
            try {
                answer = call(connection, c.method, c.args);
            } catch (const std::exception& e) {
                failure = e.what();
            }
        });
        // Stop only once the call is in the object: earlier, the stopping host may refuse it.
        const bool inFlight = waitsStarted().awaitMoreThan(before);
        stop();
        // Joined before any ASSERT can return, so the thread never outlives `answer` and
        // `failure`, which it writes by reference.
        caller.join();
        ASSERT_TRUE(inFlight) << c.what << ": the call never reached the object";
        EXPECT_EQ(failure, "") << c.what;
        // Compared with == so that a failure prints only the size, not four megabytes of text.
        EXPECT_TRUE(VarToStr(answer) == c.answer) << c.what << ": " << VarToStr(answer).size() << " bytes";
        EXPECT_FALSE(std::filesystem::exists(socket)) << c.what;
    }
}

// Each transport has slots of its own: a full TCP side leaves the Unix socket's free.
TEST_F(HostInProcess, ConnectionsBeyondTheLimitAreRefused)
{
    // One slot per transport: `first` fills the TCP slot and `local` fills the Unix slot.
    start(1);
    TSocketConnection first;
    aim(first, false);
    first.SetConnected(true);
    TSocketConnection local;
    aim(local, true);
    local.SetConnected(true);
    for (const bool overUnix : {false, true}) {
        TSocketConnection second;
        aim(second, overUnix);
        try {
            // Expected to raise with kTooManyConnections in its message, over TCP first, then over
            // the Unix socket.
            second.SetConnected(true);
            ADD_FAILURE() << "a second connection was served, over Unix: " << overUnix;
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find(kTooManyConnections), std::string::npos) << e.what();
        }
    }
    // After the refusals, the connections already held go on serving.
    EXPECT_EQ(call(first, "Trusted").toBool(), false);   // the first ones go on
    EXPECT_EQ(call(local, "Trusted").toBool(), true);
}

} // namespace
} // namespace kv::host::testing
