// The data object's security interface: what a sign-on, a validated client descriptor and a role
// assignment put into the session record, the companies, the list of signed-on users and the
// programs a session has registered.

#include "server/objects/TTalvoData.h"

#include "platform/except/ETalvo.h"
#include "runtime/text/Text.h"
#include "server/objects/ObjectSettings.h"
#include "server/objects/SessionPropertiesText.h"
#include "server/objects/TTalvoDataFrame.h"
#include "server/objects/TTalvoDataRecordsets.h"
#include "server/system/Descriptor.h"
#include "server/system/TTD_System.h"

#include <string>

namespace kv::objects {

using namespace kv::system;

namespace {

constexpr std::int32_t kAdministrationModule = 51;   // its programs are never registered

// The company of the session's domain, checked for the user and for being enabled.
void RequireCompanyForUser(const TTD_Company& company, std::int32_t userId, const std::string& disabledParams)
{
    // The user check comes first, so a company that both lacks the user and is disabled reports
    // 1016 with the company's name; 1415 carries whatever text the caller passes.
    if (!company.HasUser(userId)) throw ETalvo(TTalvoData::ObjectName, "ValidateCompanyUserSp", 1016, company.NombreEmpresa);
    if (!company.Habilitada) throw ETalvo(TTalvoData::ObjectName, "ValidateCompanyUserSp", 1415, disabledParams);
}

// The domain a sign-on names: the session's own when it has one, else the domain of that name;
// 0 when there is none, and the name is then looked for among the general administrators.
std::int32_t SignOnDomainId(const recSessionProperties& r, TTD_System& system)
{
    // Only a record with no domain id but a domain name looks the name up, so an id already set
    // wins over the name. With IdDomain 0 and a name that no domain has, the result stays 0.
    if (r.IdDomain == 0 && !r.Domain.empty())
        if (const TTD_Domain* domain = system.TD_Dictionary().TD_Domains().FindByName(r.Domain))
            return domain->IdDominioCuenta;
    return r.IdDomain;
}

const TTD_User* SignOnUserOf(const recSessionProperties& r, std::int32_t domainId, TTD_System& system)
{
    // A blank user name finds no one, whatever the domain.
    if (r.UserName.empty()) return nullptr;
    TTD_Dictionary& dictionary = system.TD_Dictionary();
    // Zero or a negative id searches the general administrators; an id that names no domain gives
    // null rather than falling back to them.
    if (domainId <= 0) return dictionary.TD_GeneralAdmUsers().FindByName(r.UserName);
    const TTD_Domain* domain = dictionary.TD_Domains().FindById(domainId);
    return domain ? domain->TD_Users().FindByName(r.UserName) : nullptr;
}

} // namespace

// ---- Filling the session record -------------------------------------------------------------------

void TTalvoData::FillUserInformation(recSessionProperties& r, const TTD_User& user)
{
    r.IdUsuario = user.IdUser;
    r.UserName = user.NombreUsuario;
    r.FullUserName = user.NombreCompleto;
    // A user with domain 0 leaves the record's domain id as it was, so FillDomainInformation then
    // checks whatever domain the record already named.
    if (user.IdDominioCuenta != 0) r.IdDomain = user.IdDominioCuenta;
    r.UserQryType = user.ConsultaSimple ? qtSimple : qtCompleja;
    r.UserType = user.UsuarioRed ? ufNetwork : ufTalvo;
}

// The domain must be served by this computer's server of the installation.
void TTalvoData::FillDomainInformation(recSessionProperties& r, TTD_System& system)
{
    // Domain 0 skips every server and domain check and leaves the record's domain fields as they
    // are.
    if (r.IdDomain == 0) return;
    // The name this server goes by, as its descriptors carry it: the configured one, else the
    // computer of the host running the call, else the system's.
    const TTD_Server* server =
        system.TD_Dictionary().TD_Servers().FindByName(ServerComputerName(KeptObjectSettings()));
    if (!server) throw ETalvo(ObjectName, "FillDomainInformation", 1517, "");
    // The domain is looked for only among this server's domains, so a domain served elsewhere
    // fails with the same 1517 as an unknown server.
    const TTD_Domain* domain = server->GetDomainById(r.IdDomain);
    if (!domain) throw ETalvo(ObjectName, "FillDomainInformation", 1517, "");
    r.Domain = domain->NombreDominiocuenta;
    r.DomainLong = domain->DescripcionDominioCuenta;
    r.DomainMaxUsers = domain->CantUsuarios;
    r.DomainMaxCompanies = domain->CantEmpresas;
    // The record is filled before the enabled check, but the callers here work on a copy and write
    // it back only after every step succeeds.
    if (!domain->Habilitada) throw ETalvo(ObjectName, "FillDomainInformation", 1524, "");
}

void TTalvoData::GetUserInformationSp(recSessionProperties& r, TTD_System& system)
{
    // Uses the record's domain id as it stands; InitLogin resolves it from the domain name first.
    const TTD_User* user = SignOnUserOf(r, r.IdDomain, system);
    if (!user) throw ETalvo(ObjectName, "GetUserInformationSp", 1005, "");
    FillUserInformation(r, *user);
}

void TTalvoData::GetCompanyInfoSpByName(recSessionProperties& r, TTD_System& system)
{
    // With no company named, the session signs on without one and takes the dictionary's
    // no-company descriptor.
    if (r.CompanyName.empty()) {
        r.IdCompany = 0;
        r.CompanyDescriptor = system.TD_Dictionary().NoCompanyDescriptor();
        return;
    }
    // With no domain there is nowhere to look the company up, so IdCompany keeps the value the
    // record came with.
    if (r.IdDomain == 0) return;
    const TTD_Domain* domain = system.TD_Dictionary().TD_Domains().FindById(r.IdDomain);
    if (!domain) throw ETalvo(ObjectName, "GetCompanyInfoSpByName", 1524, "");
    const TTD_Company* company = domain->TD_Companies().FindByName(r.CompanyName);
    if (!company) throw ETalvo(ObjectName, "GetCompanyInfoSpByName", 1004, "");
    r.IdCompany = company->IdEmpresa;
}

void TTalvoData::ValidateCompanyUserSp(recSessionProperties& r, TTD_System& system)
{
    // Only a company sign-on is checked. The company is found again by name in the domain, and a
    // missing domain or company skips the check instead of failing.
    if (r.IdCompany == 0) return;
    const TTD_Domain* domain = system.TD_Dictionary().TD_Domains().FindById(r.IdDomain);
    const TTD_Company* company = domain ? domain->TD_Companies().FindByName(r.CompanyName) : nullptr;
    if (company) RequireCompanyForUser(*company, r.IdUsuario, "");
}

TTD_Session& TTalvoData::RequireSessionByIds(TTD_System& system, const recSessionProperties& r, const char* method)
{
    // Sessions are matched by user id, terminal name and company id together, not by descriptors.
    TTD_Session* session = system.TD_Sessions().GetSessionByIds(r.IdUsuario, r.TerminalName, r.IdCompany);
    if (!session) throw ETalvo(ObjectName, method, 1014, "");
    return *session;
}

bool TTalvoData::MaySeeDescriptors(TTD_System& system, const recSessionProperties& r)
{
    // The caller's own session is found by the descriptors in its record; finding none, or one
    // without a user, gives false.
    const TTD_Session* own = system.TD_Sessions().GetSessionByDescriptors(r.UserDescriptor, r.CompanyDescriptor);
    if (!own || !own->TD_User()) return false;
    return own->TotalAccess || own->TD_User()->IdDominioCuenta == 0;
}

// ---- ITalvoDataSecurity ---------------------------------------------------------------------------

void TTalvoData::ValidateClientDescriptor(recSessionProperties& ASession, Variant& aCustomAccess, Variant& aTalvoAccess,
                                          Variant& Value)
{
    LogStart(MethodLine("ValidateClientDescriptor"));
    InitializeTalvoData();
    // The work is done on a copy, and ASession is replaced only by the last step of the body, so
    // any failure leaves the caller's record untouched.
    recSessionProperties r = ASession;
    Handled("ValidateClientDescriptor", r, Value, [&] {
        TTD_System& system = FindSystemOfSession(r.UserDescriptor, r.CompanyDescriptor);
        // A blank or whitespace key is accepted and replaced by the system's; only a non-blank key
        // that differs is refused.
        if (!text::trim(r.HlNumber).empty() && r.HlNumber != system.HlNumber())
            throw Exception("La llave asignada a la session en la plataforma del sistema difiere de la llave que esta "
                            "intentando validar");
        r.HlNumber = system.HlNumber();
        LogAudit("TTalvoData.ValidateClientDescriptor, TD_Sessions.Count: " +
                 std::to_string(system.TD_Sessions().Count()));
        LogAudit("TTalvoData.ValidateClientDescriptor, ASessionIn.UserDescriptor: " + MaskDescriptor(r.UserDescriptor) +
                 " CompanyDescriptor: " + MaskDescriptor(r.CompanyDescriptor));
        TTD_Session& session =
            system.TD_Sessions().RequireSignedOnSession(r.UserDescriptor, r.CompanyDescriptor, "ValidateClientDescriptor");
        const TTD_User& user = *session.TD_User();
        // User information must come before FillDomainInformation because it sets the domain id
        // that check reads. The login is marked before the check, so it stays marked even when the
        // domain then fails.
        FillUserInformation(r, user);
        session.MarkLogin();
        FillDomainInformation(r, system);

        // A record with no company descriptor is refused only after the user and domain are
        // filled, but since r is a copy none of it reaches the caller.
        if (r.CompanyDescriptor.empty()) throw ETalvo(ObjectName, "GetCompanyInfoSpByCd", 1009, "");
        const TTD_Company* company = session.TD_Company();
        // A company with id 0 counts as none: the record keeps the company id, name and OLAP
        // fields it came with.
        if (company && company->IdEmpresa != 0) {
            r.IdCompany = company->IdEmpresa;
            r.CompanyName = company->NombreEmpresa;
            r.OLAPServer = company->ServerOLAP;
            r.OLAPDatabase = company->BaseOLAP;
        }
        // Only domain users are checked against the company; general administrators are not
        // checked.
        if (user.IdDominioCuenta != 0 && company) RequireCompanyForUser(*company, user.IdUser, " ");

        if (session.TD_Terminal()) r.TerminalName = session.TD_Terminal()->Nombre;
        // Connection strings are filled only when the record ends up with a company id and the
        // session has a company.
        if (r.IdCompany != 0 && company) company->GetStrConnections(r.StrConnection, r.StrConnectionShape);
        r.TotalAccess = session.TotalAccess;
        // The permission values come from what the session stored, not from a fresh role merge.
        aTalvoAccess = session.TalvoAccess;
        aCustomAccess = session.CustomAccess;
        r.FinderMaxRecords = session.CantRegistroBuscar;
        r.MaxReportSize = session.TamanioReporte;
        r.MultidimMaxRecords = session.CantRegistroMultidimensional;
        r.CountryCode = system.CountryCode();
        ASession = std::move(r);
    });
    LogDown(MethodLine("ValidateClientDescriptor"));
}

void TTalvoData::InitLogin(recSessionProperties& ASession, Variant& Value)
{
    LogStart(MethodLine("InitLogin"));
    recSessionProperties r = ASession;
    Handled("InitLogin", r, Value, [&] {
        InitializeTalvoData();
        TTD_System& system = GetSystem(r.HlNumber);
        // The order matters. The domain id is resolved first and the user is found in that domain.
        // The user's own domain then replaces the id when it is non-zero, and only after that are
        // the domain, the company name and the company's user list checked.
        r.IdDomain = SignOnDomainId(r, system);
        GetUserInformationSp(r, system);
        FillDomainInformation(r, system);
        GetCompanyInfoSpByName(r, system);
        ValidateCompanyUserSp(r, system);
        ASession = std::move(r);
    });
    LogDown(MethodLine("InitLogin"));
}

SignOnUser TTalvoData::FindSignOnUser(const recSessionProperties& ASession)
{
    // Any failure, including an unknown installation, gives an empty SignOnUser instead of an
    // exception.
    try {
        InitializeTalvoData();
        TTD_System& system = GetSystem(ASession.HlNumber);
        const TTD_User* user = SignOnUserOf(ASession, SignOnDomainId(ASession, system), system);
        // For example, a network user with id 7 gives the installation number, 7 and true; no
        // matching user gives the installation number, 0 and false.
        return {system.HlNumber(), user ? user->IdUser : 0, user && user->UsuarioRed};
    } catch (...) {
        return {};
    }
}

void TTalvoData::AssignRol(recSessionProperties& ASession, Variant& aCustomAccess, Variant& aTalvoAccess, Variant& Value)
{
    LogStart(MethodLine("AssignRol"));
    InitializeTalvoData();
    recSessionProperties r = ASession;
    Handled("AssignRol", r, Value, [&] {
        // A company sign-on merges the roles the data module lists for the user in that company;
        // GetRolesOfUser fails when there are none.
        if (r.IdCompany != 0) {
            const std::string roles = GetRolesOfUser(r.HlNumber, r.IdUsuario, r.IdCompany);
            // An unknown domain leaves the access values and limits as they were, yet the record
            // is still written back.
            if (const TTD_Domain* domain = GetSystem(r.HlNumber).TD_Dictionary().TD_Domains().FindById(r.IdDomain)) {
                const MergedRoles merged = domain->TD_Roles().MergeRoles(roles);
                r.TotalAccess = merged.TotalAccess;
                aTalvoAccess = BitmapToVariant(merged.Access.TalvoAccess);
                aCustomAccess = BitmapToVariant(merged.Access.CustomAccess);
                r.MultidimMaxRecords = merged.CantRegistroMultidimensional;
                r.MaxReportSize = merged.TamanioReporte;
                r.FinderMaxRecords = merged.CantRegistroBuscar;
                r.MaxFinder = merged.BuscarMaximo;
            }
        } else if (r.IdUsuario != 0) {
            const AccessBitmaps access =
                GetSystem(r.HlNumber).TD_Dictionary().TD_AdministratorAccesses().GetAdministratorAccess(r.IdUsuario);
            aTalvoAccess = BitmapToVariant(access.TalvoAccess);
            aCustomAccess = BitmapToVariant(access.CustomAccess);
            r.TotalAccess = false;
        }
        ASession = std::move(r);
    });
    LogDown(MethodLine("AssignRol"));
}

void TTalvoData::GetInformationForCompany(recSessionProperties& ASession, std::int32_t companyId, std::string& aCompanyName,
                                          std::string& aStrConn, std::string& aStrConnShp, Variant& Value)
{
    LogStart(MethodLine("GetInformationForCompany"));
    InitializeTalvoData();
    const recSessionProperties& r = ASession;
    Handled("GetInformationForCompany", r, Value, [&] {
        const TTD_Domain* domain = GetSystem(r.HlNumber).TD_Dictionary().TD_Domains().FindById(r.IdDomain);
        // An unknown domain or company leaves all three outputs as they were and raises no error.
        const TTD_Company* company = domain ? domain->TD_Companies().FindById(companyId) : nullptr;
        if (company) {
            aCompanyName = company->NombreEmpresa;
            company->GetStrConnections(aStrConn, aStrConnShp);
        }
    });
    LogDown(MethodLine("GetInformationForCompany"));
}

// Every session of the installation, whatever the domain asked for. A client descriptor is a
// credential: only a caller whose own session has total access, or is a general administrator's,
// sees them.
void TTalvoData::GetLogUsersByDomain(recSessionProperties& ASession, std::int32_t, Variant& Data, Variant& Value)
{
    LogStart(MethodLine("GetLogUsersByDomain"));
    InitializeTalvoData();
    const recSessionProperties& r = ASession;
    Handled("GetLogUsersByDomain", r, Value, [&] {
        TTD_System& system = GetSystem(r.HlNumber);
        // Whether the Session column carries descriptors is decided from the caller's own session
        // before the recordset is built.
        Data = Variant(ObjectRef(LogUsersRecordset(system, MaySeeDescriptors(system, r))));
    });
    LogDown(MethodLine("GetLogUsersByDomain"));
}

void TTalvoData::IsValidServer(const std::string& hlNumber, const std::string& server, Variant& Value)
{
    LogStart(MethodLine("IsValidServer"));
    InitializeTalvoData();
    Handled("IsValidServer", CallTexts{hlNumber, {}, {}, {}}, Value, [&] {
        // A server counts as known when it is listed by name in the installation's dictionary;
        // error 1007 carries the name asked for.
        if (!GetSystem(hlNumber).TD_Dictionary().TD_Servers().FindByName(server))
            throw ETalvo(ObjectName, "IsValidServer", 1007, server);
    });
    LogDown(MethodLine("IsValidServer"));
}

void TTalvoData::RegisterApp(recSessionProperties& ASession, std::int32_t process, Variant& Value)
{
    LogStart(MethodLine("RegisterApp"));
    InitializeTalvoData();
    const recSessionProperties& r = ASession;
    Handled("RegisterApp", r, Value, [&] {
        // Process 0 registers nothing and needs no session.
        if (process != 0) {
            TTD_System& system = GetSystem(r.HlNumber);
            const std::int32_t module = system.TD_Dictionary().TD_Processes().GetModuleOf(process);
            // A process number the dictionary does not know is refused with its number.
            if (module == -1) throw ETalvo(ObjectName, "RegisterApp", 1641, std::to_string(process));
            // Administration programs skip the session lookup, so they succeed even when no
            // session matches.
            if (module != kAdministrationModule)
                RequireSessionByIds(system, r, "RegisterApp").TD_ActiveProcesses().Register(process);
        }
    });
    LogDown(MethodLine("RegisterApp"));
}

void TTalvoData::UnRegisterApp(recSessionProperties& ASession, std::int32_t process, Variant& Value)
{
    LogStart(MethodLine("UnRegisterApp"));
    InitializeTalvoData();
    const recSessionProperties& r = ASession;
    Handled("UnRegisterApp", r, Value, [&] {
        // Unlike RegisterApp, this makes no process check: any number, 0 included, goes to the
        // session's list, but the session must exist.
        RequireSessionByIds(GetSystem(r.HlNumber), r, "UnregisterApp").TD_ActiveProcesses().Unregister(process);
    });
    LogDown(MethodLine("UnRegisterApp"));
}

void TTalvoData::IsAppRegistered(recSessionProperties& ASession, std::int32_t process, bool& aResult, Variant& Value)
{
    LogStart(MethodLine("IsAppRegistered"));
    InitializeTalvoData();
    const recSessionProperties& r = ASession;
    // This is set before the body so that a failure leaves the answer false.
    aResult = false;
    Handled("IsAppRegistered", r, Value, [&] {
        TTD_System& system = GetSystem(r.HlNumber);
        // The session must exist even for processes that would count as registered without it.
        TTD_Session& session = RequireSessionByIds(system, r, "IsAppRegistered");
        const TTD_Process* known = system.TD_Dictionary().TD_Processes().FindByNumber(process);
        // Unknown processes and those of the administration module count as registered, since
        // RegisterApp never records them; any other process needs an entry in the session's active
        // list.
        aResult = !known || known->NumeroModulo == kAdministrationModule ||
                  session.TD_ActiveProcesses().FindByNumber(process) != nullptr;
    });
    LogDown(MethodLine("IsAppRegistered"));
}

void TTalvoData::GetSystemInfoXML(std::string& xml)
{
    LogStart(MethodLine("GetSystemInfoXML"));
    xml.clear();
    throw Exception("Implementar!!!");
}

} // namespace kv::objects
