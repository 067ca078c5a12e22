// Two daemons of one installation: a session signed on at SRV2 is answered there when its calls
// reach SRV1, failures there come back as SRV2 made them, a forwarded call is never sent on
// again, and a refresh asked of SRV1 reloads SRV2 too. Every call is a real one over SRV1's
// Unix socket, made by this test's account (the daemons' own, so trusted).

#include "server/host/tests/TwoServersSupport.h"

#include "server/objects/ClientDescriptor.h"
#include "server/objects/Vostrel_TLB.h"

#include <gtest/gtest.h>

namespace kv::host::testing {
namespace {

using TwoDaemons = TwoServersTest;

// How often a session method started, in a server's log text.
int Entries(const std::string& log, const std::string& method)
{
    int count = 0;
    const std::string line = "| INICIO | TTalvoSession." + method;
    for (auto at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++count;
    return count;
}

// The general administrator of the installation may run process 1000 (option "Ventas") and not
// 2000 ("Compras"); a program is answered only once it registered.
TEST_P(TwoDaemons, ASessionOfSrv2IsAnsweredThereThroughSrv1)
{
    const std::string admin = SignOnAdmin("SRV2", "CAJA-2");
    auto srv1 = Client("SRV1");
    Variant value;
    EXPECT_EQ(srv1->UserName(admin, value), "admin");
    EXPECT_EQ(ResultText(value), "");

    EXPECT_FALSE(srv1->CanI(admin, 1000, value)) << "not registered yet";
    for (const std::int32_t process : {1000, 2000}) {
        srv1->RegisterApp(admin, process, value);
        EXPECT_EQ(ResultText(value), "") << process;
    }
    EXPECT_TRUE(srv1->CanI(admin, 1000, value));
    EXPECT_FALSE(srv1->CanI(admin, 2000, value));
    EXPECT_EQ(ResultText(value), "");

    // Every output of a wide call comes back, the permission array filled in.
    SafeArray cells(VT_VARIANT, {{0, 1}, {0, 1}});
    for (std::int32_t column : {0, 1}) {
        cells.put({0, column}, Variant(column == 0 ? 1000 : 2000));
        cells.put({1, column}, Variant(false));
    }
    Variant permissions(std::move(cells));
    std::vector<Variant> outs{Variant(std::string()), Variant(std::string()), Variant(std::string()),
                              Variant(std::string()), Variant(false),         Variant(std::string()),
                              Variant(std::string()), Variant(0),             Variant(0),
                              Variant(),              Variant(0),             Variant(0),
                              Variant(0),             Variant(false),         Variant(false),
                              Variant(0),             Variant(std::string())};
    std::vector<Variant> args{Variant(admin)};
    for (std::size_t i = 0; i < outs.size(); ++i) args.push_back(Variant::reference(i == 9 ? permissions : outs[i]));
    args.push_back(Variant::reference(value));
    srv1->Call("GetAccessInformation", args);
    EXPECT_EQ(ResultText(value), "");
    EXPECT_EQ(VarToStr(outs[0]), key_);
    EXPECT_EQ(VarToStr(outs[1]), "admin");
    EXPECT_EQ(VarToStr(outs[3]), "CAJA-2");
    EXPECT_EQ(outs[8].toInt32(), 3) << "the user's id";
    EXPECT_TRUE(permissions.array().get({1, 0}).toBool());
    EXPECT_FALSE(permissions.array().get({1, 1}).toBool());
}

// A failure at SRV2 reaches the caller of SRV1 with SRV2's error result whole: the same code,
// method and texts as SRV2 answers its own callers. The forwarded call carries its arguments, not
// the installation number the caller put on SRV1's object, so SRV2's answer to match is the one it
// gives a caller that put none.
TEST_P(TwoDaemons, AFailureAtSrv2ComesBackAsSrv2MadeIt)
{
    const std::string admin = SignOnAdmin("SRV2", "CAJA-2");
    const objects::DescriptorParts parts = objects::SplitClientDescriptor(admin);
    const std::string unknown = objects::MakeClientDescriptor(
        key_, "SRV2", objects::DescriptorPart("sesion-que-no-existe", objects::SessionPartWidth), parts.companyDescriptor);

    Variant direct, forwarded;
    EXPECT_EQ(ClientOfNoInstallation("SRV2")->UserName(unknown, direct), "sin llamar");
    EXPECT_EQ(Client("SRV1")->UserName(unknown, forwarded), "sin llamar");
    const auto failure = dictionary::testing::Failure(forwarded);
    ASSERT_TRUE(failure) << "no error result";
    EXPECT_EQ(failure->Method, "ValidateClientDescriptor");
    EXPECT_EQ(failure->NativeMessage, "Session no registrada en el sistema");
    EXPECT_EQ(ResultText(forwarded), ResultText(direct));
}

// SRV1-B is another name of SRV1 that SRV1's [Peers] leads back to SRV1's own daemon: SRV1 never
// takes its own hello, so the call ends in 1007 at SRV1 instead of going round. SRV2-IP is another
// name of SRV2 at SRV2's address: the call reaches SRV2 forwarded, names a server other than the
// one it reached, and ends in 1007 there instead of being sent on. A name that is no server of the
// installation never leaves SRV1.
TEST_P(TwoDaemons, AForwardedCallNamingYetAnotherServerEndsIn1007)
{
    const std::string admin = SignOnAdmin("SRV2", "CAJA-2");
    const objects::DescriptorParts parts = objects::SplitClientDescriptor(admin);
    auto srv1 = Client("SRV1");

    Variant value;
    int before = Entries(ServerLog("SRV1"), "GetUserName");
    int beforeAtSrv2 = Entries(ServerLog("SRV2"), "GetUserName");
    srv1->UserName(admin, value);
    const int oneHop = Entries(ServerLog("SRV1"), "GetUserName") - before;
    const int oneHopAtSrv2 = Entries(ServerLog("SRV2"), "GetUserName") - beforeAtSrv2;
    ASSERT_GT(oneHop, 0) << ServerLog("SRV1");
    ASSERT_GT(oneHopAtSrv2, 0) << ServerLog("SRV2");

    struct Case { const char* server; const char* method; int hopsAtSrv1; int hopsAtSrv2; };
    for (const Case& c : std::vector<Case>{{"SRV1-B", "ConnectionRemoteSession", 1, 0},
                                           {"SRV2-IP", "ConnectionRemoteSession", 1, 1},
                                           {"FORANEO", "IsValidServer", 1, 0}}) {
        const std::string descriptor =
            objects::MakeClientDescriptor(key_, c.server, parts.userDescriptor, parts.companyDescriptor);
        before = Entries(ServerLog("SRV1"), "GetUserName");
        beforeAtSrv2 = Entries(ServerLog("SRV2"), "GetUserName");
        EXPECT_EQ(srv1->UserName(descriptor, value), "sin llamar") << c.server;
        const auto failure = dictionary::testing::Failure(value);
        ASSERT_TRUE(failure) << c.server;
        EXPECT_EQ(failure->ErrorCode, 1007) << c.server;
        EXPECT_EQ(failure->Method, c.method) << c.server;
        EXPECT_EQ(Entries(ServerLog("SRV1"), "GetUserName") - before, c.hopsAtSrv1 * oneHop) << c.server;
        EXPECT_EQ(Entries(ServerLog("SRV2"), "GetUserName") - beforeAtSrv2, c.hopsAtSrv2 * oneHopAtSrv2) << c.server;
    }
    // Both daemons still serve.
    EXPECT_EQ(srv1->UserName(admin, value), "admin");
}

// SRV2 keeps the installation's update sources as it loaded them; a refresh asked of SRV1 for one
// of SRV1's sessions walks to SRV2 (by its address, SRV2-IP), which reloads them.
TEST_P(TwoDaemons, ARefreshAskedOfSrv1ReloadsSrv2)
{
    const std::string admin = SignOnAdmin("SRV1", "CAJA-1");
    auto srv2 = Client("SRV2");
    Variant value;
    EXPECT_EQ(srv2->UpdateSourceAddresses(value), "http://actualizaciones,");
    Database().Execute("UPDATE FuenteActualizacion SET DireccionActualizacion = 'http://nuevas'");
    EXPECT_EQ(srv2->UpdateSourceAddresses(value), "http://actualizaciones,") << "SRV2 answers from what it loaded";

    Client("SRV1")->Call("RefreshInformation",
                         {Variant(std::int32_t(objects::reAll)), Variant(admin), Variant::reference(value)});
    EXPECT_EQ(ResultText(value), "");
    EXPECT_EQ(srv2->UpdateSourceAddresses(value), "http://nuevas,");
    EXPECT_EQ(ResultText(value), "");
    // SRV2 was asked for SRV1's session, so it reloaded only its own data and sent nothing on.
    EXPECT_EQ(Entries(ServerLog("SRV2"), "RefreshInformation"), 1) << ServerLog("SRV2");
    EXPECT_NE(ServerLog("SRV2").find("No es este server!!"), std::string::npos);
}

// One installation on SQLite is enough: the backends are the dictionary's tests' concern.
INSTANTIATE_TEST_SUITE_P(Sqlite, TwoDaemons, ::testing::Values(DatabaseType::SQLITE),
                         [](const ::testing::TestParamInfo<DatabaseType>&) { return std::string("Sqlite"); });

} // namespace
} // namespace kv::host::testing
