/*
 * Forwards each ITalvoSession and ITalvoSecurity method of the proxy to remote(), with the
 * dispatch id from ds for session methods or dy for security methods, the interface's own member
 * pointer, and the arguments unchanged in declared order. The member pointer only supplies the
 * parameter types. From those types, remote() decides which arguments go out as copies and which
 * by reference, sends them over the link and writes the outputs back. No method keeps state, and
 * each one goes through the proxy's single PeerLink, so that link's deadlines, share places and
 * raised failures apply to every call.
 */
#include "server/host/PeerSessionProxy.h"

namespace kv::host {

namespace ds = objects::dispid_ITalvoSession;
namespace dy = objects::dispid_ITalvoSecurity;
using objects::ITalvoSecurity;
using objects::ITalvoSession;

void PeerSessionProxy::GetUserName(const std::string& ClientDescriptor, std::string& aUserName, Variant& Value)
{
    // ClientDescriptor goes out as a copy. aUserName and Value go out by reference, and after the
    // reply aUserName gets the text form of the variant the peer wrote there.
    remote(ds::GetUserName, &ITalvoSession::GetUserName, ClientDescriptor, aUserName, Value);
}

void PeerSessionProxy::GetCompanyName(const std::string& ClientDescriptor, std::string& aCompanyName, Variant& Value)
{
    remote(ds::GetCompanyName, &ITalvoSession::GetCompanyName, ClientDescriptor, aCompanyName, Value);
}

void PeerSessionProxy::GetTerminalName(const std::string& ClientDescriptor, std::string& aTerminalName, Variant& Value)
{
    remote(ds::GetTerminalName, &ITalvoSession::GetTerminalName, ClientDescriptor, aTerminalName, Value);
}

void PeerSessionProxy::GetCompanyNameByCompanyID(const std::string& ClientDescriptor, std::int32_t CompanyId,
    std::string& CompanyName, Variant& Value)
{
    // CompanyId is taken by value, so it counts as an input: it travels as a 32-bit integer
    // variant and is never copied back.
    remote(ds::GetCompanyNameByCompanyID, &ITalvoSession::GetCompanyNameByCompanyID, ClientDescriptor, CompanyId,
    CompanyName, Value);
}

void PeerSessionProxy::Alive(Variant& Value)
{
    // Value is the only parameter, so the wire holds a single by-reference entry and carries no
    // input at all.
    remote(ds::Alive, &ITalvoSession::Alive, Value);
}

void PeerSessionProxy::AuditTechnicalEvent(const std::string& ClientDescriptor, bool& aAuditTechnicalEvent,
    Variant& Value)
{
    // The bool output is set from toBool of the variant the peer returned in its place.
    remote(ds::AuditTechnicalEvent, &ITalvoSession::AuditTechnicalEvent, ClientDescriptor, aAuditTechnicalEvent, Value);
}

void PeerSessionProxy::AuditLogicalEvent(const std::string& ClientDescriptor, bool& aAuditLogicalEvent, Variant& Value)
{
    remote(ds::AuditLogicalEvent, &ITalvoSession::AuditLogicalEvent, ClientDescriptor, aAuditLogicalEvent, Value);
}

void PeerSessionProxy::AuditSecurityEvent(const std::string& ClientDescriptor, bool& aAuditSecurityEvent,
    Variant& Value)
{
    remote(ds::AuditSecurityEvent, &ITalvoSession::AuditSecurityEvent, ClientDescriptor, aAuditSecurityEvent, Value);
}

void PeerSessionProxy::GetCompanyOLAPServer(const std::string& ClientDescriptor, std::string& OLAPServer,
    Variant& Value)
{
    remote(ds::GetCompanyOLAPServer, &ITalvoSession::GetCompanyOLAPServer, ClientDescriptor, OLAPServer, Value);
}

void PeerSessionProxy::GetCompanyOLAPDatabase(const std::string& ClientDescriptor, std::string& OLAPDatabase,
    Variant& Value)
{
    remote(ds::GetCompanyOLAPDatabase, &ITalvoSession::GetCompanyOLAPDatabase, ClientDescriptor, OLAPDatabase, Value);
}

void PeerSessionProxy::GetHLNumber(Variant& HlNumber, Variant& Value)
{
    // Both parameters are Variant outputs and are copied back whole. The peer first receives
    // whatever the caller's variants held.
    remote(ds::GetHLNumber, &ITalvoSession::GetHLNumber, HlNumber, Value);
}

void PeerSessionProxy::GetSystemMode(std::int32_t& aSystemMode, Variant& Value)
{
    // aSystemMode is an int32 output, read back with toInt32.
    remote(ds::GetSystemMode, &ITalvoSession::GetSystemMode, aSystemMode, Value);
}

void PeerSessionProxy::IsValidUser(const std::string& HlNumber, const std::string& aUserName,
    const std::string& aTerminal, const std::string& aPassword, enTypeUser TypeUser, Variant& aOK, Variant& aCompanies,
    Variant& UserID, Variant& UserFullName, Variant& TypeQry, Variant& Value)
{
    // TypeUser is an enum, so it goes out as its int32 value. The four strings before it are
    // inputs and the six variants after it are outputs. PeerLink::invoke reverses the wire, so the
    // peer sees Value as the first dispatch argument and HlNumber as the last.
    remote(ds::IsValidUser, &ITalvoSession::IsValidUser, HlNumber, aUserName, aTerminal, aPassword, TypeUser, aOK,
    aCompanies, UserID, UserFullName, TypeQry, Value);
}

void PeerSessionProxy::Login(const std::string& aHLNumber, const std::string& aUserName, const std::string& aPassword,
    const std::string& aTerminal, const std::string& aCompany, Variant& aOK, Variant& aClientDescriptor,
    Variant& aTotalAccess, Variant& aTalvoAccess, Variant& aCustomAccess, Variant& Value)
{
    // Five string inputs are followed by six Variant outputs. If the call raises, aOK,
    // aClientDescriptor and the access variants keep their old contents, because copy-back runs
    // only after invoke returns.
    remote(ds::Login, &ITalvoSession::Login, aHLNumber, aUserName, aPassword, aTerminal, aCompany, aOK,
    aClientDescriptor, aTotalAccess, aTalvoAccess, aCustomAccess, Value);
}

void PeerSessionProxy::LogOut(const std::string& aClientDescriptor, Variant& Value)
{
    // The descriptor is an input, so only Value is written back.
    remote(ds::LogOut, &ITalvoSession::LogOut, aClientDescriptor, Value);
}

void PeerSessionProxy::KillSession(const std::string& ClientDescriptor, const std::string& Session, Variant& Value)
{
    remote(ds::KillSession, &ITalvoSession::KillSession, ClientDescriptor, Session, Value);
}

void PeerSessionProxy::ChangePassword(const std::string& ClientDescriptor, const std::string& aOldPassword,
    const std::string& aNewPassword, Variant& Value)
{
    remote(ds::ChangePassword, &ITalvoSession::ChangePassword, ClientDescriptor, aOldPassword, aNewPassword, Value);
}

void PeerSessionProxy::GetAccessibility(const std::string& ClientDescriptor, bool& TotalAccess, Variant& TalvoAccess,
    Variant& CustomAccess, Variant& Value)
{
    // Outputs of different types return by different paths: TotalAccess is a bool read through
    // toBool, while TalvoAccess and CustomAccess are Variants copied whole.
    remote(ds::GetAccessibility, &ITalvoSession::GetAccessibility, ClientDescriptor, TotalAccess, TalvoAccess,
    CustomAccess, Value);
}

void PeerSessionProxy::RegisterApp(const std::string& ClientDescriptor, std::int32_t NumeroAtributo, Variant& Value)
{
    // NumeroAtributo is by value, so it is an integer input, and whatever the peer leaves in its
    // slot is not read back.
    remote(ds::RegisterApp, &ITalvoSession::RegisterApp, ClientDescriptor, NumeroAtributo, Value);
}

void PeerSessionProxy::UnRegisterApp(const std::string& ClientDescriptor, std::int32_t NumeroAtributo, Variant& Value)
{
    remote(ds::UnRegisterApp, &ITalvoSession::UnRegisterApp, ClientDescriptor, NumeroAtributo, Value);
}

void PeerSessionProxy::GetUserCompanies(const std::string& ClientDescriptor, Variant& aCompanies, Variant& Value)
{
    remote(ds::GetUserCompanies, &ITalvoSession::GetUserCompanies, ClientDescriptor, aCompanies, Value);
}

void PeerSessionProxy::GetModules(const std::string& ClientDescriptor, Variant& aModules, Variant& Value)
{
    remote(ds::GetModules, &ITalvoSession::GetModules, ClientDescriptor, aModules, Value);
}

void PeerSessionProxy::GetMenuItems(const std::string& ClientDescriptor, std::int32_t NroModule, const Variant& Filter,
    bool IsTalvoWeb, Variant& aMenuItems, Variant& Value)
{
    // Filter is a const Variant reference and is sent as a copy. IsTalvoWeb is a by-value bool and
    // is also an input, unlike the bool& parameters elsewhere, which are outputs.
    remote(ds::GetMenuItems, &ITalvoSession::GetMenuItems, ClientDescriptor, NroModule, Filter, IsTalvoWeb, aMenuItems,
    Value);
}

void PeerSessionProxy::GetLCNServerInformation(const std::string& ClientDesciptor, const std::string& LCN,
    const std::string& TipoObjNegocio, std::string& aDllName, std::string& aProgId, std::string& aClassGuid,
    Variant& Value)
{
    // Three string inputs are followed by three string outputs. Each output is assigned VarToStr
    // of its returned variant.
    remote(ds::GetLCNServerInformation, &ITalvoSession::GetLCNServerInformation, ClientDesciptor, LCN, TipoObjNegocio,
    aDllName, aProgId, aClassGuid, Value);
}

void PeerSessionProxy::GetMetaInformation(Variant& rsAllMasks, Variant& rsCompanyConfig, Variant& rsAdditionalField,
    Variant& Value)
{
    // There are no inputs: all four parameters are Variant outputs, and each sends its current
    // content out first.
    remote(ds::GetMetaInformation, &ITalvoSession::GetMetaInformation, rsAllMasks, rsCompanyConfig, rsAdditionalField,
    Value);
}

void PeerSessionProxy::GetBusinessObjects(Variant& FisicalComponents, Variant& LogicalComponents, Variant& Value)
{
    remote(ds::GetBusinessObjects, &ITalvoSession::GetBusinessObjects, FisicalComponents, LogicalComponents, Value);
}

void PeerSessionProxy::GetProcessMetaInfo(Variant& rsMetaInfo, Variant& Value)
{
    remote(ds::GetProcessMetaInfo, &ITalvoSession::GetProcessMetaInfo, rsMetaInfo, Value);
}

void PeerSessionProxy::GetProcessLookUpInfo(const Variant& Filter, Variant& Data, Variant& Value)
{
    remote(ds::GetProcessLookUpInfo, &ITalvoSession::GetProcessLookUpInfo, Filter, Data, Value);
}

void PeerSessionProxy::GetSystemTable(const Variant& Filter, Variant& Table, Variant& Value)
{
    remote(ds::GetSystemTable, &ITalvoSession::GetSystemTable, Filter, Table, Value);
}

void PeerSessionProxy::GetToolbarMenu_rs(std::int32_t IDOpcionMenu, Variant& Data, Variant& Value)
{
    remote(ds::GetToolbarMenu_rs, &ITalvoSession::GetToolbarMenu_rs, IDOpcionMenu, Data, Value);
}

void PeerSessionProxy::GetDatasets_rs(const std::string& DatasetName, Variant& Data, Variant& Value)
{
    remote(ds::GetDatasets_rs, &ITalvoSession::GetDatasets_rs, DatasetName, Data, Value);
}

void PeerSessionProxy::GetFields_rs(const std::string& DatasetName, Variant& Data, Variant& Value)
{
    remote(ds::GetFields_rs, &ITalvoSession::GetFields_rs, DatasetName, Data, Value);
}

void PeerSessionProxy::GetAsociatedProcesses_rs(std::int32_t IDOpcionMenu, Variant& Data, Variant& Value)
{
    remote(ds::GetAsociatedProcesses_rs, &ITalvoSession::GetAsociatedProcesses_rs, IDOpcionMenu, Data, Value);
}

void PeerSessionProxy::GetLookupFields_rs(const std::string& LogicalCompName, const std::string& TableName,
    Variant& Data, Variant& Value)
{
    remote(ds::GetLookupFields_rs, &ITalvoSession::GetLookupFields_rs, LogicalCompName, TableName, Data, Value);
}

void PeerSessionProxy::GetFiles(Variant& FileList, Variant& Value)
{
    remote(ds::GetFiles, &ITalvoSession::GetFiles, FileList, Value);
}

void PeerSessionProxy::GetFiles2(Variant& FileList, Variant& Value)
{
    // Same parameter shape as GetFiles; only the dispatch id differs.
    remote(ds::GetFiles2, &ITalvoSession::GetFiles2, FileList, Value);
}

void PeerSessionProxy::GetSystemVersion(const std::string& HlNumber, std::string& aSystemVersion, Variant& Value)
{
    remote(ds::GetSystemVersion, &ITalvoSession::GetSystemVersion, HlNumber, aSystemVersion, Value);
}

void PeerSessionProxy::GetServers(const std::string& HlNumber, Variant& ServersList, Variant& Value)
{
    remote(ds::GetServers, &ITalvoSession::GetServers, HlNumber, ServersList, Value);
}

void PeerSessionProxy::GetUpdateSources(const std::string& HlNumber, Variant& UpdateSources, Variant& Value)
{
    remote(ds::GetUpdateSources, &ITalvoSession::GetUpdateSources, HlNumber, UpdateSources, Value);
}

void PeerSessionProxy::GetProductInfo(const std::string& HlNumber, std::string& SystemType, std::string& CountryCode,
    std::string& Category, Variant& Value)
{
    remote(ds::GetProductInfo, &ITalvoSession::GetProductInfo, HlNumber, SystemType, CountryCode, Category, Value);
}

void PeerSessionProxy::IsTalvo(const std::string& ClientDescriptor, bool& aOK, Variant& Value)
{
    // From here on the dispatch ids come from dy and the member pointers name ITalvoSecurity. The
    // link and the remote object at its end are the same ones the session methods use.
    remote(dy::IsTalvo, &ITalvoSecurity::IsTalvo, ClientDescriptor, aOK, Value);
}

void PeerSessionProxy::DBConnection(const std::string& ClientDescriptor, bool aShaped, std::string& aStringConnection,
    Variant& Value)
{
    // aShaped is by value, so it is an input. aStringConnection is the output and is read back as
    // text.
    remote(dy::DBConnection, &ITalvoSecurity::DBConnection, ClientDescriptor, aShaped, aStringConnection, Value);
}

void PeerSessionProxy::UseVerticalFilter(const std::string& ClientDescriptor, const std::string& aDataset, bool& aOK,
    Variant& Value)
{
    remote(dy::UseVerticalFilter, &ITalvoSecurity::UseVerticalFilter, ClientDescriptor, aDataset, aOK, Value);
}

void PeerSessionProxy::GetMaxFinder(const std::string& ClientDescriptor, bool& aMaxFinder, Variant& Value)
{
    remote(dy::GetMaxFinder, &ITalvoSecurity::GetMaxFinder, ClientDescriptor, aMaxFinder, Value);
}

void PeerSessionProxy::GetLogUsers(const std::string& ClientDescriptor, Variant& Data, Variant& Value)
{
    remote(dy::GetLogUsers, &ITalvoSecurity::GetLogUsers, ClientDescriptor, Data, Value);
}

void PeerSessionProxy::GetDomainInformation(const std::string& ClientDescriptor, std::int32_t& IdDomain,
    std::string& Domain, std::string& LongDomain, bool& Enable, std::int32_t& MaxUsers, std::int32_t& MaxCompanies,
    Variant& Value)
{
    // The outputs return through three conversions: IdDomain, MaxUsers and MaxCompanies through
    // toInt32, Domain and LongDomain through VarToStr, Enable through toBool, and Value is copied
    // whole.
    remote(dy::GetDomainInformation, &ITalvoSecurity::GetDomainInformation, ClientDescriptor, IdDomain, Domain,
    LongDomain, Enable, MaxUsers, MaxCompanies, Value);
}

void PeerSessionProxy::RefreshInformation(reInformation RefreshType, const std::string& ClientDescriptor,
    Variant& Value)
{
    // RefreshType is an enum and goes out as its int32 value. It comes first because the interface
    // declares it first, and the wire order always follows the declaration.
    remote(dy::RefreshInformation, &ITalvoSecurity::RefreshInformation, RefreshType, ClientDescriptor, Value);
}

void PeerSessionProxy::RefreshInformationSimple(reInformation RefreshType, Variant& Value)
{
    remote(dy::RefreshInformationSimple, &ITalvoSecurity::RefreshInformationSimple, RefreshType, Value);
}

void PeerSessionProxy::GetDbConnectionsByCompanyId(const std::string& ClientDescriptor, std::int32_t CompanyId,
    std::string& StringConnection, std::string& StringConnectionShape, Variant& Value)
{
    remote(dy::GetDbConnectionsByCompanyId, &ITalvoSecurity::GetDbConnectionsByCompanyId, ClientDescriptor, CompanyId,
    StringConnection, StringConnectionShape, Value);
}

void PeerSessionProxy::CanI(const std::string& aClientDescriptor, std::int32_t aAction, bool& aOK, Variant& Value)
{
    // Worked example: values holds [descriptor, aAction, aOK, Value], and wire holds copies of the
    // first two and references to the last two. invoke sends them as [Value, aOK, aAction,
    // descriptor]. After the reply, aOK is set from values[2].toBool() and Value from values[3].
    remote(dy::CanI, &ITalvoSecurity::CanI, aClientDescriptor, aAction, aOK, Value);
}

void PeerSessionProxy::GetAccessInformation(const std::string& ClientDescriptor, std::string& HlNumber,
    std::string& UserName, std::string& CompanyName, std::string& TerminalName, bool& CDTalvo,
    std::string& StrConnection, std::string& StrConnectionShape, std::int32_t& CompanyId, std::int32_t& UserID,
    Variant& Permissions, std::int32_t& CantRegBuscar, std::int32_t& CantRegMultidim, std::int32_t& TamReportes,
    bool& IsAdmin, bool& IsDomainAdmin, std::int32_t& DomainId, std::string& CountryCode, Variant& Value)
{
    // Of the nineteen parameters only ClientDescriptor is an input. The other eighteen go out by
    // reference and are all copied back, each through the assign overload for its type.
    remote(dy::GetAccessInformation, &ITalvoSecurity::GetAccessInformation, ClientDescriptor, HlNumber, UserName,
    CompanyName, TerminalName, CDTalvo, StrConnection, StrConnectionShape, CompanyId, UserID, Permissions,
    CantRegBuscar, CantRegMultidim, TamReportes, IsAdmin, IsDomainAdmin, DomainId, CountryCode, Value);
}

void PeerSessionProxy::GetAccesInformationForCompany(const std::string& ClientDescriptor, std::int32_t CompanyId,
    std::string& UserName, std::string& TerminalName, bool& CDTalvo, std::string& StrConnection,
    std::string& StrConnectionShape, std::string& CompanyName, std::int32_t& UserID, Variant& Permissions,
    Variant& Value)
{
    // Here CompanyId is a by-value input, whereas in GetAccessInformation it is an int32 output:
    // the declared parameter type alone decides the direction.
    remote(dy::GetAccesInformationForCompany, &ITalvoSecurity::GetAccesInformationForCompany, ClientDescriptor,
    CompanyId, UserName, TerminalName, CDTalvo, StrConnection, StrConnectionShape, CompanyName, UserID, Permissions,
    Value);
}
} // namespace kv::host
