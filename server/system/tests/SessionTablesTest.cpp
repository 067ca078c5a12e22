// Sessions, terminals and active processes of a system, on a dictionary filled by hand.

#include "server/system/TTD_System.h"

#include "runtime/os/tests/TestSupport.h"

#include <gtest/gtest.h>

namespace kv::system {
namespace {

// Fixture: one domain with id 1, users 1 "ana" and 2 "luis", and company 7 "Norte", all inside a
// system keyed "PRUEBA/001". The tests below rely on these exact ids and on that key.
class SessionTables : public ::testing::Test {
protected:
    SessionTables()
    {
        // Session() later finds this domain with FindById(1), so the id set here and the users'
        // IdDominioCuenta must stay 1.
        TTD_Domain& domain = system.TD_Dictionary().TD_Domains().Add();
        domain.IdDominioCuenta = 1;
        for (const auto& [id, name] : std::vector<std::pair<int, const char*>>{{1, "ana"}, {2, "luis"}}) {
            TTD_User& user = domain.TD_Users().Add();
            user.IdUser = id;
            user.NombreUsuario = name;
            user.IdDominioCuenta = 1;
        }
        TTD_Company& company = domain.TD_Companies().Add();
        company.IdEmpresa = 7;
        company.NombreEmpresa = "Norte";
    }

    // Builds a session for user `user` of domain 1 and links company 7 unless withCompany is
    // false. It reuses the terminal GetTerminalByName already finds, or else adds one under
    // `terminal`. The returned reference points into the system's session collection, so it is
    // only valid until that session is deleted.
    TTD_Session& Session(std::int32_t user, const std::string& terminal, bool withCompany = true)
    {
        TTD_Domain& domain = *system.TD_Dictionary().TD_Domains().FindById(1);
        TTD_Session& session = system.TD_Sessions().Add(&system);
        session.SetTD_User(domain.TD_Users().FindById(user));
        if (withCompany) session.SetTD_Company(domain.TD_Companies().FindById(7));
        // Reusing a found terminal makes "CAJA-1" and "caja-1" share one terminal, because name
        // lookup ignores case; adding unconditionally would give two terminals for one name.
        TTD_Terminal* place = system.TD_Terminals().GetTerminalByName(terminal);
        session.SetTD_Terminal(place ? place : &system.TD_Terminals().Add(terminal));
        return session;
    }

