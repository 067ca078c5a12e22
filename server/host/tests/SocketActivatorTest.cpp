// The way to another server's session object over sockets, against the listening host in this
// process serving a session-like test class: outputs of every kind come back into the caller's
// variables, a failure there is raised here with its message, a call past the time-out or on a
// dead connection raises, and a server that cannot be reached never falls back to this one.

#include "server/host/SocketActivator.h"

#include "runtime/com/ComClassRegistry.h"
#include "runtime/com/DispatchTable.h"
#include "runtime/complus/ComPlusErrors.h"
#include "runtime/complus/ComPlusHost.h"
#include "runtime/core/testing/TestThread.h"
#include "server/host/PeerKey.h"
#include "server/host/VostrelHost.h"
#include "server/host/tests/HostTestSupport.h"
#include "server/objects/ITalvoSession.h"

#include <gtest/gtest.h>

#include <thread>

namespace kv::host::testing {
namespace {

using namespace objects;
namespace ds = dispid_ITalvoSession;
namespace dy = dispid_ITalvoSecurity;

// The class id that SetUp both writes as a registration and passes to the host as its only allowed
// class, so a "Test.Session" created through the activator comes out as a SessionLike in this
// process.
const Guid kSessionClass = Guid::parse("{7D0C3A10-5E21-4B7A-9C44-2B5F0E6A1C03}");

// Answers a few of the session object's dispatch ids with outputs that tell what it received.
class SessionLike : public ServerObject, public DispatchObject {
protected:
    // Each entry pairs a dispatch id with a name, an argument count and a handler. Handlers write
    // outputs at fixed argument positions, built from their inputs, so a test can read back which
    // method ran and what each argument carried. The function-local static builds the table on its
    // first use.
    const DispatchTable& dispatchTable() const noexcept override
    {
        using Args = const DispatchArgs&;
        static const DispatchTableOf<SessionLike> table =
            DispatchTableOf<SessionLike>("Test.Session")
                .method(ds::GetUserName, "GetUserName", 3,
                        [](SessionLike&, Args a) {
                            const ObjectContext* c = ObjectContext::Current();
                            // Appends the original caller identity of the current object context,
                            // which handleOn sets to DOM\luis: the answer "D1 para DOM\luis" shows
                            // that the identity crossed the socket with the call.
                            a.setOut(1, Variant(a.get<std::string>(0) + " para " + c->CallerIdentity(OriginalCaller)));
                            // Overwrites the caller's "antes" with an empty variant, so the test
                            // sees that an empty output comes back too.
                            a.setOut(2, Variant());
                            return Variant();
                        })
                .method(ds::GetCompanyNameByCompanyID, "GetCompanyNameByCompanyID", 4,
                        [](SessionLike&, Args a) {
                            // Company id 12 comes back as "empresa 12", and output 3 carries a
                            // string that the caller reads through VarToStr.
                            a.setOut(2, Variant("empresa " + std::to_string(a.get<std::int32_t>(1))));
                            a.setOut(3, Variant("resultado de error"));
                            return Variant();
                        })
                .method(ds::GetTerminalName, "GetTerminalName", 3,
                        [](SessionLike&, Args a) {
                            a.setOut(1, Variant("terminal de " + a.get<std::string>(0)));
                            return Variant();
                        })
                .method(ds::GetCompanyOLAPServer, "GetCompanyOLAPServer", 3,
                        [](SessionLike&, Args a) {
                            a.setOut(1, Variant("servidor OLAP de " + a.get<std::string>(0)));
                            return Variant();
                        })
                .method(ds::GetCompanyOLAPDatabase, "GetCompanyOLAPDatabase", 3,
                        [](SessionLike&, Args a) {
                            a.setOut(1, Variant("base OLAP de " + a.get<std::string>(0)));
                            return Variant();
                        })
                .method(ds::GetLCNServerInformation, "GetLCNServerInformation", 7,
                        [](SessionLike&, Args a) {
                            a.setOut(3, Variant("componente " + a.get<std::string>(1)));
                            a.setOut(4, Variant("tipo " + a.get<std::string>(2)));
                            // Outputs 3, 4 and 5 echo inputs 1, 2 and 0 in a different order, so
                            // any two swapped arguments show up in the strings that come back.
                            a.setOut(5, Variant("sesión " + a.get<std::string>(0)));
                            return Variant();
                        })
                .method(ds::LogOut, "LogOut", 2,
                        [](SessionLike&, Args) -> Variant { throw Exception("Fallo en el otro servidor"); })
                .method(ds::GetSystemVersion, "GetSystemVersion", 3,
                        [](SessionLike&, Args) {
                            // Sleeps for 1500 ms, longer than both durations that activator()
                            // passes in PeerLinkOptions (1000 ms and 500 ms), so a call to it
                            // outlasts the time-out.
                            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
                            return Variant();
                        })
                .method(dy::GetDomainInformation, "GetDomainInformation", 8, [](SessionLike&, Args a) {
                    // The test passes id 1 and expects 42, and passes enabled true and expects
                    // false, since output 4 negates input 4: in/out arguments carry their input
                    // there and their output back.
                    a.setOut(1, Variant(std::int32_t(41) + a.get<std::int32_t>(1)));
                    a.setOut(2, Variant("DOM"));
                    a.setOut(3, Variant("Dominio " + a.get<std::string>(0)));
                    a.setOut(4, Variant(!a.get<bool>(4)));
                    a.setOut(5, Variant(std::int32_t(10)));
                    a.setOut(6, Variant(std::int32_t(3)));
                    return Variant();
                });
        // Any dispatch id not listed here has no entry in the table.
        return table;
    }
};

// A 32-byte key with every byte set to `fill`. The server holds the key filled with 7, so an
// activator built with 8 presents another key and is refused.
std::shared_ptr<const PeerKey> activatorKey(std::uint8_t fill)
{
    return std::make_shared<PeerKey>(std::vector<std::uint8_t>(32, fill));
}

class SocketActivatorTest : public ::testing::Test {
protected:
    kv::testing::TempFolder root;
    std::unique_ptr<VostrelHost> server;
    std::thread serving;

