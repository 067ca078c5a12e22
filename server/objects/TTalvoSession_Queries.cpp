// What a signed-on user may see and what the installation holds: companies, modules and menus,
// the metadata of masks, datasets, fields, look-ups and business objects, the program files for
// terminals, and the installation's version, servers, update sources and product.

#include "server/objects/TTalvoSession.h"

#include "platform/db/TKvDB.h"
#include "platform/result/PlatformExceptions.h"
#include "platform/sysinfo/TKvSysInfoGateWay.h"
#include "runtime/complus/ObjectContext.h"
#include "runtime/data/connection/Command.h"
#include "runtime/data/connection/Connection.h"
#include "runtime/text/Text.h"
#include "server/dbstatus/DBStatusDialect.h"
#include "server/objects/ITalvoData.h"
#include "server/objects/TTalvoSessionCalls.h"
#include "server/objects/TTalvoSessionDispatch.h"
#include "server/system/InstallationModules.h"

namespace kv::objects {

using dictionary::TTalvo_DictionaryMtsR;

namespace {

// Modules that only make sense for a branch office, or only for the head office, of a company.
constexpr std::int32_t BranchModule = 10010;
// ModuleToHide returns one of these two numbers, and DeleteModuleRows removes every module row
// that carries it.
constexpr std::int32_t HeadOfficeModule = 10024;
// ReadBranchNumbers reads only the first row of this result; any further rows are ignored.
constexpr const char* BranchTableQuery = "SELECT NRO_SUCURS, SUCUR_CCEN FROM CTA107";

// -1 for a number the company database did not give.
struct BranchNumbers {
    // Kept at -1 unless a row was read. NumberOrZero turns a null column into 0, so 0 means the
    // column was read but empty, and -1 means nothing was read.
    std::int32_t branch = -1;
    std::int32_t headOffice = -1;
};

// The platform's own administration menus, which every installation has.
bool IsAdministrationModule(std::int32_t module)
{
    // GetMenuItems sends these two numbers to GetMenuItemsAdm, which is given no user, company,
    // terminal, filter or web flag.
    return module == 50 || module == 51;
}

std::int32_t NumberOrZero(const Variant& value)
{
    // Null and empty both give 0. A NULL SUCUR_CCEN, for example, becomes 0, which ModuleToHide
    // then counts as not a branch.
    return value.isNull() || value.isEmpty() ? 0 : value.toInt32();
}

// The company database may be of any type its connection string names; no answer leaves -1. A
// missing database is not made by reading it.
BranchNumbers ReadBranchNumbers(const std::string& connectionString)
{
    BranchNumbers numbers;
    // Any exception, from opening the connection to reading a column, lands in the catch, which
    // returns a default record. Both numbers are then -1, even if the first had already been read.
    try {
        const std::unique_ptr<Connection> company = dbstatus::CompanyReadConnection(connectionString);
        Connection& connection = *company;
        connection.Open();
        Command command(connection, BranchTableQuery);
        const RecordsetRef rows = command.Execute();
        // A missing recordset, one that is not open, or one with no rows leaves both numbers at
        // -1.
        if (rows && rows->State() == adStateOpen && !rows->Eof()) {
            numbers.branch = NumberOrZero(rows->Value("NRO_SUCURS"));
            numbers.headOffice = NumberOrZero(rows->Value("SUCUR_CCEN"));
        }
    } catch (...) {
        return {};
    }
    return numbers;
}

// A company that is a real branch (two known, different, non-zero numbers) has no use for the
// branch-only module's counterpart; every other company is treated as the head office.
std::int32_t ModuleToHide(const BranchNumbers& numbers)
{
    // Worked cases: branch 3 with head office 1 is a branch and gives 10010; 1 with 1 gives 10024;
    // 3 with 0, or any -1, also gives 10024.
    const bool known = numbers.branch != -1 && numbers.headOffice != -1;
    const bool isBranch = known && numbers.branch != numbers.headOffice && numbers.branch != 0 && numbers.headOffice != 0;
    return isBranch ? BranchModule : HeadOfficeModule;
}

void DeleteModuleRows(Recordset& modules, std::int32_t module)
{
    // Returns early on an empty recordset, so MoveFirst is never called on it.
    if (modules.RecordCount() == 0) return;
    // Module numbers are compared through NumberOrZero, so a null number counts as 0 and matches
    // neither module constant. Every matching row is deleted, not just the first.
    for (modules.MoveFirst(); !modules.Eof(); modules.MoveNext())
        if (NumberOrZero(modules.Value("NumeroModulo")) == module) modules.Delete();
}

// Terminals fetch only the log-on server program, as a plain non-registered file in their own
// folder, and the update administrator program as the dictionary lists it.
void KeepTerminalPrograms(Recordset& files)
{
    if (files.RecordCount() == 0) return;
    for (files.MoveFirst(); !files.Eof(); files.MoveNext()) {
        const std::string name = text::upper(text::trim(VarToStr(files.Value("NombreArchivo"))));
        // Names are trimmed and upper-cased before the comparison, so " talvocli.exe" matches too.
        if (name == "TALVOCLI.EXE") {
            files.setValue("DirectorioCliente", Variant("DAS"));
            files.setValue("MinimaVersionSoportada", Variant("0.0.0.0"));
            files.setValue("Registrable", Variant("N"));
            files.Update();
        } else if (name != "TALVOUPDATEADMINISTRATOR.EXE") {
            // Every row other than the two named programs is deleted.
            files.Delete();
        }
    }
}

Variant ClonedRecordset(const Variant& source)
{
    // A variant that holds no recordset, such as an empty one, is returned unchanged. Otherwise
    // the caller receives what CloneRecordset makes of it, wrapped in a new Variant.
    const RecordsetRef rows = VarToRecordsetRef(source);
    if (!rows) return source;
    return Variant(ObjectRef(TTalvoRecordset::CloneRecordset(*rows)));
}

// The password of an update source is handed only to trusted callers: a program of the service's
// own account or of a trusted group, or a peer server that proved the installation's key. A proven
// identity is not enough: any local account has one on the Unix socket, before signing on. The
// password travels nowhere else, logs included.
bool CallerMayReadUpdatePasswords()
{
    const ObjectContext* context = ObjectContext::Current();
    // With no current context there is no trust, so code running outside an object context never
    // receives update passwords.
    return context && context->IsTrusted();
}

void BlankUpdatePasswords(const Variant& sources)
{
    const RecordsetRef rows = VarToRecordsetRef(sources);
    if (!rows || rows->RecordCount() == 0) return;
    // A recordset without the ClaveFTP_HTTP field, or an empty one, is handed back as it is.
    const int password = TKvDB::FieldIndex(rows, "ClaveFTP_HTTP");
    if (password < 0) return;
    // Committed, so the password is not kept either as an original value of a pending change.
    for (rows->MoveFirst(); !rows->Eof(); rows->MoveNext())
        rows->setCommittedValueAt(rows->Bookmark(), password, Variant(""));
    // Puts the cursor back on the first row, since the loop leaves it at Eof.
    rows->MoveFirst();
}

std::string ProductSystemType(const std::string& tipoSistema)
{
    // The match ignores case: "g" gives "GESTION", "i" gives "ESTUDIOS_CONTABLES" and "p" gives
    // "PUNTO_VENTA". Any other text comes back upper-cased, so "x" returns as "X".
    const std::string type = text::upper(tipoSistema);
    if (type == "G") return "GESTION";
    if (type == "I") return "ESTUDIOS_CONTABLES";
    if (type == "P") return "PUNTO_VENTA";
    return type;
}

} // namespace

// ---- Helpers ------------------------------------------------------------------------------------

void TTalvoSession::DictionaryMethod(std::string errorName, Variant& Value, const DictionaryRead& read)
{
    // Passing an empty method name keeps the frame's own entry and exit texts.
    DictionaryMethod("", std::move(errorName), Value, read);
}

// The log names the method; the error result keeps the method's own error name where they differ.
void TTalvoSession::DictionaryMethod(const std::string& methodName, std::string errorName, Variant& Value,
                                     const DictionaryRead& read)
{
    MethodFrame frame = Frame(std::move(errorName), FrameKind::Module);
    // Only the log texts change. GetFiles2, for example, logs as TTalvoSession.GetFiles2 while its
    // error result still names GetFiles.
    if (!methodName.empty()) frame.entryText = frame.exitText = "TTalvoSession." + methodName;
    // The installation comes from Get_HlNumber, so a blank one is logged before the dictionary is
    // opened.
    RunFrame(frame, Value, [&] { ReadDictionary(Get_HlNumber(), read); });
}

void TTalvoSession::ReadDictionary(const std::string& installation, const DictionaryRead& read)
{
    // The module is opened for the given installation before the read runs. The read fills a
    // single result, which is checked once afterwards, so a read making several calls must check
    // the earlier ones itself, as GetMetaInformation does.
    OpenDictionaryModule(installation);
    Variant result;
    read(*DictionaryModule, result);
    CheckVResult(result);
}

Variant TTalvoSession::InstallationProperty(const std::string& installation, enData data)
{
    Variant property;
    Variant result;
    WithDataObject([&](ITalvoData& object) { object.GetPropertyValue(installation, data, property, result); });
    CheckVResult(result);
    return property;
}

std::string TTalvoSession::CompanyConnection(std::int32_t companyId)
{
    try {
        // GetInformationForCompany receives the whole session text as the session, Password
        // included.
        std::string text = SessionToText();
        std::string name;
        std::string connection;
        std::string shaped;
        Variant result;
        WithDataSecurity([&](ITalvoDataSecurity& data) {
            // Of the three texts it fills, only the connection string is used; the company name
            // and the shaped connection are dropped.
            data.GetInformationForCompany(text, companyId, name, connection, shaped, result);
        });
        CheckVResult(result);
        return connection;
    } catch (...) {
        // Any failure gives an empty string, which is still handed on to ReadBranchNumbers. If
        // that read fails too, the company is treated as the head office.
        return {};
    }
}

void TTalvoSession::HideBranchModules(std::int32_t companyId, const Variant& modules) noexcept
{
    try {
        // Company ids below 1, 0 included, skip the branch check entirely, and the list keeps both
        // modules.
        if (companyId < 1) return;
        const RecordsetRef rows = VarToRecordsetRef(modules);
        if (!rows) return;
        // The company id gives the connection string, that gives the branch numbers, and those
        // give the module whose rows are deleted from the same recordset the caller gets back.
        DeleteModuleRows(*rows, ModuleToHide(ReadBranchNumbers(CompanyConnection(companyId))));
    } catch (...) {
        // The list stays as the dictionary gave it.
    }
}

// ---- Methods that name a session ------------------------------------------------------------------

void TTalvoSession::GetUserCompanies(const std::string& ClientDescriptor, Variant& aCompanies, Variant& Value)
{
    DescriptorMethod(
        Frame("GetUserCompanies"), ClientDescriptor, Value,
        [&] {
            // Uses Session.HlNumber directly rather than Get_HlNumber, so a blank installation
            // number is not logged on this path.
            ReadDictionary(Session.HlNumber, [&](TTalvo_DictionaryMtsR& module, Variant& result) {
                // Rebuilds the qualified user from the two fields: domain "DOMINIO" and user "ana"
                // give "DOMINIO\ana", with the backslash that Set_Domain removed put back.
                module.GetUserCompanies(Session.Domain + "\\" + Session.UserName, aCompanies, result);
            });
        },
        [&](ServerObject& remote, const std::string& descriptor) {
            // The second lambda forwards the call, with the descriptor it receives, to the remote
            // ITalvoSession. That call writes the caller's Value itself instead of going through
            // CheckVResult.
            As<ITalvoSession>(remote).GetUserCompanies(descriptor, aCompanies, Value);
        });
}

// The module numbers handed to the readers are those of the installation's root menu options, the
// same list the dictionary load uses for the processes.
void TTalvoSession::GetModules(const std::string& ClientDescriptor, Variant& aModules, Variant& Value)
{
    DescriptorMethod(
        Frame("GetModules"), ClientDescriptor, Value,
        [&] {
            ReadDictionary(Session.HlNumber, [&](TTalvo_DictionaryMtsR& module, Variant& result) {
                // Unlike GetUserCompanies, this reader is given the bare user name, along with the
                // company, the terminal and both ids.
                module.GetModules(Session.UserName, Session.CompanyName, Session.TerminalName, Session.IdUsuario,
                                  Session.IdCompany, system::InstallationModules(module), aModules, result);
            });
            // Runs after the dictionary read and only on the local path, editing aModules in
            // place. Any failure there is swallowed, so the modules already read are still
            // returned.
            HideBranchModules(Session.IdCompany, aModules);
        },
        [&](ServerObject& remote, const std::string& descriptor) {
            As<ITalvoSession>(remote).GetModules(descriptor, aModules, Value);
        });
}

void TTalvoSession::GetMenuItems(const std::string& ClientDescriptor, std::int32_t NroModule, const Variant& Filter,
                                 bool IsTalvoWeb, Variant& aMenuItems, Variant& Value)
{
    DescriptorMethod(
        Frame("GetMenuItems"), ClientDescriptor, Value,
        [&] {
            ReadDictionary(Session.HlNumber, [&](TTalvo_DictionaryMtsR& module, Variant& result) {
                const std::string modules = system::InstallationModules(module);
                // Administration menus ignore Filter and IsTalvoWeb, since GetMenuItemsAdm takes
                // neither.
                if (IsAdministrationModule(NroModule))
                    module.GetMenuItemsAdm(NroModule, modules, aMenuItems, result);
                else
                    module.GetMenuItems(Session.UserName, Session.CompanyName, Session.TerminalName,
                                        Session.IdUsuario, Session.IdCompany, NroModule, Filter, IsTalvoWeb, modules,
                                        aMenuItems, result);
            });
        },
        [&](ServerObject& remote, const std::string& descriptor) {
            As<ITalvoSession>(remote).GetMenuItems(descriptor, NroModule, Filter, IsTalvoWeb, aMenuItems, Value);
        });
}

// Its entry line is written before Value is cleared, so the frame logs it here itself.
void TTalvoSession::GetLCNServerInformation(const std::string& ClientDesciptor, const std::string& LCN,
                                            const std::string& TipoObjNegocio, std::string& aDllName,
                                            std::string& aProgId, std::string& aClassGuid, Variant& Value)
{
    MethodFrame frame = Frame("GetLCNServerInformation");
    // With the frame's logging switched off, the start and end lines are not written twice.
    frame.logged = false;
    const std::string logText = "TTalvoSession." + frame.errorName;
    ObjectLog().WriteLog(ltStart, logText);
    DescriptorMethod(
        frame, ClientDesciptor, Value,
        [&] {
            Variant result;
            WithDataObject([&](ITalvoData& data) {
                // The data object takes the business-object type before the LCN, the reverse of
                // this method's own order.
                data.GetLCNServerInformation(Session.HlNumber, TipoObjNegocio, LCN, aDllName, aProgId, aClassGuid,
                                             result);
            });
            CheckVResult(result);
        },
        [&](ServerObject& remote, const std::string& descriptor) {
            As<ITalvoSession>(remote).GetLCNServerInformation(descriptor, LCN, TipoObjNegocio, aDllName, aProgId,
                                                              aClassGuid, Value);
        });
    // Written after DescriptorMethod returns, on the local and the remote path alike.
    ObjectLog().WriteLog(ltDown, logText);
}

// ---- Methods on the installation put into the activation ------------------------------------------

void TTalvoSession::GetMetaInformation(Variant& rsAllMasks, Variant& rsCompanyConfig, Variant& rsAdditionalField,
                                       Variant& Value)
{
    DictionaryMethod("GetMetaInformation", "GetMask", Value, [&](TTalvo_DictionaryMtsR& module, Variant& result) {
        // Masks and company configuration are read with an empty filter.
        module.GetAllMasks({}, rsAllMasks, result);
        // All three calls reuse the same result variable, so the first two are checked at once,
        // before the next call overwrites them; ReadDictionary checks the third.
        CheckVResult(result);
        module.GetCompanyConfig({}, rsCompanyConfig, result);
        CheckVResult(result);
        module.GetDatasetsForAdditionalFields(rsAdditionalField, result);
    });
}

void TTalvoSession::GetBusinessObjects(Variant& FisicalComponents, Variant& LogicalComponents, Variant& Value)
{
    // The two-argument overload sets no method name, so this method logs under the frame's default
    // text.
    DictionaryMethod("GetBusinessObjects", Value, [&](TTalvo_DictionaryMtsR& module, Variant& result) {
        module.GetBusinessObjects(FisicalComponents, LogicalComponents, result);
    });
}

void TTalvoSession::GetProcessMetaInfo(Variant& rsMetaInfo, Variant& Value)
{
    DictionaryMethod("GetProcessMetaInfo", Value, [&](TTalvo_DictionaryMtsR& module, Variant& result) {
        module.GetProcessMetaInfo(rsMetaInfo, result);
    });
}

void TTalvoSession::GetProcessLookUpInfo(const Variant& Filter, Variant& Data, Variant& Value)
{
    DictionaryMethod("GetProcessLookUpInfo", Value, [&](TTalvo_DictionaryMtsR& module, Variant& result) {
        module.GetProcessLookUpInfo(Filter, Data, result);
    });
}

void TTalvoSession::GetSystemTable(const Variant& Filter, Variant& Table, Variant& Value)
{
    DictionaryMethod("GetSystemTable", Value,
                     [&](TTalvo_DictionaryMtsR& module, Variant& result) { module.GetSystemTable(Filter, Table, result); });
}

void TTalvoSession::GetToolbarMenu_rs(std::int32_t IDOpcionMenu, Variant& Data, Variant& Value)
{
    // Logged as GetToolbarMenu_rs, with errors named GetToolbarMenu; the dictionary call is
    // GetToolbarMenuInfo.
    DictionaryMethod("GetToolbarMenu_rs", "GetToolbarMenu", Value, [&](TTalvo_DictionaryMtsR& module, Variant& result) {
        module.GetToolbarMenuInfo(IDOpcionMenu, Data, result);
    });
}

void TTalvoSession::GetDatasets_rs(const std::string& DatasetName, Variant& Data, Variant& Value)
{
    DictionaryMethod("GetDatasets_rs", Value, [&](TTalvo_DictionaryMtsR& module, Variant& result) {
        module.GetDatasets_rs(DatasetName, Data, result);
    });
}

void TTalvoSession::GetFields_rs(const std::string& DatasetName, Variant& Data, Variant& Value)
{
    DictionaryMethod("GetFields_rs", Value, [&](TTalvo_DictionaryMtsR& module, Variant& result) {
        module.GetFields_rs(DatasetName, Data, result);
    });
}

void TTalvoSession::GetAsociatedProcesses_rs(std::int32_t IDOpcionMenu, Variant& Data, Variant& Value)
{
    DictionaryMethod("GetAsociatedProcesses_rs", Value, [&](TTalvo_DictionaryMtsR& module, Variant& result) {
        module.GetAsociatedProcesses_rs(IDOpcionMenu, Data, result);
    });
}

void TTalvoSession::GetLookupFields_rs(const std::string& LogicalCompName, const std::string& TableName, Variant& Data,
                                       Variant& Value)
{
    DictionaryMethod("GetLookupFields_rs", Value, [&](TTalvo_DictionaryMtsR& module, Variant& result) {
        module.GetLookupFields_rs(LogicalCompName, TableName, Data, result);
    });
}

void TTalvoSession::GetFiles(Variant& FileList, Variant& Value)
{
    DictionaryMethod("GetFiles", Value, [&](TTalvo_DictionaryMtsR& module, Variant& result) {
        Variant files;
        module.GetFilesList(files, result);
        CheckVResult(result);
        // The list is checked before the copy is made, so a failed read never reaches FileList.
        // The terminal filter then works on FileList only, never on files.
        FileList = ClonedRecordset(files);
        // Skipped when the dictionary gave no recordset, leaving FileList as ClonedRecordset
        // returned it.
        if (const RecordsetRef copy = VarToRecordsetRef(FileList)) KeepTerminalPrograms(*copy);
    });
}

void TTalvoSession::GetFiles2(Variant& FileList, Variant& Value)
{
    DictionaryMethod("GetFiles2", "GetFiles", Value, [&](TTalvo_DictionaryMtsR& module, Variant& result) {
        Variant files;
        module.GetFilesList(files, result);
        CheckVResult(result);
        // The same read as GetFiles but without KeepTerminalPrograms, so every listed file is
        // returned; errors are named GetFiles.
        FileList = ClonedRecordset(files);
    });
}

// ---- Methods on a named installation --------------------------------------------------------------
// GetSystemVersion, GetServers and GetUpdateSources name the installation they were asked about in
// their error results: the activation ends with the call, so it may hold that one meanwhile.

// Its entry line is written before Value is cleared, so the frame logs it here itself.
void TTalvoSession::GetSystemVersion(const std::string& HlNumber, std::string& aSystemVersion, Variant& Value)
{
    MethodFrame frame = Frame("GetSystemVersion", FrameKind::Installation);
    frame.logged = false;
    const std::string logText = "TTalvoSession." + frame.errorName;
    ObjectLog().WriteLog(ltStart, logText);
    RunFrame(frame, Value, [&] {
        // The activation's installation is set from the argument first, and the property is read
        // for that same argument.
        Set_HlNumber(HlNumber);
        aSystemVersion = VarToStr(InstallationProperty(HlNumber, spSystemVersion));
    });
    ObjectLog().WriteLog(ltDown, logText);
}

void TTalvoSession::GetServers(const std::string& HlNumber, Variant& ServersList, Variant& Value)
{
    RunFrame(Frame("GetServers", FrameKind::Installation), Value, [&] {
        Set_HlNumber(HlNumber);
        // The server list is passed on just as the data object gave it.
        ServersList = InstallationProperty(HlNumber, spServers);
    });
}

void TTalvoSession::GetUpdateSources(const std::string& HlNumber, Variant& UpdateSources, Variant& Value)
{
    RunFrame(Frame("GetUpdateSources", FrameKind::Installation), Value, [&] {
        Set_HlNumber(HlNumber);
        Variant sources = InstallationProperty(HlNumber, spUpdateSources);
        // For untrusted callers, passwords are blanked in the returned recordset itself before it
        // reaches UpdateSources; trusted callers get it untouched.
        if (!CallerMayReadUpdatePasswords()) BlankUpdatePasswords(sources);
        UpdateSources = std::move(sources);
    });
}

void TTalvoSession::GetProductInfo(const std::string& HlNumber, std::string& SystemType, std::string& CountryCode,
                                   std::string& Category, Variant& Value)
{
    RunFrame(Frame("GetProductInfo", FrameKind::Installation), Value, [&] {
        // Unlike the three methods above, this one leaves the activation's installation number as
        // it was and reads the product record straight from the system-information gateway.
        const auto record = sysinfo::TKvSysInfoGateWay::SysServerNewInstance(HlNumber);
        SystemType = ProductSystemType(record->TipoSistema());
        // Country and category are upper-cased, so "ar" comes back as "AR".
        CountryCode = text::upper(record->CountryCustomization());
        Category = text::upper(record->Category());
    });
}

// ---- Late binding -------------------------------------------------------------------------------

namespace sessiondispatch {

namespace {

// A method of kind M answering one recordset: Method(var Data, var Value).
using DataOut = void (S::*)(Variant&, Variant&);

DispatchHandler dataOut(DataOut method)
{
    return [method](IDispatchObj& self, Args a) {
        // Argument 0 is in and out: its incoming value seeds Data, and the method's Data is
        // written back to it, with Value written to argument 1.
        Variant data = initial<Variant>(a, 0);
        Variant value;
        (static_cast<S&>(self).*method)(data, value);
        out(a, 0, data);
        out(a, 1, value);
        // The dispatch call itself returns an empty Variant; results travel only through the
        // by-reference arguments.
        return Variant();
    };
}

// Method(input, var Data, var Value), the input converted to T.
template <class T>
DispatchHandler inDataOut(void (S::*method)(T, Variant&, Variant&))
{
    using Input = std::remove_cvref_t<T>;
    // Input drops const and reference from T, so a const std::string& parameter is read from
    // argument 0 as a std::string. Data sits at 1 and Value at 2.
    return [method](IDispatchObj& self, Args a) {
        Variant data = initial<Variant>(a, 1);
        Variant value;
        (static_cast<S&>(self).*method)(a.get<Input>(0), data, value);
        out(a, 1, data);
        out(a, 2, value);
        return Variant();
    };
}

void addDescriptorMembers(Table& table)
{
    // The number before the handler is the argument count: descriptor, list and Value make 3.
    table.add(ds::GetUserCompanies, "GetUserCompanies", DISPATCH_METHOD, 3, oneOut<Variant>(&S::GetUserCompanies));
    table.add(ds::GetModules, "GetModules", DISPATCH_METHOD, 3, oneOut<Variant>(&S::GetModules));
    table.method(ds::GetMenuItems, "GetMenuItems", 6, [](S& s, Args a) {
        Variant items = initial<Variant>(a, 4);
        Variant value;
        // Filter, at argument 2, is passed on raw without conversion. The items at 4 are seeded
        // from the caller and written back.
        s.GetMenuItems(a.get<std::string>(0), a.get<std::int32_t>(1), a[2], a.get<bool>(3), items, value);
        out(a, 4, items);
        out(a, 5, value);
    });
    table.method(ds::GetLCNServerInformation, "GetLCNServerInformation", 7, [](S& s, Args a) {
        std::string dll = initial<std::string>(a, 3);
        std::string progId = initial<std::string>(a, 4);
        std::string classGuid = initial<std::string>(a, 5);
        Variant value;
        s.GetLCNServerInformation(a.get<std::string>(0), a.get<std::string>(1), a.get<std::string>(2), dll, progId,
                                  classGuid, value);
        // The three names are written back as string Variants, with Value last at 6.
        out(a, 3, Variant(dll));
        out(a, 4, Variant(progId));
        out(a, 5, Variant(classGuid));
        out(a, 6, value);
    });
}

void addDictionaryMembers(Table& table)
{
    // Positions 0 to 2 carry the three recordsets in the method's own order, with Value at 3.
    table.method(ds::GetMetaInformation, "GetMetaInformation", 4, [](S& s, Args a) {
        Variant masks = initial<Variant>(a, 0);
        Variant config = initial<Variant>(a, 1);
        Variant additional = initial<Variant>(a, 2);
        Variant value;
        s.GetMetaInformation(masks, config, additional, value);
        out(a, 0, masks);
        out(a, 1, config);
        out(a, 2, additional);
        out(a, 3, value);
    });
    table.method(ds::GetBusinessObjects, "GetBusinessObjects", 3, [](S& s, Args a) {
        Variant fisical = initial<Variant>(a, 0);
        Variant logical = initial<Variant>(a, 1);
        Variant value;
        s.GetBusinessObjects(fisical, logical, value);
        out(a, 0, fisical);
        out(a, 1, logical);
        out(a, 2, value);
    });
    // Members whose only input is the Data argument use dataOut. Those with one input ahead of
    // Data use inDataOut, typed to the method's parameter.
    table.add(ds::GetProcessMetaInfo, "GetProcessMetaInfo", DISPATCH_METHOD, 2, dataOut(&S::GetProcessMetaInfo));
    table.add(ds::GetFiles, "GetFiles", DISPATCH_METHOD, 2, dataOut(&S::GetFiles));
    table.add(ds::GetFiles2, "GetFiles2", DISPATCH_METHOD, 2, dataOut(&S::GetFiles2));
    table.add(ds::GetProcessLookUpInfo, "GetProcessLookUpInfo", DISPATCH_METHOD, 3,
              inDataOut<const Variant&>(&S::GetProcessLookUpInfo));
    table.add(ds::GetSystemTable, "GetSystemTable", DISPATCH_METHOD, 3, inDataOut<const Variant&>(&S::GetSystemTable));
    table.add(ds::GetToolbarMenu_rs, "GetToolbarMenu_rs", DISPATCH_METHOD, 3,
              inDataOut<std::int32_t>(&S::GetToolbarMenu_rs));
    table.add(ds::GetDatasets_rs, "GetDatasets_rs", DISPATCH_METHOD, 3,
              inDataOut<const std::string&>(&S::GetDatasets_rs));
    table.add(ds::GetFields_rs, "GetFields_rs", DISPATCH_METHOD, 3, inDataOut<const std::string&>(&S::GetFields_rs));
    table.add(ds::GetAsociatedProcesses_rs, "GetAsociatedProcesses_rs", DISPATCH_METHOD, 3,
              inDataOut<std::int32_t>(&S::GetAsociatedProcesses_rs));
    // With two inputs ahead of Data it is written out by hand: Data at 2, Value at 3.
    table.method(ds::GetLookupFields_rs, "GetLookupFields_rs", 4, [](S& s, Args a) {
        Variant data = initial<Variant>(a, 2);
        Variant value;
        s.GetLookupFields_rs(a.get<std::string>(0), a.get<std::string>(1), data, value);
        out(a, 2, data);
        out(a, 3, value);
    });
}

void addInstallationMembers(Table& table)
{
    table.method(ds::GetSystemVersion, "GetSystemVersion", 3, [](S& s, Args a) {
        // The installation number comes in at 0. The version at 1 is seeded from the caller and
        // sent back as a string Variant.
        std::string version = initial<std::string>(a, 1);
        Variant value;
        s.GetSystemVersion(a.get<std::string>(0), version, value);
        out(a, 1, Variant(version));
        out(a, 2, value);
    });
    // GetServers and GetUpdateSources take the installation number as their one input, so
    // inDataOut fits them.
    table.add(ds::GetServers, "GetServers", DISPATCH_METHOD, 3, inDataOut<const std::string&>(&S::GetServers));
    table.add(ds::GetUpdateSources, "GetUpdateSources", DISPATCH_METHOD, 3,
              inDataOut<const std::string&>(&S::GetUpdateSources));
    table.method(ds::GetProductInfo, "GetProductInfo", 5, [](S& s, Args a) {
        std::string type = initial<std::string>(a, 1);
        std::string country = initial<std::string>(a, 2);
        std::string category = initial<std::string>(a, 3);
        Variant value;
        // Type, country and category sit at 1 to 3, are seeded from the caller, and are written
        // back after the call; Value is at 4.
        s.GetProductInfo(a.get<std::string>(0), type, country, category, value);
        out(a, 1, Variant(type));
        out(a, 2, Variant(country));
        out(a, 3, Variant(category));
        out(a, 4, value);
    });
}

} // namespace

void addQueryMembers(Table& table)
{
    // Each of the three groups adds its own members to the same table, and no member appears in
    // two groups.
    addDescriptorMembers(table);
    addDictionaryMembers(table);
    addInstallationMembers(table);
}

} // namespace sessiondispatch

} // namespace kv::objects