    // Members are constructed in declaration order, so KOVEX_ROOT names the temporary folder
    // before the system is built. The system is destroyed before rootEnv_ and root_.
    os::testing::TempFolder root_;
    os::testing::ScopedEnv rootEnv_{"KOVEX_ROOT", root_.path().string()};
    // The key given here is what the session and terminal collections report through GetHlNumber
    // in the last test.
    TTD_System system{"PRUEBA/001"};
};

TEST_F(SessionTables, UserDescriptorIsMadeOnceAndKept)
{
    TTD_Session& session = Session(1, "CAJA-1");
    const std::string first = session.UserDescriptor();
    // The user descriptor is 20 characters. It is made on the first call and returned unchanged
    // after that, and another user's session on the same terminal gets a different one.
    EXPECT_EQ(first.size(), 20u);
    EXPECT_EQ(session.UserDescriptor(), first);
    EXPECT_NE(Session(2, "CAJA-1").UserDescriptor(), first);
}

// Terminal names compare ignoring case (Unicode fold), descriptors exactly.
TEST_F(SessionTables, IdsMatchTheTerminalIgnoringCaseAndDescriptorsExactly)
{
    // Non-ASCII letters make the upper- and lower-case lookups below exercise Unicode case
    // folding, not only ASCII.
    TTD_Session& session = Session(1, "Caja-Ñandú");
    session.SetCompanyDescriptor("compania-descriptor1");
    TTD_Sessions& sessions = system.TD_Sessions();
    // All three ids must match: company 8 or user 2 finds nothing, and "caja" is a prefix that is
    // not accepted, so the terminal name is compared whole.
    EXPECT_EQ(sessions.GetSessionByIds(1, "CAJA-ÑANDÚ", 7), &session);
    EXPECT_EQ(sessions.GetSessionByIds(1, "caja-ñandú", 8), nullptr);
    EXPECT_EQ(sessions.GetSessionByIds(2, "caja-ñandú", 7), nullptr);
    EXPECT_EQ(sessions.GetSessionByIds(1, "caja", 7), nullptr);

    const std::string user = session.UserDescriptor();
    EXPECT_EQ(sessions.GetSessionByDescriptors(user, "compania-descriptor1"), &session);
    // Descriptors compare byte for byte: a different case or a 19-character prefix of the
    // 20-character user descriptor both miss.
    EXPECT_EQ(sessions.GetSessionByDescriptors(user, "COMPANIA-DESCRIPTOR1"), nullptr);
    EXPECT_EQ(sessions.GetSessionByDescriptors(user.substr(0, 19), "compania-descriptor1"), nullptr);
}

TEST_F(SessionTables, LookupsAnswerTheFirstSessionInInsertionOrder)
{
    TTD_Session& first = Session(1, "CAJA-1");
    // Both sessions land on the same terminal; "caja-1" is found by the case-insensitive name
    // lookup.
    TTD_Session& second = Session(1, "caja-1");
    Session(2, "CAJA-2").UserDescriptor();
    second.UserDescriptor();   // indexed before the first one
    first.UserDescriptor();
    // Although the second session's descriptor was made first, the id lookup still answers the
    // first session added. Only after it is deleted does the second one answer.
    EXPECT_EQ(system.TD_Sessions().GetSessionByIds(1, "Caja-1", 7), &first);
    EXPECT_EQ(system.TD_Terminals().Count(), 2u);   // one terminal for both names
    system.TD_Sessions().Delete(&first);
    EXPECT_EQ(system.TD_Sessions().GetSessionByIds(1, "Caja-1", 7), &second);
}

// Without a linked company a session matches on the company id it kept.
TEST_F(SessionTables, CompanyIdFallsBackToTheKeptOne)
{
    TTD_Session& session = Session(1, "CAJA-1");
    // Unlinking the company keeps the id it had (7), and id lookups keep matching on it.
    session.SetTD_Company(nullptr);
    EXPECT_EQ(session.KeptCompanyId(), 7);
    EXPECT_EQ(system.TD_Sessions().GetSessionByIds(1, "CAJA-1", 7), &session);
    // A session never given a company keeps 0, and a lookup with company id 0 finds it.
    EXPECT_EQ(Session(2, "CAJA-1", false).KeptCompanyId(), 0);
    EXPECT_NE(system.TD_Sessions().GetSessionByIds(2, "CAJA-1", 0), nullptr);
}

TEST_F(SessionTables, SessionWithoutUserOrTerminalNeverMatchesIds)
{
    TTD_Session& session = Session(1, "CAJA-1");
    // Dropping the dictionary links keeps the user, domain and company ids, yet a lookup by ids
    // then finds nothing because it needs a linked user.
    system.TD_Sessions().ClearDictionaryLinks();
    EXPECT_EQ(session.KeptUserId(), 1);
    EXPECT_EQ(session.KeptDomainId(), 1);
    EXPECT_EQ(session.KeptCompanyId(), 7);
    EXPECT_EQ(system.TD_Sessions().GetSessionByIds(1, "CAJA-1", 7), nullptr);

    TTD_Session& away = Session(2, "CAJA-2");
    // A session without a terminal cannot match a terminal name either.
    away.SetTD_Terminal(nullptr);
    EXPECT_EQ(system.TD_Sessions().GetSessionByIds(2, "CAJA-2", 7), nullptr);
}

TEST_F(SessionTables, TerminalGoesWithItsLastSession)
{
    TTD_Session& a = Session(1, "CAJA-1");
    TTD_Session& b = Session(2, "caja-1");
    TTD_Terminal* terminal = system.TD_Terminals().GetTerminalByName("CAJA-1");
    ASSERT_NE(terminal, nullptr);
    EXPECT_EQ(terminal->SessionCount(), 2u);
    // Attaching a session the terminal already lists leaves the count at 2.
    terminal->AttachSession(&a);   // listed once only
    EXPECT_EQ(terminal->SessionCount(), 2u);

    // Each delete detaches the session from its terminal. The terminal is removed with its last
    // session, and after that its name finds nothing.
    system.TD_Sessions().Delete(&a);
    EXPECT_EQ(terminal->SessionCount(), 1u);
    EXPECT_EQ(system.TD_Terminals().Count(), 1u);
    system.TD_Sessions().Delete(&b);
    EXPECT_EQ(system.TD_Terminals().Count(), 0u);
    EXPECT_EQ(system.TD_Terminals().GetTerminalByName("CAJA-1"), nullptr);
    EXPECT_EQ(system.TD_Sessions().Count(), 0u);
}

TEST_F(SessionTables, MovingASessionToAnotherTerminalLeavesTheFirst)
{
    TTD_Session& session = Session(1, "CAJA-1");
    // Setting a new terminal detaches the session from CAJA-1. With no session left, CAJA-1 is
    // removed, leaving only CAJA-2.
    session.SetTD_Terminal(&system.TD_Terminals().Add("CAJA-2"));
    EXPECT_EQ(system.TD_Terminals().GetTerminalByName("CAJA-1"), nullptr);
    EXPECT_EQ(system.TD_Terminals().Count(), 1u);
}

// A session attached to a second terminal through that terminal moves there as if its own terminal had
// been changed: the first terminal no longer lists it, and once it is deleted no terminal does.
TEST_F(SessionTables, AttachingToAnotherTerminalMovesTheSession)
{
    TTD_Session& moved = Session(1, "CAJA-1");
    TTD_Session& stays = Session(2, "CAJA-1");
    TTD_Session& there = Session(2, "CAJA-2");
    TTD_Terminal* first = system.TD_Terminals().GetTerminalByName("CAJA-1");
    TTD_Terminal* second = system.TD_Terminals().GetTerminalByName("CAJA-2");

    // The attach appends `moved` at index 1 of the second terminal, sets the session's own
    // terminal, and takes it off the first terminal's list.
    second->AttachSession(&moved);
    EXPECT_EQ(moved.TD_Terminal(), second);
    ASSERT_EQ(first->SessionCount(), 1u);
    EXPECT_EQ(first->Session(0), &stays);
    ASSERT_EQ(second->SessionCount(), 2u);
    EXPECT_EQ(second->Session(1), &moved);

    // Deleting `moved` touches only the second terminal's list, since the first no longer holds
    // it.
    system.TD_Sessions().Delete(&moved);
    ASSERT_EQ(first->SessionCount(), 1u);
    EXPECT_EQ(first->Session(0), &stays);
    ASSERT_EQ(second->SessionCount(), 1u);
    EXPECT_EQ(second->Session(0), &there);

    system.TD_Sessions().Delete(&stays);
    system.TD_Sessions().Delete(&there);
    EXPECT_EQ(system.TD_Terminals().Count(), 0u);
}

// The terminal a session leaves through an attach elsewhere goes when it is left empty.
TEST_F(SessionTables, AttachingTheLastSessionElsewhereRemovesItsTerminal)
{
    TTD_Session& session = Session(1, "CAJA-1");
    TTD_Terminal& other = system.TD_Terminals().Add("CAJA-2");
    // The attach leaves CAJA-1 with no session, so it is removed at once, not at the session's
    // delete.
    other.AttachSession(&session);
    EXPECT_EQ(system.TD_Terminals().GetTerminalByName("CAJA-1"), nullptr);
    EXPECT_EQ(session.TD_Terminal(), &other);

    system.TD_Sessions().Delete(&session);
    EXPECT_EQ(system.TD_Terminals().Count(), 0u);
}

TEST_F(SessionTables, IndexPastTheEndGivesNone)
{
    Session(1, "CAJA-1");
    // With one session and one terminal, index 0 answers and index 1 gives nullptr rather than
    // failing.
    EXPECT_NE(system.TD_Sessions().GetTD_Session(0), nullptr);
    EXPECT_EQ(system.TD_Sessions().GetTD_Session(1), nullptr);
    EXPECT_NE(system.TD_Terminals().GetTD_Terminal(0), nullptr);
    EXPECT_EQ(system.TD_Terminals().GetTD_Terminal(1), nullptr);
}

TEST_F(SessionTables, ActiveProcessesCountRegistrations)
{
    // Process 1010 is known to the dictionary; 2000 is not, so its registration below links no
    // process.
    TTD_Process& known = system.TD_Dictionary().TD_Processes().Add(1010, 10);
    TTD_ActiveProcesses& running = Session(1, "CAJA-1").TD_ActiveProcesses();
    // Trace: 1010 is registered twice, giving 2, and 2000 once, giving 1. Unregistering 1010
    // brings it to 1, and unregistering 3000 changes nothing.
    running.Register(1010);
    running.Register(1010);
    running.Register(2000);
    running.Unregister(1010);
    running.Unregister(3000);   // unknown: nothing
    ASSERT_NE(running.FindByNumber(1010), nullptr);
    EXPECT_EQ(running.FindByNumber(1010)->InstancesCount, 1);
    EXPECT_EQ(running.FindByNumber(1010)->TD_Process(), &known);
    EXPECT_EQ(running.FindByNumber(2000)->TD_Process(), nullptr);
    // The second unregister brings 1010 to 0 and removes its entry, leaving only 2000.
    running.Unregister(1010);
    EXPECT_EQ(running.FindByNumber(1010), nullptr);
    EXPECT_EQ(running.Count(), 1u);
}

TEST_F(SessionTables, CollectionsAskTheirSystemForTheKey)
{
    // Both collections answer the key passed to the TTD_System constructor.
    EXPECT_EQ(system.TD_Sessions().GetHlNumber(), "PRUEBA/001");
    EXPECT_EQ(system.TD_Terminals().GetHlNumber(), "PRUEBA/001");
    // Active processes belong to a session, which knows no key.
    EXPECT_EQ(Session(1, "CAJA-1").TD_ActiveProcesses().GetHlNumber(), "");
}

} // namespace
} // namespace kv::system
