// kvlogond's links to vostreld left idle: vostreld closes a connection that holds no sign-on once
// IdleTimeout passes, as it does the link of a program that joined a live session; the program's
// next query must still be answered.

#include "outside/logon/tests/KvlogondFixture.h"
#include "platform/socket/tests/RawExchange.h"
#include "runtime/data/Recordset.h"

#include <gtest/gtest.h>

#include <functional>

namespace kv::logond {
namespace {

// Returns once vostreld has closed two empty connections, opened one after the other, at
// IdleTimeout: any link idle since before the first is closed by then too.
bool TwoIdleDeadlinesPassed(const std::string& sessionSocket)
{
    for (int deadline = 0; deadline < 2; ++deadline)
        if (!kv::testing::ExchangeRaw(kv::testing::ConnectUnix(sessionSocket), {}, 60s).hungUp) return false;
    return true;
}

std::string RowCount(const Variant& rows)
{
    const RecordsetRef records = VarToRecordsetRef(rows);
    return records ? std::to_string(records->RecordCount()) : "sin filas";
}

// Each query is made after vostreld has closed the program's idle link: it is answered on a new one,
// and so is the launcher's, whose signed-on link has the long deadline.
TEST(KvlogondIdleLink, AJoinedProgramIsAnsweredAfterTheSessionServerClosedItsIdleLink)
{
    Installation installation("IdleTimeout=400\n");
    Daemon daemon(installation.Root(), installation.SessionSocket());
    std::string message;
    auto launcher = daemon.Connect();
    ASSERT_TRUE(launcher->LogOn(kInstallation, false, "ana", "demo", kPacifico, "Prueba", 0, 0, 0, message)) << message;
    auto program = daemon.Connect();
    ASSERT_TRUE(program->LogOn(kInstallation, false, "ana", kNoPassword, kPacifico, "Modulo", 0, 0, 0, message))
        << message;

    struct Case { const char* what; std::function<std::string()> query; const char* expected; };
    Variant result;
    const std::vector<Case> cases{
        {"menu items", [&] { return RowCount(program->GetCompany()->MenuItems(0, 10001, result)); }, "8"},
        {"a program's version (files list)", [&] { return program->GetProgramVersion("/opt/kovex/bin/CONTAB.EXE"); },
         "1.0.0.0"},
        {"the platform's version", [&] { return program->GetPlatformVersion(); }, "1.0.0"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(TwoIdleDeadlinesPassed(installation.SessionSocket())) << "vostreld kept an idle connection";
        std::string answer;
        try {
            answer = c.query();
        } catch (const std::exception& e) {
            answer = std::string("falló: ") + e.what();
        }
        EXPECT_EQ(answer, c.expected) << c.what;
    }
    EXPECT_EQ(RowCount(launcher->GetCompany()->ModulesRecordset(0, result)), "1");
    EXPECT_TRUE(result.isEmpty());
    program->LogOff();
    launcher->LogOff();
}

} // namespace
} // namespace kv::logond
