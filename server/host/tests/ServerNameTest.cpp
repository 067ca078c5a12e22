// A server whose name fills the whole server part of a client descriptor (20 bytes) owns the
// sessions signed on there: a real sign-on, then a later call with the descriptor it gave, is
// answered by that server and never sent away. The name may come from the daemon's ini or from the
// server objects' Services.Ini. (A longer name stops the daemon's start: DaemonTest.)

#include "server/host/tests/TwoServersSupport.h"

#include "server/objects/ClientDescriptor.h"

#include <gtest/gtest.h>

#include <signal.h>

namespace kv::host::testing {
namespace {

const std::string FullName = "SERVIDOR-CENTRAL-020";

// Only the information service runs; each test starts its own server.
class ServerName : public TwoServersTest {
protected:
    ServerName() { startSrv1AndSrv2_ = false; }

    // Starts the server in `folder`, signs the general administrator on there and asks for the
    // user's name with the descriptor it gave, through another connection.
    void SignOnThenCall(const std::string& folder, const std::string& hostName, const std::string& objectsName)
    {
        ASSERT_EQ(FullName.size(), objects::ServerPartWidth);
        auto daemon = StartAnotherServer(folder, hostName, objectsName);
        ASSERT_GT(daemon->port(), 0) << daemon->errors();
        {
            Variant value;
            const std::string descriptor = Client(folder)->Login("admin", Enciphered("r"), "CAJA-9", value);
            EXPECT_EQ(ResultText(value), "");
            EXPECT_EQ(objects::SplitClientDescriptor(descriptor).server, FullName);

            EXPECT_EQ(Client(folder)->UserName(descriptor, value), "admin");
            EXPECT_EQ(ResultText(value), "") << "the later call was not answered here";
        }
        daemon->signal(SIGTERM);
        EXPECT_EQ(daemon->waitExit(), 0) << daemon->errors();
    }
};

TEST_P(ServerName, ANameOfTwentyBytesInTheDaemonsIniOwnsItsSessions)
{
    SignOnThenCall("HOST20", FullName, "");
}

TEST_P(ServerName, ANameOfTwentyBytesInServicesIniOwnsItsSessions)
{
    SignOnThenCall("OBJECTS20", "SRV3", FullName);
}

// One installation on SQLite is enough: the backends are the dictionary's tests' concern.
INSTANTIATE_TEST_SUITE_P(Sqlite, ServerName, ::testing::Values(DatabaseType::SQLITE),
                         [](const ::testing::TestParamInfo<DatabaseType>&) { return std::string("Sqlite"); });

} // namespace
} // namespace kv::host::testing
