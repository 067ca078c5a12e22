/*
 * Runs the session record against a block server that serves the fake session class over a Unix
 * socket or over TCP, as the test parameter picks. SetUp registers the session class, starts the
 * server with a factory that hands out fake objects, and writes the matching [SessionServer]
 * settings, so a record built without a source reaches the server through them. The tests check
 * that fields and an error VResult cross intact and that one call leaves no connection or object
 * behind.
 */
#include "platform/session/TManagerSession.h"

#include "platform/result/PlatformExceptions.h"
#include "platform/session/tests/FakeSessionObject.h"
#include "platform/session/tests/SessionTestSupport.h"
#include "platform/socket/tests/BlockServer.h"
#include "runtime/com/ComClassRegistry.h"
#include "runtime/ini/IniFile.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

using namespace kv::testing;

// The record reaches the session server's session object over the socket protocol, at the place
// Services.Ini [SessionServer] names: a Unix socket, or an address and a port.
class SessionServerSocket : public ::testing::TestWithParam<bool> {
protected:
    // Declared before socketPath, which is built from its folder, and before SetUp writes into its
    // common folder.
    ThrowAwayRoot root;
    FakeSessionClass sessions;
    std::string socketPath = (root.root.path() / "vostreld.sock").string();
    std::unique_ptr<BlockServer> server;

    void SetUp() override
    {
        // Registers the session class id under this test's throw-away root, so no other test sees
        // it.
        ComClassRegistry::writeRegistration(
            ComClass{SessionClassId, "Vostrel.TalvoSession", "TalvoSession Object", std::nullopt, "Neutral", true, {}},
            "/opt/test.so");
        const bool unixSocket = GetParam();
        // Only the Unix case gives the server a path; with an empty path the server is reached by
        // the port written below.
        server = std::make_unique<BlockServer>(unixSocket ? socketPath : std::string(), BlockServer::Script{},
                                               [this](const Guid& clsid) -> std::shared_ptr<IDispatchObj> {
                                                   // Any other class id gets no object.
                                                   return clsid == SessionClassId ? sessions.create() : nullptr;
                                               });
        IniFile ini(root.common() / "Services.Ini");
        if (unixSocket) {
            ini.writeString("SessionServer", "UnixSocket", socketPath);
        } else {
            ini.writeString("SessionServer", "Address", "127.0.0.1");
            ini.writeString("SessionServer", "Port", std::to_string(server->port()));
        }
    }
};

// The descriptor goes out, the fields come back, and the connection is closed after the call.
TEST_P(SessionServerSocket, TheFieldsArriveOverTheSocket)
{
    TManagerSession record;
    std::string text;
    Variant vresult;
    record.GetConnectionString(plainDescriptor('u'), true, vresult, text);

    EXPECT_EQ(text, sessions.answer.StrConnectionShape);
    EXPECT_EQ(record.HlNumber, sessions.answer.HlNumber);
    EXPECT_EQ(record.CompanyName, sessions.answer.CompanyName);
    EXPECT_EQ(record.CDTalvo, sessions.answer.CDTalvo);
    EXPECT_EQ(record.CompanyId, sessions.answer.CompanyId);
    EXPECT_EQ(record.IsDomainAdmin, sessions.answer.IsDomainAdmin);
    EXPECT_EQ(record.DomainId, sessions.answer.DomainId);
    EXPECT_EQ(record.CountryCode, sessions.answer.CountryCode);
    // The single connection must have ended before the call record and the live count are read.
    ASSERT_TRUE(server->waitConnectionsEnded(1));
    ASSERT_EQ(sessions.calls().size(), 1u);
    EXPECT_EQ(sessions.calls()[0].descriptor, plainDescriptor('u'));
    EXPECT_EQ(sessions.calls()[0].argumentCount, 19u);
    EXPECT_EQ(sessions.alive(), 0);
}

// An error result travels back whole and is raised as EInfoVResult.
TEST_P(SessionServerSocket, AnErrorResultArrivesWhole)
{
    sessions.answer.Value = vresultOf(16, "La sesión no existe");
    TManagerSession record;
    try {
        record.Resolve(plainDescriptor('u'));
        ADD_FAILURE() << "nothing raised";
    } catch (const EInfoVResult& e) {
        EXPECT_EQ(e.Message(), "La sesión no existe");
        EXPECT_EQ(e.VResult(), sessions.answer.Value);
    }
}

// Each parameterised test runs twice, named UnixSocket and Tcp.
INSTANTIATE_TEST_SUITE_P(Media, SessionServerSocket, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "UnixSocket" : "Tcp"; });

// With nothing listening where the settings point, the record stays empty and raises nothing.
TEST(SessionServerUnreachable, TheConnectionStringIsEmpty)
{
    ThrowAwayRoot root;
    // Nothing listens at nadie.sock, so the connection attempt fails.
    IniFile(root.common() / "Services.Ini")
        .writeString("SessionServer", "UnixSocket", (root.root.path() / "nadie.sock").string());
    TManagerSession record;
    std::string text = "previo";
    Variant vresult;
    // The failure is swallowed and the text preset to "previo" is cleared.
    EXPECT_NO_THROW(record.GetConnectionString(plainDescriptor('u'), false, vresult, text));
    EXPECT_EQ(text, "");
}

} // namespace
} // namespace kv
