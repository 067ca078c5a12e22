// The facts a signed-on session answers, the object's liveness, installation number and mode.

#include "server/objects/tests/SessionTestSupport.h"

#include "runtime/data/Recordset.h"

namespace kv::objects::testing {
namespace {

using SessionFacts = SessionTest;

// Only a descriptor in the long form (the platform's own programs) is the platform's.
TEST_P(SessionFacts, IsTalvoOnlyForTheLongForm)
{
    const std::string plain = SignOn("SRV1", "ana");
    struct Case { const char* form; std::string descriptor; bool talvo; };
    for (const Case& c : std::vector<Case>{
             {"plain", plain, false},
             {"tagged", Tagged(plain), false},
             {"long", LongForm(plain), true},
             {"tagged long", Tagged(LongForm(plain)), true},
         }) {
        auto handle = Session("SRV1");
        // ok starts as the opposite of the expected answer, so the check below passes only if
        // IsTalvo writes it; each of the four forms gets a fresh object, so the installation
        // number is put again on each pass.
        bool ok = !c.talvo;
        Variant value;
        Call<ISessionProperties>(*handle, [&](ISessionProperties& p) { p.Set_HlNumber(key_); });
        Call<ITalvoSecurity>(*handle, [&](ITalvoSecurity& s) { s.IsTalvo(c.descriptor, ok, value); });
        // An empty value means the call did not fail; the native message names what went wrong for
        // the form that did.
        EXPECT_TRUE(value.isEmpty()) << c.form << ": " << NativeMessage(value);
        EXPECT_EQ(ok, c.talvo) << c.form;
    }
}

TEST_P(SessionFacts, TheSessionsFactsComeFromItsLoadedFields)
{
    const std::string descriptor = SignOn("SRV1", "ana");
    // The last signed-on session's record is edited after SignOn, and the expected answers below
    // come from these fields.
    recSessionProperties& record = server("SRV1").data->sessions.back().record;
    record.AuditLogical = true;
    record.AuditTechnical = false;
    record.MaxFinder = true;
    record.StrConnection = "Provider=plano";
    record.StrConnectionShape = "Provider=MSDataShape";
    record.DomainMaxCompanies = 4;

    auto handle = Session("SRV1");
    // Each output starts at the opposite of what the checks below expect, so a check passes only
    // if the call wrote that output; maxUsers starts at -1 and must come back 0.
    bool logical = false, technical = true, security = true, maxFinder = false, vertical = false, enable = false;
    std::string plain, shaped;
    std::int32_t id = 0, maxUsers = -1, maxCompanies = 0;
    std::string domain, longDomain;
    // One value is shared by all seven calls and checked once, after the last.
    Variant value;
    Call<ITalvoSession>(*handle, [&](ITalvoSession& s) {
        s.AuditLogicalEvent(descriptor, logical, value);
        s.AuditTechnicalEvent(descriptor, technical, value);
        s.AuditSecurityEvent(descriptor, security, value);
    });
    Call<ITalvoSecurity>(*handle, [&](ITalvoSecurity& s) {
        s.GetMaxFinder(descriptor, maxFinder, value);
        // The flag picks the connection: false answers StrConnection, true answers
        // StrConnectionShape.
        s.DBConnection(descriptor, false, plain, value);
        s.DBConnection(descriptor, true, shaped, value);
        s.UseVerticalFilter(descriptor, "cualquier dataset", vertical, value);
        s.GetDomainInformation(descriptor, id, domain, longDomain, enable, maxUsers, maxCompanies, value);
    });
    EXPECT_TRUE(value.isEmpty());
    EXPECT_TRUE(logical);
    EXPECT_FALSE(technical);
    // AuditSecurityEvent answers false although no field for it is set above.
    EXPECT_FALSE(security);
    EXPECT_TRUE(maxFinder);
    EXPECT_EQ(plain, "Provider=plano");
    EXPECT_EQ(shaped, "Provider=MSDataShape");
    EXPECT_TRUE(vertical);
    EXPECT_TRUE(enable);   // always, whatever the domain
    EXPECT_EQ(id, 3);
    EXPECT_EQ(maxUsers, 0);
    EXPECT_EQ(maxCompanies, 4);
}

TEST_P(SessionFacts, LoggedUsersAreThoseOfTheSessionsDomain)
{
    const std::string descriptor = SignOn("SRV1", "ana");
    // GetLogUsers hands back the data object's rows as they are, and the data object records which
    // domain was asked for.
    server("SRV1").data->logUsers = Variant("filas");
    auto handle = Session("SRV1");
    Variant data, value;
    Call<ITalvoSecurity>(*handle, [&](ITalvoSecurity& s) { s.GetLogUsers(descriptor, data, value); });
    EXPECT_TRUE(value.isEmpty());
    EXPECT_EQ(data.toString(), "filas");
    // One request, for the session's domain 3.
    EXPECT_EQ(server("SRV1").data->logUsersDomains, std::vector<std::int32_t>{3});
}

TEST_P(SessionFacts, TheOlapAnswersWriteNoLogLines)
{
    const std::string descriptor = SignOn("SRV1", "ana");
    server("SRV1").data->sessions.back().record.OLAPServer = "OLAP1";
    auto handle = Session("SRV1");
    std::string olap;
    Variant value;
    Call<ITalvoSession>(*handle, [&](ITalvoSession& s) { s.GetCompanyOLAPServer(descriptor, olap, value); });
    EXPECT_EQ(olap, "OLAP1");
    // The call answers the record's OLAP server, and no log line names the method.
    EXPECT_EQ(LogText().find("GetCompanyOLAPServer"), std::string::npos);
}

TEST_P(SessionFacts, AliveModeAndInstallationNumberNeedNoSession)
{
    auto handle = Session("SRV1");
    // value starts as a text, so the check below shows GetSystemMode overwrites it with the number
    // 2.
    Variant alive, value = Variant("antes"), hlNumber;
    std::int32_t mode = 0;
    Call<ITalvoSession>(*handle, [&](ITalvoSession& s) { s.Alive(alive); });
    Call<ITalvoSession>(*handle, [&](ITalvoSession& s) { s.GetSystemMode(mode, value); });
    EXPECT_EQ(alive, Variant(true));
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(value, Variant(std::int32_t{2}));
    // The mode is written to the log as it is answered.
    EXPECT_NE(LogText().find("TTalvoSession.GetSystemMode SystemMode : 1"), std::string::npos);

    // Nothing put: empty, and reported.
    Call<ITalvoSession>(*handle, [&](ITalvoSession& s) { s.GetHLNumber(hlNumber, value); });
    EXPECT_EQ(hlNumber, Variant(""));
    // value held 2 from GetSystemMode and comes back empty, so GetHLNumber clears it even though
    // the number is blank.
    EXPECT_TRUE(value.isEmpty());
    EXPECT_NE(LogText().find("HLNumber en Blanco"), std::string::npos);

    // The object keeps a number put into it, and a later call on the same handle answers it.
    Call<ISessionProperties>(*handle, [&](ISessionProperties& p) { p.Set_HlNumber(key_); });
    Call<ITalvoSession>(*handle, [&](ITalvoSession& s) { s.GetHLNumber(hlNumber, value); });
    EXPECT_EQ(hlNumber, Variant(key_));
}

KV_SESSION_TESTS(SessionFacts);

} // namespace
} // namespace kv::objects::testing
