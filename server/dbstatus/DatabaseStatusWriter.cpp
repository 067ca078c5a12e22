/*
 * Builds, for each database type, the statements that replace or remove a status function whose
 * answer is a fixed byte value, and runs them unchanged. A name is checked first and becomes a
 * drop-then-create list. That list runs with the connection's rewriter set aside, inside a
 * transaction of its own when none is open. WriteDatabaseStatus calls WriteStatusFunction once per
 * entry of kStatusFunctions, in that order.
 */
#include "server/dbstatus/DatabaseStatusWriter.h"

#include "runtime/core/Exceptions.h"
#include "server/dbstatus/DBStatusTexts.h"
#include "server/dbstatus/StatusText.h"

#include <string>
#include <vector>

namespace kv::dbstatus {

namespace {

// The name is pasted into SQL unquoted, so only ASCII letters, digits and underscores pass: "fn_X"
// passes, while "", "1fn" and "fn-X" fail.
bool IsPlainIdentifier(std::string_view name)
{
    if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

std::string CheckedName(std::string_view name)
{
    if (!IsPlainIdentifier(name))
        throw EInvalidArgument("Nombre de función de estado no válido: " + std::string(name));
    return std::string(name);
}

// Each byte becomes two upper-case hex digits, high nibble first: "Z" (0x5A) gives "5A". An empty
// value gives "", which becomes an empty binary literal in each dialect.
std::string Hex(std::string_view bytes)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (unsigned char b : bytes) {
        hex += kDigits[b >> 4];
        hex += kDigits[b & 0x0F];
    }
    return hex;
}

// SQL Server and ODBC share the statement after the switch; its IF OBJECT_ID guard, like the IF
// EXISTS forms, makes a missing function no error.
std::vector<std::string> DropStatements(DatabaseType type, const std::string& name)
{
    switch (type) {
    case DatabaseType::PGSQL: return {"DROP FUNCTION IF EXISTS dbo." + name + "()"};
    case DatabaseType::SQLITE: return {"DROP VIEW IF EXISTS " + name};
    case DatabaseType::MSSQL:
    case DatabaseType::ODBC: break;
    }
    return {"IF OBJECT_ID(N'dbo." + name + "') IS NOT NULL DROP FUNCTION dbo." + name};
}

std::vector<std::string> WriteStatements(DatabaseType type, const std::string& name, std::string_view value)
{
    const std::string hex = Hex(value);
    std::vector<std::string> statements = DropStatements(type, name);
    switch (type) {
    case DatabaseType::PGSQL:
        // The schema statement is put before the drop, so both the drop and the create name an
        // existing schema dbo.
        statements.insert(statements.begin(), "CREATE SCHEMA IF NOT EXISTS dbo");
        // The $status$ dollar quotes hold the body, so the single quotes around the hex need no
        // doubling.
        statements.push_back("CREATE FUNCTION dbo." + name + "() RETURNS bytea LANGUAGE sql AS $status$ SELECT decode('" +
                             hex + "', 'hex') $status$");
        return statements;
    case DatabaseType::SQLITE:
        // The view's one column takes the function's own name, and the check reads it as column 0
        // of "SELECT * FROM fn_X".
        statements.push_back("CREATE VIEW " + name + " AS SELECT X'" + hex + "' AS " + name);
        return statements;
    case DatabaseType::MSSQL:
    case DatabaseType::ODBC: break;
    }
    statements.push_back("CREATE FUNCTION dbo." + name + "() RETURNS varbinary(max) AS BEGIN RETURN 0x" + hex + " END");
    return statements;
}

// Runs the statements as written, in one transaction unless the caller already has one.
void RunNative(Connection& connection, const std::vector<std::string>& statements)
{
    // The rewriter would treat these native statements as SQL Server text; it is taken out here
    // and put back on both the success and the failure path.
    StatementRewriter rewriter = connection.statementRewriter();
    connection.setStatementRewriter({});
    // Only a transaction begun here is committed or rolled back; within a caller's transaction, a
    // failure leaves the rollback to the caller.
    const bool own = !connection.InTransaction();
    try {
        if (own) connection.BeginTrans();
        for (const std::string& sql : statements) connection.Execute(sql);
        if (own) connection.CommitTrans();
    } catch (...) {
        // InTransaction is asked again because the failure may have come from BeginTrans itself,
        // or the transaction may already have ended.
        if (own && connection.InTransaction()) {
            try {
                connection.RollbackTrans();
            } catch (...) {
                // The statement's own failure is the one to report.
            }
        }
        connection.setStatementRewriter(std::move(rewriter));
        throw;
    }
    connection.setStatementRewriter(std::move(rewriter));
}

} // namespace

void WriteDatabaseStatus(Connection& connection, char letter)
{
    // fn_DataProvider gets the status text; the other five get an empty value, since the check
    // only calls them and never reads them.
    for (std::string_view function : kStatusFunctions)
        WriteStatusFunction(connection, function, function == kFnDataProvider ? MakeStatusText(letter) : std::string());
}

void WriteStatusFunction(Connection& connection, std::string_view name, std::string_view value)
{
    RunNative(connection, WriteStatements(connection.Type(), CheckedName(name), value));
}

void DropStatusFunction(Connection& connection, std::string_view name)
{
    RunNative(connection, DropStatements(connection.Type(), CheckedName(name)));
}

} // namespace kv::dbstatus
