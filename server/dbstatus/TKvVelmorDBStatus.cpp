/*
 * Runs the company database status check done at sign-on. Check first tries to switch SQL Server's
 * AutoClose off on a separate connection. It then opens a read connection, and Examine finds
 * fn_DataProvider, reads its status text and judges the letter. The connection is always left on
 * master and closed. Around the read, the other status functions are called in fixed series whose
 * failures are swallowed. CheckDatabase makes a fresh checker for each call, so no state survives
 * between checks.
 */
#include "server/dbstatus/TKvVelmorDBStatus.h"

#include "platform/db/TKvDB.h"
#include "platform/sql/InstallDialect.h"
#include "runtime/data/ConnectionString.h"
#include "runtime/data/connection/Command.h"
#include "runtime/delphi/Delphi.h"
#include "runtime/text/Text.h"
#include "server/dbstatus/DBStatusDialect.h"
#include "server/dbstatus/DBStatusTexts.h"
#include "server/dbstatus/StatusText.h"

namespace kv {

using namespace dbstatus;

namespace {

RecordsetRef Query(Connection& connection, std::string sql)
{
    Command command(connection, std::move(sql));
    return command.Execute();
}

// Runs each status function in turn for the maintenance tool's sake; the first failure ends the
// series, and nothing of it reaches the caller.
void CallQuietly(Connection& connection, std::initializer_list<std::string_view> functions)
{
    // The try wraps the whole loop, so one failing call skips the rest of the series; only
    // std::exception descendants are swallowed.
    try {
        for (std::string_view function : functions) Query(connection, CallStatement(function));
    } catch (const std::exception&) {
    }
}

// Leaves the company database before disconnecting, so the session does not keep it in use (on
// SQL Server; the other databases have nothing to leave and run nothing).
void LeaveAndClose(Connection& connection, std::string_view useMaster)
{
    // A connection that is not open is left alone; otherwise Close runs on both paths, and a
    // failing use statement still reaches the caller after the close.
    if (connection.State() != adStateOpen) return;
    try {
        connection.Execute(useMaster);
    } catch (...) {
        connection.Close();
        throw;
    }
    connection.Close();
}

[[noreturn]] void RaiseVerdict(const std::string& letter)
{
    // Reached only for letters other than "Z"; the comparisons are exact, so "z", "X" or any other
    // byte ends in the data-check error.
    if (letter == kStatusNotChecked) throw EKvVelmorDBNotChecked(std::string(kMsgNotChecked));
    if (letter == kStatusCheckFailed) throw EKvVelmorDBCheckFailed(std::string(kMsgCheckFailed));
    if (letter == kStatusFailOnInstall) throw EKvVelmorDBFailOnInstall(std::string(kMsgFailOnInstall));
    throw EKvVelmorDBDataCheckError(std::string(kMsgDataCheckError));
}

} // namespace

void TKvVelmorDBStatus::CheckDatabase(const std::string& connectionString)
{
    TKvVelmorDBStatus checker;
    checker.CheckWithConnectionString(connectionString);
}

void TKvVelmorDBStatus::CheckWithConnectionString(const std::string& connectionString)
{
    StrConnection = connectionString;
    Check();
}

void TKvVelmorDBStatus::Check()
{
    // Runs before the read connection opens and on its own connection; its failures never stop the
    // check.
    DisableAutoClose(StrConnection);

    std::unique_ptr<Connection> connection;
    std::string failure;
    try {
        connection = OpenConnection();
        connection->Open();
    } catch (const std::exception& e) {
        failure = e.what();
    }
    // Covers both a throw from OpenConnection or Open, where failure holds its text, and an Open
    // that returned without opening, where failure stays empty and the message ends "()".
    if (!connection || connection->State() != adStateOpen)
        throw EKvVelmorLoginFailed(Format(kMsgLoginFailed, {failure}));

    try {
        Examine(*connection);
    } catch (...) {
        // A failing farewell is swallowed, so the exception from Examine is rethrown unchanged.
        try {
            LeaveAndClose(*connection, kSqlUseMasterAfterCheck);
        } catch (...) {
            // The verdict, not the farewell, is what the caller must see.
        }
        throw;
    }
    LeaveAndClose(*connection, kSqlUseMasterAfterCheck);
}

void TKvVelmorDBStatus::Examine(Connection& connection)
{
    // A RecordCount below one means no object named fn_DataProvider; on the other databases the
    // dialect pass asks their own catalogs.
    if (Query(connection, std::string(kSqlFindFunction) + SqlQuoted(kFnDataProvider))->RecordCount() < 1)
        throw EKvVelmorDBNoFunctionChecker(std::string(kMsgNoFunctionChecker));

    CallQuietly(connection, {kFnAttributes, kFnAllowAccess, kFnGetAccess});

    RecordsetRef status = Query(connection, CallStatement(kFnDataProvider));
    // Value(0) is the first column of the first row, the binary status value; a slice outside the
    // text or a non-numeric slice raises from StatusLetter.
    const std::string letter = StatusLetter(ByteArrayToText(status->Value(0)));

    CallQuietly(connection, {kFnDataProvider, kFnGetErrors, kFnStructureInf, kFnGetAccess});

    // The verdict is raised only after the trailing series, so the calls the tool expects run
    // whatever the letter.
    if (letter != kStatusSound) RaiseVerdict(letter);
}

std::unique_ptr<Connection> TKvVelmorDBStatus::OpenConnection()
{
    // Registration comes before the connection is made, so its dialect pass knows the
    // alternatives; later calls return at once.
    RegisterStatusAlternatives();
    if (StrConnection.empty())
        StrConnection = TKvDB::BuildConnectionString(ServerName, UserName, Password, DatabaseName, false, false);
    return CompanyReadConnection(StrConnection);
}

void TKvVelmorDBStatus::DisableAutoClose(const std::string& connectionString)
{
    try {
        const DatabaseType type = DatabaseTypeOfConnectionString(connectionString);
        // Only SQL Server's dialect has AutoClose; this is a plain connection, not the read-only
        // company connection.
        if (sql::DialectOf(type) != sql::SqlDialect::SqlServer) return;
        Connection connection(type, connectionString);
        connection.Open();
        SwitchAutoCloseOff(connection,
                           ConnectionString::parse(connectionString).valueOr({"Initial Catalog", "Database"}, ""));
    } catch (const std::exception&) {
        // A database that refuses the option keeps it; the check itself says whether it can be used.
    }
}

void TKvVelmorDBStatus::SwitchAutoCloseOff(Connection& connection, const std::string& catalog)
{
    if (!catalog.empty()) {
        const std::string option =
            std::string(kSqlDbOption) + SqlQuoted(catalog) + std::string(kSqlOptName) + SqlQuoted(kAutoCloseOption);
        RecordsetRef setting = Query(connection, option);
        // For example, a CurrentSetting of "ON" lowers to "on", and the same statement runs again
        // with @optvalue = 'OFF' appended.
        if (text::asciiLower(setting->Value(kCurrentSettingField).toString()) == "on")
            connection.Execute(option + std::string(kSqlOptValueOff));
    }
    LeaveAndClose(connection, kSqlUseMasterAfterOption);
}

std::string TKvVelmorDBStatus::ByteArrayToText(const Variant& bytes)
{
    const SafeArray& array = bytes.deref().array();
    std::string latin1;
    // A byte array is copied whole; any other element type is narrowed one element at a time
    // through toUInt8.
    if (array.elementType() == VT_UI1) {
        latin1 = array.byteView();
    } else {
        latin1.reserve(array.elementCount());
        for (std::size_t i = 0; i < array.elementCount(); ++i)
            latin1 += static_cast<char>(array.getFlat(i).toUInt8());
    }
    // Widening keeps one character per byte: 0xDA becomes two UTF-8 bytes, which StatusLetter
    // narrows back to a single byte before counting positions.
    return text::latin1ToUtf8(latin1);
}

} // namespace kv
