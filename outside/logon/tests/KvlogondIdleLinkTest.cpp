// kvlogond's links to vostreld left idle: vostreld closes a connection that holds no sign-on once
// IdleTimeout passes, as it does the link of a program that joined a live session; the program's
// next query must still be answered.

#include "outside/logon/tests/KvlogondFixture.h"
#include "platform/socket/tests/RawExchange.h"
#include "runtime/data/Recordset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <set>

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

// The sockets a process holds open (its listeners and each of its connections), by inode.
std::set<std::string> OpenSockets(pid_t pid)
{
    std::set<std::string> sockets;
    const fs::path fds = fs::path("/proc") / std::to_string(pid) / "fd";
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(fds, error)) {
        const std::string target = fs::read_symlink(entry.path(), error).string();
        if (target.rfind("socket:", 0) == 0) sockets.insert(target);
    }
    return sockets;
}

bool Includes(const std::set<std::string>& all, const std::set<std::string>& some)
{
    return std::includes(all.begin(), all.end(), some.begin(), some.end());
}

std::string RowCount(const Variant& rows)
{
    const RecordsetRef records = VarToRecordsetRef(rows);
    return records ? std::to_string(records->RecordCount()) : "sin filas";
}

// Each query is made after vostreld has closed the program's idle link: it is answered on a new one.
// The launcher's signed-on link has the long deadline: the very connection it had before the
// program's queries (seen at vostreld's end) still answers the launcher's last one.
TEST(KvlogondIdleLink, AJoinedProgramIsAnsweredAfterTheSessionServerClosedItsIdleLink)
{
    Installation installation("IdleTimeout=400\n");
    Daemon daemon(installation.Root(), installation.SessionSocket());
    const std::set<std::string> before = OpenSockets(installation.SessionServerPid());
    std::string message;
    auto launcher = daemon.Connect();
    ASSERT_TRUE(launcher->LogOn(kInstallation, false, "ana", "demo", kPacifico, "Prueba", 0, 0, 0, message)) << message;
    auto program = daemon.Connect();
    ASSERT_TRUE(program->LogOn(kInstallation, false, "ana", kNoPassword, kPacifico, "Modulo", 0, 0, 0, message))
        << message;
    // What outlives idle deadlines is the launcher's signed-on link: open after two of them and
    // after two more (the connection vostreld closed last may not be let go yet at either look).
    const auto survivors = [&] {
        EXPECT_TRUE(TwoIdleDeadlinesPassed(installation.SessionSocket())) << "vostreld kept an idle connection";
        std::set<std::string> open;
        std::ranges::set_difference(OpenSockets(installation.SessionServerPid()), before,
                                    std::inserter(open, open.end()));
        return open;
    };
    std::set<std::string> signedOn;
    std::ranges::set_intersection(survivors(), survivors(), std::inserter(signedOn, signedOn.end()));
    ASSERT_FALSE(signedOn.empty()) << "vostreld closed the launcher's signed-on link";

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
    EXPECT_TRUE(Includes(OpenSockets(installation.SessionServerPid()), signedOn))
        << "vostreld closed the launcher's signed-on link";
    EXPECT_EQ(RowCount(launcher->GetCompany()->ModulesRecordset(0, result)), "1");
    EXPECT_TRUE(result.isEmpty());
    EXPECT_TRUE(Includes(OpenSockets(installation.SessionServerPid()), signedOn)) << "the last query ended the link";
    program->LogOff();
    launcher->LogOff();
}

} // namespace
} // namespace kv::logond
