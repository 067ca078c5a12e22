// The frame of a descriptor method: a descriptor of this server is served here from the data
// object, whatever its installation part; one of another server is checked and sent there; the
// object keeps nothing of the session after the call.

#include "server/objects/tests/SessionTestSupport.h"

#include "server/objects/ClientDescriptor.h"

namespace kv::objects::testing {
namespace {

using SessionFrame = SessionTest;

TEST_P(SessionFrame, ADescriptorOfThisServerIsServedHereWhateverItsInstallationPart)
{
    const std::string descriptor = SignOn("SRV1", "ana", "OTRA");
    auto handle = Session("SRV1");
    std::string user;
    Variant value = Variant("antes");
    Call<ISessionProperties>(*handle, [&](ISessionProperties& p) { p.Set_HlNumber(key_); });
    Call<ITalvoSession>(*handle, [&](ITalvoSession& s) { s.GetUserName(descriptor, user, value); });

    EXPECT_EQ(user, "ana");
    EXPECT_TRUE(value.isEmpty());
    EXPECT_EQ(server("SRV1").data->validations, 1);
    const std::string log = LogText();
    EXPECT_NE(log.find("INICIO"), std::string::npos);
    EXPECT_NE(log.find("SALIDA"), std::string::npos);
    EXPECT_NE(log.find("TTalvoSession.GetUserName"), std::string::npos);
}

TEST_P(SessionFrame, TheObjectKeepsNothingAfterACall)
{
    const std::string descriptor = SignOn("SRV1", "ana");
    auto handle = Session("SRV1");
    for (int call = 0; call < 2; ++call) {
        std::string user;
        Variant value;
        Call<ITalvoSession>(*handle, [&](ITalvoSession& s) { s.GetUserName(descriptor, user, value); });
        EXPECT_EQ(user, "ana");
        EXPECT_FALSE(handle->isActive());
    }
    EXPECT_EQ(server("SRV1").data->validations, 2);
    Call<ISessionProperties>(*handle, [&](ISessionProperties& p) { EXPECT_EQ(p.Get_UserName(), ""); });
}

TEST_P(SessionFrame, ABlankServerPartCannotBeSentAnywhere)
{
    SignOn("SRV1", "ana");
    const std::string descriptor =
        MakeClientDescriptor(key_, "", SessionRecord("ana").UserDescriptor, SessionRecord("ana").CompanyDescriptor);
    auto handle = Session("SRV1");
    std::string user = "sin tocar";
    Variant value;
    Call<ISessionProperties>(*handle, [&](ISessionProperties& p) { p.Set_HlNumber(key_); });
    Call<ITalvoSession>(*handle, [&](ITalvoSession& s) { s.GetUserName(descriptor, user, value); });

    EXPECT_EQ(Code(value), 1007);
    EXPECT_EQ(Method(value), "ConnectionRemoteSession");
    EXPECT_EQ(Message(value), "No fue posible conectarse con el servidor de sesiones  .");
    EXPECT_EQ(user, "sin tocar");
    EXPECT_EQ(server("SRV1").data->validations, 0);
}

// Without an installation number put into the object, the data object cannot tell whether the
// other server is one of the installation's: the call fails there and is not sent.
TEST_P(SessionFrame, AnotherServersDescriptorNeedsTheInstallationNumberPut)
{
    const std::string descriptor = SignOn("SRV2", "ana");
    auto handle = Session("SRV1");
    std::string user;
    Variant value;
    Call<ITalvoSession>(*handle, [&](ITalvoSession& s) { s.GetUserName(descriptor, user, value); });

    EXPECT_EQ(Method(value), "IsValidServer");
    EXPECT_EQ(NativeMessage(value), "Instalación '' no cargada");
    EXPECT_EQ(server("SRV2").data->validations, 0);
}

// The session is looked up by its descriptors; one that names no live session fails there, and the
// outputs the method resets are reset.
TEST_P(SessionFrame, AnUnknownSessionFailsWithTheDataObjectsError)
{
    SignOn("SRV1", "ana");
    const std::string descriptor = MakeClientDescriptor(key_, "srv1", "nadie", "nada");
    auto handle = Session("SRV1");
    bool ok = true;
    Variant value;
    Call<ITalvoSecurity>(*handle, [&](ITalvoSecurity& s) { s.IsTalvo(descriptor, ok, value); });

    EXPECT_FALSE(ok);
    EXPECT_EQ(Code(value), 1014);
    EXPECT_EQ(Method(value), "ValidateClientDescriptor");
    EXPECT_FALSE(handle->isActive());   // aborted: the activation ended
}

KV_SESSION_TESTS(SessionFrame);

} // namespace
} // namespace kv::objects::testing
