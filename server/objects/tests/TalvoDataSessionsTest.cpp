// Sessions of the data object: added once per user, terminal and company, sharing the no-company
// descriptor, refused for unknown users, removed by descriptors, and given their access again from
// the current roles when the dictionary is refreshed.

#include "server/objects/tests/TalvoDataTestSupport.h"

#include "server/system/AccessBitmaps.h"
#include "server/system/TTD_System.h"

#include <gmock/gmock.h>

namespace kv::objects::testing {
namespace {

using namespace kv::system;
using Sessions = TalvoDataTest;

TEST_P(Sessions, AddingTheSameUserTerminalAndCompanyAgainGivesTheSameSession)
{
    const recSessionProperties first = Added(Record(1, "ana", "Norte", "CAJA-1"));
    // The same user and terminal in a different case reach the existing session, so user and
    // terminal are matched regardless of case.
    const recSessionProperties again = Added(Record(1, "ANA", "Norte", "caja-1"));
    EXPECT_EQ(again.UserDescriptor, first.UserDescriptor);
    EXPECT_EQ(again.CompanyDescriptor, first.CompanyDescriptor);
    EXPECT_EQ(first.UserDescriptor.size(), 20u);
    // Neither the session count nor the terminal count grew on the second sign-on.
    EXPECT_EQ(data_->GetSystem(key_).TD_Sessions().Count(), 1u);
    EXPECT_EQ(data_->GetSystem(key_).TD_Terminals().Count(), 1u);
    // Another terminal is another session.
    EXPECT_NE(Added(Record(1, "ana", "Norte", "CAJA-2")).UserDescriptor, first.UserDescriptor);
}

TEST_P(Sessions, SessionsWithoutCompanyShareTheNoCompanyDescriptor)
{
    // Ana signs on without a company, and admin signs on in domain 0 without a company.
    const recSessionProperties ana = Added(Record(1, "ana", "", "CAJA-1"));
    const recSessionProperties admin = Added(Record(0, "admin", "", "CAJA-2"));
    EXPECT_EQ(ana.CompanyDescriptor, data_->GetSystem(key_).TD_Dictionary().NoCompanyDescriptor());
    // Both sessions share one company descriptor, while their user descriptors still tell them
    // apart.
    EXPECT_EQ(admin.CompanyDescriptor, ana.CompanyDescriptor);
    EXPECT_NE(admin.UserDescriptor, ana.UserDescriptor);
    ASSERT_NE(SessionOf(admin), nullptr);
    EXPECT_EQ(SessionOf(admin)->TD_User()->IdUser, 3);
    EXPECT_EQ(SessionOf(ana)->TD_Company(), nullptr);
}

// The record, the access it carries and the limits of the sign-on are what the session keeps.
TEST_P(Sessions, NewSessionKeepsWhatTheSignOnGave)
{
    // Each limit gets a distinct value, so that a field read from the wrong source shows up.
    recSessionProperties r = Record(1, "ana", "Norte", "CAJA-1");
    r.TotalAccess = true;
    r.MaxFinder = true;
    r.FinderMaxRecords = 300;
    r.MultidimMaxRecords = 400;
    r.MaxReportSize = 50;
    const Variant talvo = Variant::bytes("\x80"), custom = Variant::bytes("\x01");
    const recSessionProperties added = Added(r, talvo, custom);
    TTD_Session* session = SessionOf(added);
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->TD_Company()->IdEmpresa, 1);
    EXPECT_EQ(session->TD_Terminal()->Nombre, "CAJA-1");
    EXPECT_TRUE(session->TotalAccess);
    // The session keeps MaxFinder, FinderMaxRecords, MultidimMaxRecords and MaxReportSize under
    // its own names.
    EXPECT_TRUE(session->BuscarMaximo);
    EXPECT_EQ(session->CantRegistroBuscar, 300);
    EXPECT_EQ(session->CantRegistroMultidimensional, 400);
    EXPECT_EQ(session->TamanioReporte, 50);
    EXPECT_EQ(session->TalvoAccess, talvo);
    EXPECT_EQ(session->CustomAccess, custom);
    EXPECT_NE(session->StartLoginDate, 0);
}

TEST_P(Sessions, UnknownUserIsRefusedAndLeavesNothingBehind)
{
    recSessionProperties r = Record(1, "nadie", "Norte", "CAJA-9");
    std::string text = SessionRecordToText(r);
    Variant value;
    // AddSession is called without InitLogin, so the record carries no ids.
    data_->AddSession(text, {}, {}, value);
    EXPECT_EQ(Code(value), 1005);
    // On refusal the record text comes back exactly as it was sent.
    EXPECT_EQ(text, SessionRecordToText(r));
    EXPECT_EQ(data_->GetSystem(key_).TD_Sessions().Count(), 0u);
    EXPECT_EQ(data_->GetSystem(key_).TD_Terminals().Count(), 0u);
}

TEST_P(Sessions, RemoveSessionDropsOnlyThatSessionAndIgnoresUnknownOnes)
{
    const recSessionProperties ana = Added(Record(1, "ana", "Norte", "CAJA-1"));
    // A second user on the same terminal gets a separate session.
    const recSessionProperties luis = Added(Record(1, "luis", "Norte", "CAJA-1"));
    Variant value;
    data_->RemoveSession(key_, ana.UserDescriptor, ana.CompanyDescriptor, value);
    EXPECT_EQ(Message(value), "");
    EXPECT_EQ(SessionOf(ana), nullptr);
    EXPECT_NE(SessionOf(luis), nullptr);
    // Removing a session that is already gone, or empty descriptors, reports no error and leaves
    // luis's session in place.
    data_->RemoveSession(key_, ana.UserDescriptor, ana.CompanyDescriptor, value);
    EXPECT_EQ(Message(value), "");
    data_->RemoveSession(key_, "", "", value);
    EXPECT_EQ(Message(value), "");
    EXPECT_EQ(data_->GetSystem(key_).TD_Sessions().Count(), 1u);
}

// A refresh of the users, roles or permissions gives every session its access from the roles as
// they are now; other kinds only reload the dictionary. Sessions without company get the
// administrator's accesses.
TEST_P(Sessions, RefreshOfRolesDerivesTheAccessOfEverySessionAgain)
{
    struct Case {
        reInformation kind;
        const char* hlNumber;   // "*": the installation's own
        bool derived;
    };
    // Both an empty name and a name of only spaces still reach this installation's sessions.
    for (const Case& c : std::vector<Case>{{reRoles, "", true}, {reUsers, "*", true}, {rePermisos, "  ", true},
                                           {reCompanies, "", false}, {reAll, "*", false}}) {
        SCOPED_TRACE(c.kind);
        // The sessions are added with empty access, so any access they hold afterwards was derived
        // by the refresh.
        const recSessionProperties ana = Added(Record(1, "ana", "Norte", "CAJA-1"), Variant(), Variant());
        const recSessionProperties admin = Added(Record(0, "admin", "", "CAJA-2"), Variant(), Variant());
        // Ana loses the role "Vendedor" (process 2000, finder maximum).
        Execute("DELETE FROM Permiso WHERE IdUsuario = 1 AND IdRol = 3");

        Variant value;
        // The "*" entry is replaced by the installation's key.
        data_->Refresh(c.kind, c.hlNumber == std::string("*") ? key_ : std::string(c.hlNumber), value);
        EXPECT_EQ(Message(value), "");
        TTD_Session& session = *SessionOf(ana);
        TTD_Session& adminSession = *SessionOf(admin);
        if (c.derived) {
            // Processes 1000 and 999 come from ana's remaining roles, and 2000 left with
            // "Vendedor".
            EXPECT_TRUE(HasAccessBit(1000, session.TalvoAccess, session.CustomAccess));
            EXPECT_TRUE(HasAccessBit(999, session.TalvoAccess, session.CustomAccess));
            EXPECT_FALSE(HasAccessBit(2000, session.TalvoAccess, session.CustomAccess));
            EXPECT_FALSE(session.BuscarMaximo);
            // The finder limit stays at 500 even without "Vendedor".
            EXPECT_EQ(session.CantRegistroBuscar, 500);
            // The admin session, having no company, gets the administrator's finder maximum and
            // process 7.
            EXPECT_TRUE(adminSession.BuscarMaximo);
            EXPECT_TRUE(HasAccessBit(7, adminSession.TalvoAccess, adminSession.CustomAccess));
        } else {
            // With no derivation, the empty access the sessions were added with stays empty.
            EXPECT_TRUE(session.TalvoAccess.isEmpty());
            EXPECT_TRUE(adminSession.TalvoAccess.isEmpty());
        }
        // The row is restored and both sessions are removed, so the next case signs on new
        // sessions rather than reaching these, whose access this case may already have derived.
        Execute("INSERT INTO Permiso (IdUsuario, IdEmpresa, IdRol) VALUES (1, 1, 3)");
        data_->RemoveSession(key_, ana.UserDescriptor, ana.CompanyDescriptor, value);
        data_->RemoveSession(key_, admin.UserDescriptor, admin.CompanyDescriptor, value);
    }
}

TEST_P(Sessions, RefreshOfAnUnknownInstallationFails)
{
    Variant value;
    // The message names the unknown key.
    data_->Refresh(reRoles, "OTRA000001", value);
    EXPECT_THAT(Message(value),
                ::testing::HasSubstr("El número de llave OTRA000001 no se encuentra registrado en el servidor."));
}

KV_DICTIONARY_BACKENDS(Sessions);

} // namespace
} // namespace kv::objects::testing
