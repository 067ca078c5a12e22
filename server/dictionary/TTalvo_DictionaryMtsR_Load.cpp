// The readers that load an installation's dictionary: domains, servers, users, companies, roles,
// update sources, administrator accesses, processes, business-object files and the version.

#include "platform/sysinfo/TSPStringConnection.h"
#include "runtime/text/Text.h"
#include "server/dictionary/DictionaryStatements.h"
#include "server/dictionary/ReaderFrame.h"

#include <array>

namespace kv::dictionary {

namespace st = statements;

namespace {

// The only columns a server filter may name; Filter.Sql writes its condition from these and
// appends the values for its placeholders to `parameters`, in the order they appear.
constexpr std::array<std::string_view, 4> kServerFilterColumns = {"NombreServer", "DireccionIP", "DBMS",
                                                                  "ComponentesMTS"};

// ClaveBD travels enciphered in the dictionary; the loaded companies hold it in clear text.
void DecipherCompanyPasswords(Recordset& companies)
{
    // An empty recordset returns at once, so MoveFirst is only ever called on one that has rows.
    if (companies.RecordCount() == 0) return;
    for (companies.MoveFirst(); !companies.Eof(); companies.MoveNext()) {
        const Variant stored = companies.Value("ClaveBD");
        // Null, Empty and empty-text passwords stay as they are; only a non-empty cipher text is
        // deciphered.
        if (stored.isNull() || stored.isEmpty() || VarToStr(stored).empty()) continue;
        companies.setValue("ClaveBD", Variant(sysinfo::TSPStringConnection::DecryptConnectionStream(VarToStr(stored))));
        // Each row is written back before MoveNext, so the clear text is kept in the disconnected
        // recordset row by row.
        companies.Update();
    }
    // Leaves the cursor on the first row for the caller.
    companies.MoveFirst();
}

} // namespace

void TTalvo_DictionaryMtsR::GetDomainsInformation(Variant& Data, Variant& Value)
{
    // No caller texts are passed, so a failure's result carries an empty user, company and
    // terminal.
    Read("GetDomainsInformation", {}, Value, [&] {
        statement_ = st::kDomains;
        Data = OpenRecordset(statement_, adXactReadUncommitted, false, false);
    });
}

void TTalvo_DictionaryMtsR::GetServerInformation(const std::string& UserName, const std::string& CompanyName,
                                                 const std::string& TerminalName, const DictionaryCondition& Filter,
                                                 bool Shaped, Variant& Data, Variant& Value)
{
    Read("GetServerInformation", {UserName, CompanyName, TerminalName}, Value, [&] {
        std::vector<Variant> parameters;
        const std::string condition = Filter.Sql(kServerFilterColumns, parameters);
        // An empty condition adds no Where clause, so every server is read.
        const std::string where = condition.empty() ? "" : " Where " + condition;
        // The Where clause sits between head and tail in both forms; `Shaped` also makes
        // OpenRecordset connect with the data-shaped string.
        statement_ = Shaped ? st::kServersShapedHead + where + st::kServersShapedTail
                            : st::kServersPlainHead + where + st::kServersPlainTail;
        Data = OpenRecordset(statement_, adXactReadUncommitted, Shaped, false, std::move(parameters));
    });
}

void TTalvo_DictionaryMtsR::GetServersByType(const std::string& CallerText, bool DatabaseServer,
                                             bool ApplicationServer, Variant& Data, Variant& Value)
{
    // The one caller text goes in the terminal slot; user and company stay empty.
    Read("GetServersByType", {{}, {}, CallerText}, Value, [&] {
        // One statement per flag pair: DatabaseServer true and ApplicationServer false reads
        // kServersDatabase, both false reads kServersNeither.
        statement_ = DatabaseServer ? (ApplicationServer ? st::kServersBoth : st::kServersDatabase)
                                    : (ApplicationServer ? st::kServersApplication : st::kServersNeither);
        Data = OpenRecordset(statement_, adXactReadUncommitted, false, false);
    });
}

void TTalvo_DictionaryMtsR::GetInformationUsers(Variant& Data, Variant& Value)
{
    Read("GetInformationUsers", {}, Value, [&] {
        statement_ = st::kUsers;
        Data = OpenRecordset(statement_, adXactReadUncommitted, false, false);
    });
}

void TTalvo_DictionaryMtsR::GetInformationCompanies(Variant& Data, Variant& Value)
{
    Read("GetInformationCompanies", {}, Value, [&] {
        statement_ = st::kCompanies;
        // A shaped read, since the companies come with the rsCompanies chapter.
        Data = OpenRecordset(statement_, adXactReadUncommitted, true, false);
        // Passwords are deciphered only when Data actually holds a recordset; a failure while
        // deciphering reaches Read as the error result, with Data already set.
        if (RecordsetRef companies = VarToRecordsetRef(Data)) DecipherCompanyPasswords(*companies);
    });
}

void TTalvo_DictionaryMtsR::GetInformationRoles(Variant& Data, Variant& Value)
{
    Read("GetInformationRoles", {}, Value, [&] {
        statement_ = st::kRoles;
        Data = OpenRecordset(statement_, adXactReadUncommitted, false, false);
    });
}

void TTalvo_DictionaryMtsR::GetCompaniesToLoad(Variant& Data, Variant& Value)
{
    Read("GetInformationCompanies", {}, Value, [&] {
        statement_ = st::kCompanies;
        Data = OpenRecordset(statement_, adXactReadUncommitted, true, false);
    });
}

void TTalvo_DictionaryMtsR::GetRolesToLoad(Variant& Data, Variant& Value)
{
    Read("GetInformationRoles", {}, Value, [&] {
        statement_ = st::kRolesToLoad;
        Data = OpenRecordset(statement_, adXactReadUncommitted, false, false);
    });
}

void TTalvo_DictionaryMtsR::GetInformationUpdateSources(Variant& Data, Variant& Value)
{
    Read("GetInformationUpdateSources", {}, Value, [&] {
        statement_ = st::kUpdateSources;
        Data = OpenRecordset(statement_, adXactReadUncommitted, false, false);
    });
}

void TTalvo_DictionaryMtsR::GetInformationAdmAccess(Variant& Data, Variant& Value)
{
    Read("GetInformationAdmAccess", {}, Value, [&] {
        statement_ = st::kAdmAccess;
        Data = OpenRecordset(statement_, adXactReadUncommitted, false, false);
    });
}

void TTalvo_DictionaryMtsR::GetProcesses(const std::string& Modules, Variant& Data, Variant& Value)
{
    Read("GetProcesses", {}, Value, [&] {
        // ModuleListText raises EConvertError for a line that is no integer, which Read turns into
        // the error result; an empty Modules gives " (-1) ".
        statement_ = st::kProcessesHead + ModuleListText(Modules);
        Data = OpenRecordset(statement_, adXactReadUncommitted, false, false);
    });
}

// Reconnects with the plain string and runs through the work command as it stands: isolation level
// and FixAdoShape are left as the previous read set them.
void TTalvo_DictionaryMtsR::GetDllFiles(Variant& Data, Variant& Value)
{
    Read("GetDllFiles", {}, Value, [&] {
        // The schema check runs first because its answer picks the statement; it may connect by
        // itself before Reconnect reconnects.
        statement_ = st::DllFiles(IsNewDictionarySchema());
        Reconnect(false, nullptr);
        Data = Execute(statement_, {});
    });
}

void TTalvo_DictionaryMtsR::GetSystemVersion(std::string& Version, Variant& Value)
{
    Read("GetSystemVersion", {}, Value, [&] {
        statement_ = st::kSystemVersion;
        RecordsetRef rows = OpenQuery(statement_, adXactReadUncommitted);
        // Version stays empty when the query gives no recordset or no row; only the first row is
        // read.
        Version = rows && !rows->Eof() ? VarToStr(rows->Value("Version")) : std::string();
    });
}

} // namespace kv::dictionary
