// Sessions across dictionary refreshes: relinked by the ids they kept, dropped when their user is
// gone, kept (without company) when their company is gone, and never handed out without a user
// after a refresh that failed.

#include "server/system/tests/SystemTestSupport.h"

#include "platform/except/ETalvo.h"
#include "platform/result/PlatformExceptions.h"

namespace kv::system::testing {
namespace {

using Sessions = SystemTest;

constexpr std::size_t kPart = 20;

std::string Padded(std::string text)
{
    text.resize(kPart, ' ');
    return text;
}

TEST_P(Sessions, ClientDescriptorIsServerUserAndCompanyDescriptors)
{
    auto system = StartedSystem();
    TTD_Session& withCompany = SignOn(*system, 1, "ana", "Norte", "CAJA-1");
    TTD_Session& without = SignOn(*system, 1, "luis", "", "CAJA-1");
    const std::string client = withCompany.ClientDescriptor();
    ASSERT_EQ(client.size(), 60u);
    EXPECT_EQ(client, Padded("PC-01") + withCompany.UserDescriptor() + withCompany.CompanyDescriptor());
    EXPECT_EQ(without.ClientDescriptor().substr(40), system->TD_Dictionary().NoCompanyDescriptor());
    EXPECT_EQ(without.CompanyDescriptor(), system->TD_Dictionary().NoCompanyDescriptor());
    EXPECT_NE(without.UserDescriptor(), withCompany.UserDescriptor());
}

TEST_P(Sessions, RefreshDropsSessionsOfDeletedUsersAndRelinksTheRest)
{
    auto system = StartedSystem();
    TTD_Session& ana = SignOn(*system, 1, "ana", "Norte", "CAJA-1");
    SignOn(*system, 1, "luis", "Norte", "CAJA-2");
    SignOn(*system, 1, "luis", "", "CAJA-3");
    TTD_Session& admin = SignOn(*system, 0, "admin", "", "CAJA-1");
    const std::string anaUser = ana.UserDescriptor(), anaCompany = ana.CompanyDescriptor();

    Execute("DELETE FROM Permiso WHERE IdUsuario = 2");
    Execute("DELETE FROM Usuario WHERE IdUsuario = 2");
    system->Refresh();

    TTD_Sessions& sessions = system->TD_Sessions();
    ASSERT_EQ(sessions.Count(), 2u);
    EXPECT_EQ(sessions.GetSessionByDescriptors(anaUser, anaCompany), &ana);
    ASSERT_NE(ana.TD_User(), nullptr);
    EXPECT_EQ(ana.TD_User(), system->TD_Dictionary().TD_Domains().FindById(1)->TD_Users().FindById(1));
    EXPECT_EQ(ana.TD_Company(), system->TD_Dictionary().TD_Domains().FindById(1)->TD_Companies().FindById(1));
    EXPECT_EQ(admin.TD_User(), system->TD_Dictionary().TD_GeneralAdmUsers().FindById(3));
    EXPECT_EQ(sessions.GetSessionByIds(1, "caja-1", 1), &ana);
    // The terminals of the dropped sessions went with them.
    EXPECT_EQ(system->TD_Terminals().GetTerminalByName("CAJA-2"), nullptr);
    EXPECT_EQ(system->TD_Terminals().GetTerminalByName("CAJA-3"), nullptr);
    EXPECT_EQ(system->TD_Terminals().Count(), 1u);
}

// A session whose company is gone keeps its company descriptor and is still found; its client
// descriptor ends with the shared no-company descriptor.
TEST_P(Sessions, SessionOfADeletedCompanyStaysWithoutCompany)
{
    auto system = StartedSystem();
    TTD_Session& luis = SignOn(*system, 1, "luis", "Sur", "CAJA-1");
    const std::string user = luis.UserDescriptor(), company = luis.CompanyDescriptor();
    const std::string noCompany = system->TD_Dictionary().NoCompanyDescriptor();

    Execute("DELETE FROM Permiso WHERE IdEmpresa = 2");
    Execute("DELETE FROM Empresa WHERE IdEmpresa = 2");
    system->Refresh();

    EXPECT_EQ(system->TD_Sessions().GetSessionByDescriptors(user, company), &luis);
    EXPECT_EQ(luis.TD_Company(), nullptr);
    EXPECT_NE(luis.TD_User(), nullptr);
    EXPECT_EQ(luis.CompanyDescriptor(), company);
    EXPECT_EQ(luis.ClientDescriptor().substr(40), noCompany);
    EXPECT_EQ(system->TD_Dictionary().NoCompanyDescriptor(), noCompany);   // survives the refresh
    EXPECT_EQ(system->TD_Sessions().GetSessionByIds(2, "CAJA-1", 2), &luis);
}

TEST_P(Sessions, RefreshesLeaveOneCopyOfEachList)
{
    auto system = StartedSystem();
    system->Refresh();
    system->Refresh();
    TTD_Dictionary& d = system->TD_Dictionary();
    EXPECT_EQ(d.TD_DllFiles().Count(), 4u);
    EXPECT_EQ(d.TD_UpdateSources().Count(), 1u);
    EXPECT_EQ(d.TD_Domains().Count(), 2u);
    EXPECT_EQ(d.TD_Servers().Count(), 3u);
    EXPECT_EQ(d.TD_Processes().Count(), 6u);
    EXPECT_EQ(d.TD_GeneralAdmUsers().Count(), 1u);
    EXPECT_EQ(d.TD_Domains().FindById(1)->TD_Roles().Count(), 4u);
    EXPECT_EQ(d.TD_AdministratorAccesses().Count(), 2u);
}

// After a refresh that failed the sessions are left without user: they are still listed (and can
// be signed off) but a validation finds none (1014), and no lookup reaches a user that is gone.
// A later refresh that succeeds links them again.
TEST_P(Sessions, FailedRefreshLeavesSessionsNotFoundUntilTheNextOne)
{
    auto system = StartedSystem();
    TTD_Session& ana = SignOn(*system, 1, "ana", "Norte", "CAJA-1");
    const std::string user = ana.UserDescriptor(), company = ana.CompanyDescriptor();
    EXPECT_EQ(&system->TD_Sessions().RequireSignedOnSession(user, company, "ValidateClientDescriptor"), &ana);

    Execute("ALTER TABLE FuenteActualizacion RENAME TO FuenteVieja");
    EXPECT_THROW(system->Refresh(), EInfoVResult);
    ASSERT_EQ(system->TD_Sessions().Count(), 1u);
    EXPECT_EQ(ana.TD_User(), nullptr);
    EXPECT_EQ(ana.TD_Company(), nullptr);
    EXPECT_EQ(system->TD_Sessions().GetSessionByDescriptors(user, company), &ana);
    try {
        system->TD_Sessions().RequireSignedOnSession(user, company, "ValidateClientDescriptor");
        ADD_FAILURE() << "a session without user was handed out";
    } catch (const ETalvo& e) {
        EXPECT_EQ(e.Result()->ErrorCode, 1014);
        EXPECT_EQ(e.Result()->Method, "ValidateClientDescriptor");
    }
    EXPECT_EQ(system->TD_Sessions().GetSessionByIds(1, "CAJA-1", 1), nullptr);
    EXPECT_EQ(ana.ClientDescriptor().substr(20, 20), user);

    Execute("ALTER TABLE FuenteVieja RENAME TO FuenteActualizacion");
    system->Refresh();
    EXPECT_EQ(&system->TD_Sessions().RequireSignedOnSession(user, company, "ValidateClientDescriptor"), &ana);
    EXPECT_EQ(ana.TD_User()->NombreUsuario, "ana");
}

KV_DICTIONARY_BACKENDS(Sessions);

} // namespace
} // namespace kv::system::testing
