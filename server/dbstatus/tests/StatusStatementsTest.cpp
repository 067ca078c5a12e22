// What SQL Server receives from the status check, byte for byte and in order. The statements are
// recorded as the check writes them, before the dialect pass adapts them to the SQLite database the
// test runs on (SQL Server itself runs them as written).

#include "runtime/data/connection/testing/TempFolder.h"
#include "server/dbstatus/DBStatusTexts.h"
#include "server/dbstatus/DatabaseStatusWriter.h"
#include "server/dbstatus/TKvVelmorDBStatus.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace kv::dbstatus {
namespace {

using Statements = std::vector<std::string>;

// A checker whose connection records each statement text it is given.
class RecordingCheck : public TKvVelmorDBStatus {
public:
    std::unique_ptr<Connection> OpenConnection() override
    {
        std::unique_ptr<Connection> connection = TKvVelmorDBStatus::OpenConnection();
        StatementRewriter adapt = connection->statementRewriter();
        connection->setStatementRewriter([this, adapt](std::string_view sql, DatabaseType type) {
            statements.emplace_back(sql);
            return adapt(sql, type);
        });
        return connection;
    }
    Statements statements;
};

// Each status function is called as the maintenance tool expects: three before the status is read,
// four after it, each series ended by its first failure; the check ends on master whatever it found.
TEST(StatusStatements, TheCheckCallsTheFunctionsInTheToolsOrderAndEndsOnMaster)
{
    const Statements before = {"select * from sysobjects where name = 'fn_DataProvider'", "SELECT dbo.fn_Attributes()",
                               "SELECT dbo.fn_AllowAccess()", "SELECT dbo.fn_GetAccess()"};
    const Statements after = {"SELECT dbo.fn_DataProvider()", "SELECT dbo.fn_DataProvider()",
                              "SELECT dbo.fn_GetErrors()", "SELECT dbo.fn_StructureInf()", "SELECT dbo.fn_GetAccess()",
                              "Use master"};
    const auto join = [](Statements a, const Statements& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    struct Case {
        const char* why;
        char letter;
        std::optional<std::string_view> dropped;
        Statements expected;
    };
    for (const Case& c : std::vector<Case>{
             {"sound", 'Z', std::nullopt, join(before, after)},
             {"faults found: the same calls, then the verdict", 'K', std::nullopt, join(before, after)},
             {"a missing function ends the first series", 'Z', kFnAllowAccess,
              join({before[0], before[1], before[2]}, after)},
             {"a missing function ends the second series", 'Z', kFnGetErrors,
              join(before, {after[0], after[1], after[2], after[5]})},
             {"no status function", 'Z', kFnDataProvider, {before[0], "Use master"}},
         }) {
        testing::TempFolder folder;
        const std::string connectionString = "Provider=SQLITE;Data Source=" + (folder / "empresa.db").string() + ";";
        {
            Connection writer(DatabaseType::SQLITE, connectionString);
            writer.Open();
            WriteDatabaseStatus(writer, c.letter);
            if (c.dropped) DropStatusFunction(writer, *c.dropped);
        }
        RecordingCheck check;
        try {
            check.CheckWithConnectionString(connectionString);
        } catch (const Exception&) {
        }
        EXPECT_EQ(check.statements, c.expected) << c.why;
    }
}

// AutoClose is asked for the string's database (its name quoted) and switched off only when it is on,
// then the connection leaves for master and closes. The database's answers are played here.
TEST(StatusStatements, AutoCloseIsSwitchedOffOnlyWhenOn)
{
    const std::string ask = "EXEC SP_DBOPTION @dbname = 'Empresa O''Neil', @optname = 'AutoClose'";
    const std::string off = ask + ", @optvalue = 'OFF'";
    struct Case { std::string catalog; std::string setting; Statements expected; };
    for (const Case& c : std::vector<Case>{
             {"Empresa O'Neil", "on", {ask, off, "use master"}},
             {"Empresa O'Neil", "ON", {ask, off, "use master"}},
             {"Empresa O'Neil", "off", {ask, "use master"}},
             {"", "on", {"use master"}},
         }) {
        Statements statements;
        Connection connection(DatabaseType::SQLITE, "Data Source=:memory:");
        connection.setStatementRewriter([&](std::string_view sql, DatabaseType) -> std::string {
            statements.emplace_back(sql);
            return sql == ask ? "SELECT '" + c.setting + "' AS CurrentSetting" : "SELECT 1";
        });
        connection.Open();
        TKvVelmorDBStatus::SwitchAutoCloseOff(connection, c.catalog);
        EXPECT_EQ(statements, c.expected) << c.catalog << " " << c.setting;
        EXPECT_EQ(connection.State(), adStateClosed) << c.catalog << " " << c.setting;
    }
}

} // namespace
} // namespace kv::dbstatus
