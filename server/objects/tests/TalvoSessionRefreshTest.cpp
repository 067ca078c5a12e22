// Reloading dictionary parts: here, then on the installation's other servers that run the server
// objects, one after the other. Only a trusted caller may ask for it.

#include "server/objects/tests/SessionTestSupport.h"

#include "server/objects/ClientDescriptor.h"

namespace kv::objects::testing {
namespace {

using SessionRefresh = SessionTest;

Variant Refresh(ObjectHandle& handle, reInformation type, const std::string& descriptor,
                const CallerInfo& caller = SessionTest::LocalProgram())
{
    Variant value;
    SessionTest::Call<ITalvoSecurity>(
        handle, [&](ITalvoSecurity& s) { s.RefreshInformation(type, descriptor, value); }, caller);
    return value;
}

using Refreshes = std::vector<std::string>;

// SRV2 is walked (by its address); OFFLINE and BROKEN answer nowhere and are skipped; DBONLY runs
// no server objects; SRV1-B is this server under another name.
TEST_P(SessionRefresh, EveryKindButTheSessionsOnesReloadsEveryServerOnce)
{
    const std::string descriptor = SignOn("SRV1", "ana");
    auto handle = Session("SRV1");
    const Variant value = Refresh(*handle, reAll, descriptor);

    EXPECT_TRUE(value.isEmpty()) << NativeMessage(value);
    EXPECT_EQ(server("SRV1").data->refreshes, Refreshes{"0/"});
    EXPECT_EQ(server("SRV2").data->refreshes, Refreshes{"0/"});
    EXPECT_TRUE(server("SRV1").data->assignRoles.empty());
    const std::string log = LogText();
    EXPECT_NE(log.find("TTalvoSession.RefreshInformation, RefreshType: 0"), std::string::npos);
    EXPECT_NE(log.find("No es este server!!"), std::string::npos);   // SRV2: the session is not its own
}

TEST_P(SessionRefresh, RolesReloadThisInstallationHereAndGiveTheCallerItsRolesAgain)
{
    const std::string descriptor = SignOn("SRV1", "ana");
    auto handle = Session("SRV1");
    const Variant value = Refresh(*handle, reRoles, descriptor);

    EXPECT_TRUE(value.isEmpty()) << NativeMessage(value);
    EXPECT_EQ(server("SRV1").data->refreshes, Refreshes{"2/" + key_});
    EXPECT_EQ(server("SRV1").data->assignRoles, std::vector<std::int32_t>{7});
    EXPECT_TRUE(server("SRV2").data->refreshes.empty());
}

TEST_P(SessionRefresh, AnotherServersDescriptorOnlyReloadsHere)
{
    const std::string descriptor = SignOn("SRV2", "ana");
    auto handle = Session("SRV1");
    const Variant value = Refresh(*handle, reCompanies, descriptor);

    EXPECT_TRUE(value.isEmpty()) << NativeMessage(value);
    EXPECT_EQ(server("SRV1").data->refreshes, Refreshes{"3/"});
    EXPECT_TRUE(server("SRV2").data->refreshes.empty());
    EXPECT_EQ(server("SRV2").data->validations, 0);
}

TEST_P(SessionRefresh, AServerThatFailsTheReloadFailsTheCall)
{
    AddServer("BROKEN").data->refreshFailure = "recarga fallida en BROKEN";
    const std::string descriptor = SignOn("SRV1", "ana");
    auto handle = Session("SRV1");
    const Variant value = Refresh(*handle, reAll, descriptor);

    EXPECT_NE(Code(value), 0);
    EXPECT_EQ(NativeMessage(value), "recarga fallida en BROKEN");
    EXPECT_EQ(server("SRV2").data->refreshes, Refreshes{"0/"});   // reached before it
    EXPECT_NE(LogText().find("TTalvoSession.RefreshInformation - Error: "), std::string::npos);
}

// Refused before anything is read or reloaded; the audit line names the caller.
TEST_P(SessionRefresh, OnlyATrustedCallerMayReload)
{
    const std::string descriptor = SignOn("SRV1", "ana");
    struct Case { std::string identity; const char* named; };
    for (const Case& c : std::vector<Case>{{"DOMINIO\\intruso", "DOMINIO\\intruso"}, {"", "(sin identidad)"}}) {
        auto handle = Session("SRV1");
        Call<ISessionProperties>(*handle, [&](ISessionProperties& p) { p.Set_HlNumber(key_); });
        const Variant value = Refresh(*handle, reAll, descriptor, Untrusted(c.identity));
        EXPECT_EQ(Code(value), 1418);
        EXPECT_EQ(Method(value), "RefreshInformation");
        EXPECT_EQ(Message(value), "La sesión no tiene permiso para esta operación.");
        EXPECT_NE(LogText().find(c.named), std::string::npos) << c.named;

        Variant simple;
        Call<ISessionProperties>(*handle, [&](ISessionProperties& p) { p.Set_HlNumber(key_); });
        Call<ITalvoSecurity>(
            *handle, [&](ITalvoSecurity& s) { s.RefreshInformationSimple(reUsers, simple); }, Untrusted(c.identity));
        EXPECT_EQ(Code(simple), 1418);
        EXPECT_EQ(Method(simple), "RefreshInformationSimple");
    }
    EXPECT_TRUE(server("SRV1").data->refreshes.empty());
    EXPECT_TRUE(server("SRV2").data->refreshes.empty());
    EXPECT_EQ(server("SRV1").data->validations, 0);
}

// The simple reload covers every installation of this server only, and a failure there does not
// end the activation.
TEST_P(SessionRefresh, TheSimpleReloadIsThisServersOnly)
{
    auto handle = Session("SRV1");
    Variant value;
    Call<ITalvoSecurity>(*handle, [&](ITalvoSecurity& s) { s.RefreshInformationSimple(reUsers, value); });
    EXPECT_TRUE(value.isEmpty());
    EXPECT_EQ(server("SRV1").data->refreshes, Refreshes{"1/"});
    EXPECT_TRUE(server("SRV2").data->refreshes.empty());

    server("SRV1").data->refreshFailure = "sin diccionario";
    Call<ITalvoSecurity>(*handle, [&](ITalvoSecurity& s) { s.RefreshInformationSimple(reUsers, value); });
    EXPECT_EQ(NativeMessage(value), "sin diccionario");
    EXPECT_TRUE(handle->isActive());
}

KV_SESSION_TESTS(SessionRefresh);

} // namespace
} // namespace kv::objects::testing