    void SetUp() override
    {
        ::setenv("KOVEX_ROOT", root.path().c_str(), 1);
        ComClass registration{kSessionClass, "Test.Session", "Test.Session", std::nullopt, "Neutral", true, {}};
        ComClassRegistry::writeRegistration(registration, "/opt/test.so");
        HostSettings settings;
        // Port 0 here: the tests never use a fixed number and read the listening port with
        // server->port() after listen().
        settings.port = 0;
        auto host = std::make_shared<ComPlusHost>("SRV2");
        // Registered under both the ProgID and the class id's string, so creating by either name
        // yields a SessionLike.
        host->registerClass("Test.Session", [] { return std::make_unique<SessionLike>(); });
        host->registerClass(kSessionClass.toString(), [] { return std::make_unique<SessionLike>(); });
        server = std::make_unique<VostrelHost>(settings, host, std::unordered_set<Guid>{kSessionClass}, activatorKey(7));
        // listen() runs before the serving thread starts, so port() is already set when a test
        // builds its activator.
        server->listen();
        serving = kv::TestThread([this] { server->serve(); });   // what serve() throws fails the test
    }
    void TearDown() override
    {
        stop();
        ::unsetenv("KOVEX_ROOT");
    }
    void stop()
    {
        // A test may call stop() itself, and TearDown calls it again; the joinable check turns
        // that second call into a no-op.
        if (!serving.joinable()) return;
        server->requestStop();
        serving.join();
    }

    SocketActivator activator(std::shared_ptr<const PeerKey> key = activatorKey(7))
    {
        // SRV2 is the listening host in this process. APAGADO is an address that the tests expect
        // to be unreachable.
        std::map<std::string, PeerAddress> peers{{"SRV2", {"127.0.0.1", server->port()}},
                                                 {"APAGADO", {"127.0.0.1", 1}}};
        // "SRV1" is the activator's own server name; the host it dials was made as "SRV2".
        return SocketActivator(std::move(key), "SRV1", peers, PeerLinkOptions{1000ms, 500ms, kDefaultMaxBlockSize});
    }

