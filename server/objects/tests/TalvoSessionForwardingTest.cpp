// A descriptor of another server sends the call there with every argument: the outputs come back
// as that server set them and its error result comes back whole. A call that arrives forwarded is
// never sent on, so names that alias a server cannot make it go round.

#include "server/objects/tests/SessionTestSupport.h"

#include "server/objects/ClientDescriptor.h"

namespace kv::objects::testing {
namespace {

using SessionForwarding = SessionTest;

// Puts the installation number, as a forwarding caller must, then runs the call.
template <class Interface, class Body>
void CallWithInstallation(ObjectHandle& handle, const std::string& hlNumber, Body body)
{
    SessionTest::Call<ISessionProperties>(handle, [&](ISessionProperties& p) { p.Set_HlNumber(hlNumber); });
    SessionTest::Call<Interface>(handle, body);
}

TEST_P(SessionForwarding, OutputsComeBackAsTheOwningServerSetThem)
{
    const std::string descriptor = SignOn("SRV2", "ana");
    server("SRV2").data->sessions.back().record.DomainLong = "Dominio de pruebas";
    server("SRV2").data->sessions.back().record.DomainMaxUsers = 25;
    auto handle = Session("SRV1");
    std::int32_t id = -1, maxUsers = -1, maxCompanies = -1;
    std::string domain, longDomain;
    bool enable = false;
    Variant value;
    CallWithInstallation<ITalvoSecurity>(*handle, key_, [&](ITalvoSecurity& s) {
        s.GetDomainInformation(descriptor, id, domain, longDomain, enable, maxUsers, maxCompanies, value);
    });

    EXPECT_TRUE(value.isEmpty()) << Message(value);
    EXPECT_EQ(id, 3);
    EXPECT_EQ(domain, "DOMINIO");
    EXPECT_EQ(longDomain, "Dominio de pruebas");
    EXPECT_TRUE(enable);
    EXPECT_EQ(maxUsers, 25);
    EXPECT_EQ(maxCompanies, 0);
    EXPECT_EQ(server("SRV2").data->validations, 1);
    EXPECT_EQ(server("SRV1").data->validations, 0);
}

TEST_P(SessionForwarding, InputsReachTheOwningServer)
{
    const std::string descriptor = SignOn("SRV2", "ana");
    server("SRV2").data->companies[12] = {"ACME", "Provider=uno", "Provider=MSDataShape;uno"};
    auto handle = Session("SRV1");
    std::string plain = "x", shaped = "x";
    Variant value;
    CallWithInstallation<ITalvoSecurity>(*handle, key_, [&](ITalvoSecurity& s) {
        s.GetDbConnectionsByCompanyId(descriptor, 12, plain, shaped, value);
    });
    EXPECT_TRUE(value.isEmpty()) << Message(value);
    EXPECT_EQ(plain, "Provider=uno");
    EXPECT_EQ(shaped, "Provider=MSDataShape;uno");
}

TEST_P(SessionForwarding, TheOwningServersErrorResultComesBackWhole)
{
    const std::string descriptor = SignOn("SRV2", "ana");
    auto handle = Session("SRV1");
    std::string plain = "x", shaped = "x";
    Variant value;
    CallWithInstallation<ITalvoSecurity>(*handle, key_, [&](ITalvoSecurity& s) {
        s.GetDbConnectionsByCompanyId(descriptor, 99, plain, shaped, value);
    });
    EXPECT_EQ(Code(value), 1004);
    EXPECT_EQ(Method(value), "GetInformationForCompany");
    EXPECT_EQ(NativeMessage(value), "Empresa 99 desconocida");
    EXPECT_EQ(plain, "");   // emptied over there before the failure
    EXPECT_EQ(shaped, "");
}

// Each server refuses what is not its own with the code of a server it cannot reach.
TEST_P(SessionForwarding, AServerThatCannotTakeTheCallIsReportedByName)
{
    struct Case { const char* server; bool validForInstallation; const char* method; const char* native; };
    server("SRV1").data->servers.insert("OFFLINE");
    for (const Case& c : std::vector<Case>{
             {"OFFLINE", true, "ConnectionRemoteSession", ""},
             {"FORANEO", false, "IsValidServer", "Servidor FORANEO no es de la instalación"},
         }) {
        const std::string descriptor = MakeClientDescriptor(key_, c.server, "u", "c");
        auto handle = Session("SRV1");
        std::string user;
        Variant value;
        CallWithInstallation<ITalvoSession>(*handle, key_,
                                            [&](ITalvoSession& s) { s.GetUserName(descriptor, user, value); });
        EXPECT_EQ(Code(value), 1007) << c.server;
        EXPECT_EQ(Method(value), c.method) << c.server;
        if (c.validForInstallation)
            EXPECT_NE(Message(value).find(c.server), std::string::npos) << Message(value);
        else
            EXPECT_EQ(NativeMessage(value), c.native);
    }
}

// SRV2 is reached under a second name, which SRV2 does not own: sent on, the call would come back
// to SRV2 for ever.
TEST_P(SessionForwarding, ACallArrivingForwardedIsNeverSentOn)
{
    AddAlias("ALIAS", "SRV2");
    server("SRV1").data->servers.insert("ALIAS");
    server("SRV2").data->servers.insert("ALIAS");
    SignOn("SRV2", "ana");
    const std::string descriptor =
        MakeClientDescriptor(key_, "ALIAS", SessionRecord("ana").UserDescriptor, SessionRecord("ana").CompanyDescriptor);
    auto handle = Session("SRV1");
    std::string user;
    Variant value;
    CallWithInstallation<ITalvoSession>(*handle, key_, [&](ITalvoSession& s) { s.GetUserName(descriptor, user, value); });

    EXPECT_EQ(Code(value), 1007);
    EXPECT_EQ(Method(value), "ConnectionRemoteSession");
    EXPECT_EQ(Message(value), "No fue posible conectarse con el servidor de sesiones ALIAS.");
    EXPECT_EQ(user, "");
    EXPECT_EQ(server("SRV2").data->validations, 0);
}

KV_SESSION_TESTS(SessionForwarding);

} // namespace
} // namespace kv::objects::testing
