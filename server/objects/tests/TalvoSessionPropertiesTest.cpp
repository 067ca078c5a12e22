// The session properties keep what callers put, with three rules callers rely on: a user name is
// trimmed, a domain loses its trailing backslash, a blank installation number is reported.

#include "server/objects/tests/SessionTestSupport.h"

#include "server/objects/SessionPropertiesText.h"
#include "server/objects/TTalvoSession.h"

namespace kv::objects::testing {
namespace {

using SessionProperties = SessionTest;

TEST_P(SessionProperties, PutUserNameAndDomainFollowTheirRules)
{
    struct Case { const char* user; const char* domain; const char* storedUser; const char* storedDomain; };
    for (const Case& c : std::vector<Case>{
             {"  ana  ", "DOMINIO\\", "ana", "DOMINIO"},
             {"\tana", "DOMINIO", "ana", "DOMINIO"},
             {"ana", "A\\B", "ana", "A\\"},   // a backslash anywhere costs the last character
             {"", "", "", ""},
         }) {
        auto handle = Session("SRV1");
        Call<ISessionProperties>(*handle, [&](ISessionProperties& p) {
            p.Set_UserName(c.user);
            p.Set_Domain(c.domain);
            EXPECT_EQ(p.Get_UserName(), c.storedUser) << c.user;
            EXPECT_EQ(p.Get_Domain(), c.storedDomain) << c.domain;
        });
    }
}

TEST_P(SessionProperties, ABlankInstallationNumberIsAnsweredAndReported)
{
    auto handle = Session("SRV1");
    Call<ISessionProperties>(*handle, [&](ISessionProperties& p) {
        p.Set_HlNumber("  ");
        EXPECT_EQ(p.Get_HlNumber(), "  ");
    });
    EXPECT_NE(LogText().find("#EXCEP"), std::string::npos);
    EXPECT_NE(LogText().find("TTalvoSession.Get_HLNumber - HLNumber en Blanco"), std::string::npos);

    const std::size_t before = LogText().size();
    Call<ISessionProperties>(*handle, [&](ISessionProperties& p) {
        p.Set_HlNumber(key_);
        EXPECT_EQ(p.Get_HlNumber(), key_);
    });
    EXPECT_EQ(LogText().size(), before);
}

// The session's text is read back through the put accessors, all fields but Password.
TEST_P(SessionProperties, TheSessionTextIsReadThroughThePutAccessors)
{
    auto handle = Session("SRV1");
    Call<TTalvoSession>(*handle, [&](TTalvoSession& s) {
        s.SessionFromText("UserName=  ana \r\nDomain=DOMINIO\\\r\nPassword=secreta\r\nIdCompany=12\r\n"
                          "MaxFinder=True\r\nHLNUMBER=" + key_ + "\r\n");
        EXPECT_EQ(s.Get_UserName(), "ana");
        EXPECT_EQ(s.Get_Domain(), "DOMINIO");
        EXPECT_EQ(s.Get_Password(), "");
        EXPECT_EQ(s.Get_IdCompany(), 12);
        EXPECT_TRUE(s.Get_MaxFinder());
        EXPECT_EQ(s.Get_HlNumber(), key_);
        // A missing field is emptied: the text is the whole session.
        s.Set_OLAPServer("OLAP1");
        s.SessionFromText("UserName=ana\r\n");
        EXPECT_EQ(s.Get_OLAPServer(), "");
        EXPECT_EQ(s.Get_HlNumber(), "");

        s.Set_CountryCode("cl");
        const recSessionProperties written = SessionRecordFromText(s.SessionToText());
        EXPECT_EQ(written.UserName, "ana");
        EXPECT_EQ(written.CountryCode, "cl");
    });
}

// An activation starts with the audit flags set; nothing of an earlier one is left.
TEST_P(SessionProperties, AnActivationStartsAuditingAndNamedTalvoSession)
{
    auto handle = Session("SRV1");
    Call<TTalvoSession>(*handle, [&](TTalvoSession& s) {
        EXPECT_EQ(s.ComponentName, "TalvoSession");
        EXPECT_TRUE(s.Get_AuditLogical());
        EXPECT_TRUE(s.Get_AuditSecurity());
        EXPECT_TRUE(s.Get_AuditTechnical());
        EXPECT_TRUE(s.Get_TalvoAccess().isEmpty());
    });
}

KV_SESSION_TESTS(SessionProperties);

} // namespace
} // namespace kv::objects::testing