    // A handle made while serving a call of DOM\luis, as a session object makes it.
    std::unique_ptr<ObjectHandle> handleOn(SocketActivator& ways, std::string_view server)
    {
        // This local context hides the member thread of the same name. It becomes current only for
        // the scope, so createHandle sees DOM\luis as the original caller.
        ObjectContext serving;
        CallerInfo caller;
        caller.identities[OriginalCaller] = "DOM\\luis";
        serving.SetCaller(caller);
        ObjectContext::Scope scope(serving);
        return ways.createHandle(server, "Test.Session");
    }
};

TEST_F(SocketActivatorTest, OutputsComeBackIntoTheCallersVariables)
{
    SocketActivator ways = activator();
    // The lower-case "srv2" still finds the "SRV2" peer entry.
    auto handle = handleOn(ways, "srv2");
    handle->call([](ServerObject& object) {
        auto& session = dynamic_cast<ITalvoSession&>(object);
        std::string name = "antes";
        Variant value = Variant("antes");
        session.GetUserName("D1", name, value);
        EXPECT_EQ(name, "D1 para DOM\\luis");
        EXPECT_TRUE(value.isEmpty());

        std::string company;
        session.GetCompanyNameByCompanyID("D1", 12, company, value);
        EXPECT_EQ(company, "empresa 12");
        EXPECT_EQ(VarToStr(value), "resultado de error");

        std::int32_t id = 1;
        std::string domain, longDomain;
        bool enabled = true;
        std::int32_t users = 0, companies = 0;
        dynamic_cast<ITalvoSecurity&>(object).GetDomainInformation("D1", id, domain, longDomain, enabled, users,
                                                                    companies, value);
        EXPECT_EQ(id, 42);
        EXPECT_EQ(domain, "DOM");
        EXPECT_EQ(longDomain, "Dominio D1");
        EXPECT_FALSE(enabled);
        EXPECT_EQ(users, 10);
        EXPECT_EQ(companies, 3);
    });
}

// Each method reaches its own dispatch id there, with its arguments in their places: the other
// server's answers tell which method ran and what each argument carried.
TEST_F(SocketActivatorTest, EachMethodReachesItsOwnIdWithItsArgumentsInPlace)
{
    SocketActivator ways = activator();
    auto handle = handleOn(ways, "SRV2");
    handle->call([](ServerObject& object) {
        auto& session = dynamic_cast<ITalvoSession&>(object);
        Variant value;
        std::string terminal, olapServer, olapDatabase, dll, progId, classGuid;
        session.GetTerminalName("D1", terminal, value);
        session.GetCompanyOLAPServer("D2", olapServer, value);
        session.GetCompanyOLAPDatabase("D3", olapDatabase, value);
        session.GetLCNServerInformation("D4", "PEDIDOS", "K", dll, progId, classGuid, value);
        EXPECT_EQ(terminal, "terminal de D1");
        EXPECT_EQ(olapServer, "servidor OLAP de D2");
        EXPECT_EQ(olapDatabase, "base OLAP de D3");
        EXPECT_EQ(dll, "componente PEDIDOS");
        EXPECT_EQ(progId, "tipo K");
        EXPECT_EQ(classGuid, "sesión D4");
    });
}

TEST_F(SocketActivatorTest, FailuresThereAreRaisedHere)
{
    SocketActivator ways = activator();
    auto handle = handleOn(ways, "SRV2");
    Variant value;
    try {
        handle->call([&](ServerObject& object) { dynamic_cast<ITalvoSession&>(object).LogOut("D1", value); });
        // Reached only when the remote throw did not come back as an exception here.
        ADD_FAILURE() << "the remote failure was not raised";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("Fallo en el otro servidor"), std::string::npos) << e.what();
    }
    // The connection is still good after a failure of the object.
    std::string name;
    // The same handle answers normally after the remote failure.
    handle->call([&](ServerObject& object) { dynamic_cast<ITalvoSession&>(object).GetUserName("D2", name, value); });
    EXPECT_EQ(name, "D2 para DOM\\luis");
}

TEST_F(SocketActivatorTest, ACallPastTheTimeOutOrOnADeadConnectionRaises)
{
    SocketActivator ways = activator();
    auto slow = handleOn(ways, "SRV2");
    std::string version;
    Variant value;
    auto getVersion = [&](ServerObject& o) { dynamic_cast<ITalvoSession&>(o).GetSystemVersion("1", version, value); };
    auto getName = [&](ServerObject& o) { dynamic_cast<ITalvoSession&>(o).GetUserName("D1", version, value); };
    // The 1500 ms sleep outlasts the time-out, so this call raises. The next call on the same
    // handle raises even though GetUserName answers at once.
    EXPECT_ANY_THROW(slow->call(getVersion));
    EXPECT_ANY_THROW(slow->call(getName)) << "a connection that timed out is not used again";

    // A new handle from the same activator works, so only the timed-out handle is spoiled.
    // Stopping the server then makes that good handle's next call raise.
    auto handle = handleOn(ways, "SRV2");
    handle->call(getName);
    stop();
    EXPECT_ANY_THROW(handle->call(getName));
}

TEST_F(SocketActivatorTest, AServerThatCannotBeReachedIsNeverThisOne)
{
    SocketActivator ways = activator();
    // Empty and blank names, an unreachable peer and a wrong key all raise ERemoteActivationError
    // instead of reaching a server.
    EXPECT_THROW(handleOn(ways, ""), ERemoteActivationError);
    EXPECT_THROW(handleOn(ways, "  "), ERemoteActivationError);
    EXPECT_THROW(handleOn(ways, "apagado"), ERemoteActivationError);
    SocketActivator wrongKey = activator(activatorKey(8));
    EXPECT_THROW(handleOn(wrongKey, "SRV2"), ERemoteActivationError);
}

// The daemon that answers (SRV2 here) must be the server asked for, or a server [Peers] lists at the
// address dialed (another name of the same daemon); a name leading to another server's daemon, or
// to this server's own, reaches nothing.
TEST_F(SocketActivatorTest, OnlyTheServerAskedForIsReached)
{
    const PeerAddress srv2{"127.0.0.1", server->port()};
    // `reached` is whether asking `asked` from `thisServer` with these peers must succeed.
    struct Case { const char* thisServer; std::map<std::string, PeerAddress> peers; const char* asked; bool reached; };
    // Case one: SRV2-IP and SRV2 share the answering daemon's address. Case two: SRV3 points at
    // the daemon answering as SRV2, which is not listed there. Case three: SRV2 is listed
    // elsewhere. Case four: a server asking for its own name.
    for (const Case& c : std::vector<Case>{{"SRV1", {{"SRV2-IP", srv2}, {"SRV2", srv2}}, "srv2-ip", true},
                                           {"SRV1", {{"SRV3", srv2}}, "SRV3", false},
                                           {"SRV1", {{"SRV3", srv2}, {"SRV2", {"127.0.0.1", 1}}}, "SRV3", false},
                                           {"SRV2", {{"SRV2", srv2}}, "SRV2", false}}) {
        SocketActivator ways(activatorKey(7), c.thisServer, c.peers, PeerLinkOptions{1000ms, 500ms, kDefaultMaxBlockSize});
        const std::string what = std::string(c.thisServer) + " asking " + c.asked;
        if (c.reached) EXPECT_NO_THROW(handleOn(ways, c.asked)) << what;
        else EXPECT_THROW(handleOn(ways, c.asked), ERemoteActivationError) << what;
    }
}

TEST_F(SocketActivatorTest, ANameLeadsToItsPeerEntryElseToItselfAtPort211)
{
    SocketActivator ways = activator();
    struct Case { const char* name; PeerAddress address; };
    // " Srv2 " matches after trimming and case-folding. An unlisted name or a bare IP address
    // becomes its own host at port 211.
    for (const Case& c : std::vector<Case>{{"srv2", {"127.0.0.1", server->port()}},
                                           {" Srv2 ", {"127.0.0.1", server->port()}},
                                           {"SRV3", {"SRV3", 211}},
                                           {"10.1.2.3", {"10.1.2.3", 211}}})
        EXPECT_EQ(ways.addressOf(c.name), c.address) << c.name;
}

} // namespace
} // namespace kv::host::testing
