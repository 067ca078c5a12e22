#pragma once
// The three interfaces of the session object as C++ callers (and the object of another server,
// when a call is forwarded) reach it. Texts are UTF-8; a client descriptor comes first where a
// method takes one; out arguments are references; `Value` comes last and carries the call's result
// (Empty for success, an error result otherwise). Recordsets travel in variants.
//
// ISessionProperties holds one signed-on session between the calls of one activation: the 30
// fields of recSessionProperties and the two permission values. Its accessors neither log (but for
// a blank installation number) nor end the activation.

#include "runtime/variant/Variant.h"
#include "server/objects/Vostrel_TLB.h"

#include <cstdint>
#include <string>

namespace kv::objects {

class ISessionProperties {
public:
    virtual ~ISessionProperties() = default;

    virtual std::string Get_UserName() = 0;
    virtual void Set_UserName(const std::string& Value) = 0;   // stored trimmed of blanks
    virtual std::int32_t Get_IdUsuario() = 0;
    virtual void Set_IdUsuario(std::int32_t Value) = 0;
    virtual std::string Get_CompanyName() = 0;
    virtual void Set_CompanyName(const std::string& Value) = 0;
    virtual std::string Get_TerminalName() = 0;
    virtual void Set_TerminalName(const std::string& Value) = 0;
    virtual std::string Get_UserDescriptor() = 0;
    virtual void Set_UserDescriptor(const std::string& Value) = 0;
    virtual std::string Get_CompanyDescriptor() = 0;
    virtual void Set_CompanyDescriptor(const std::string& Value) = 0;
    virtual std::int32_t Get_IdDomain() = 0;
    virtual void Set_IdDomain(std::int32_t Value) = 0;
    virtual std::string Get_Domain() = 0;
    // Callers pass the domain part of "domain\user" with its backslash: a stored text holding a
    // backslash loses its last character.
    virtual void Set_Domain(const std::string& Value) = 0;
    virtual std::string Get_FullUserName() = 0;
    virtual void Set_FullUserName(const std::string& Value) = 0;
    virtual enQryType Get_UserQryType() = 0;
    virtual void Set_UserQryType(enQryType Value) = 0;
    virtual enTypeUser Get_UserType() = 0;
    virtual void Set_UserType(enTypeUser Value) = 0;
    virtual std::string Get_Password() = 0;   // no put accessor
    virtual std::int32_t Get_IdCompany() = 0;
    virtual void Set_IdCompany(std::int32_t Value) = 0;
    virtual std::string Get_StrConnection() = 0;
    virtual void Set_StrConnection(const std::string& Value) = 0;
    virtual std::string Get_StrConnectionShape() = 0;
    virtual void Set_StrConnectionShape(const std::string& Value) = 0;
    virtual std::int32_t Get_FinderMaxRecords() = 0;
    virtual void Set_FinderMaxRecords(std::int32_t Value) = 0;
    virtual std::int32_t Get_MultidimMaxRecords() = 0;
    virtual void Set_MultidimMaxRecords(std::int32_t Value) = 0;
    virtual std::int32_t Get_MaxReportSize() = 0;
    virtual void Set_MaxReportSize(std::int32_t Value) = 0;
    virtual bool Get_TotalAccess() = 0;
    virtual void Set_TotalAccess(bool Value) = 0;
    virtual Variant Get_TalvoAccess() = 0;
    virtual void Set_TalvoAccess(const Variant& Value) = 0;
    virtual Variant Get_CustomAccess() = 0;
    virtual void Set_CustomAccess(const Variant& Value) = 0;
    virtual bool Get_MaxFinder() = 0;
    virtual void Set_MaxFinder(bool Value) = 0;
    virtual std::string Get_OLAPServer() = 0;
    virtual void Set_OLAPServer(const std::string& Value) = 0;
    virtual std::string Get_OLAPDatabase() = 0;
    virtual void Set_OLAPDatabase(const std::string& Value) = 0;
    virtual bool Get_AuditLogical() = 0;
    virtual void Set_AuditLogical(bool Value) = 0;
    virtual bool Get_AuditSecurity() = 0;
    virtual void Set_AuditSecurity(bool Value) = 0;
    virtual bool Get_AuditTechnical() = 0;
    virtual void Set_AuditTechnical(bool Value) = 0;
    virtual std::string Get_DomainLong() = 0;
    virtual void Set_DomainLong(const std::string& Value) = 0;
    virtual std::int32_t Get_DomainMaxUsers() = 0;
    virtual void Set_DomainMaxUsers(std::int32_t Value) = 0;
    virtual std::int32_t Get_DomainMaxCompanies() = 0;
    virtual void Set_DomainMaxCompanies(std::int32_t Value) = 0;
    // A blank installation number is answered as it is, with an #EXCEP line.
    virtual std::string Get_HlNumber() = 0;
    virtual void Set_HlNumber(const std::string& Value) = 0;
    virtual std::string Get_CountryCode() = 0;
    virtual void Set_CountryCode(const std::string& Value) = 0;
};

// Sign-on, the facts of a signed-on session, its rights and what it may see, and the object's
// liveness, installation number and mode. A descriptor this server does not own sends the call to
// the server it names, with every argument.
class ITalvoSession {
public:
    virtual ~ITalvoSession() = default;

    virtual void GetUserName(const std::string& ClientDescriptor, std::string& aUserName, Variant& Value) = 0;
    virtual void GetCompanyName(const std::string& ClientDescriptor, std::string& aCompanyName, Variant& Value) = 0;
    virtual void GetTerminalName(const std::string& ClientDescriptor, std::string& aTerminalName, Variant& Value) = 0;
    virtual void GetCompanyNameByCompanyID(const std::string& ClientDescriptor, std::int32_t CompanyId,
                                           std::string& CompanyName, Variant& Value) = 0;
    // Value: True.
    virtual void Alive(Variant& Value) = 0;
    virtual void AuditTechnicalEvent(const std::string& ClientDescriptor, bool& aAuditTechnicalEvent,
                                     Variant& Value) = 0;
    virtual void AuditLogicalEvent(const std::string& ClientDescriptor, bool& aAuditLogicalEvent, Variant& Value) = 0;
    virtual void AuditSecurityEvent(const std::string& ClientDescriptor, bool& aAuditSecurityEvent, Variant& Value) = 0;
    virtual void GetCompanyOLAPServer(const std::string& ClientDescriptor, std::string& OLAPServer, Variant& Value) = 0;
    virtual void GetCompanyOLAPDatabase(const std::string& ClientDescriptor, std::string& OLAPDatabase,
                                        Variant& Value) = 0;
    // The installation number put into this activation (empty when none was).
    virtual void GetHLNumber(Variant& HlNumber, Variant& Value) = 0;
    // aSystemMode 1; Value the integer 2, which callers' result checks take for success.
    virtual void GetSystemMode(std::int32_t& aSystemMode, Variant& Value) = 0;

    // ---- Sign-on ----------------------------------------------------------------------------------
    virtual void IsValidUser(const std::string& HlNumber, const std::string& aUserName, const std::string& aTerminal,
                             const std::string& aPassword, enTypeUser TypeUser, Variant& aOK, Variant& aCompanies,
                             Variant& UserID, Variant& UserFullName, Variant& TypeQry, Variant& Value) = 0;
    virtual void Login(const std::string& aHLNumber, const std::string& aUserName, const std::string& aPassword,
                       const std::string& aTerminal, const std::string& aCompany, Variant& aOK,
                       Variant& aClientDescriptor, Variant& aTotalAccess, Variant& aTalvoAccess,
                       Variant& aCustomAccess, Variant& Value) = 0;
    virtual void LogOut(const std::string& aClientDescriptor, Variant& Value) = 0;
    virtual void KillSession(const std::string& ClientDescriptor, const std::string& Session, Variant& Value) = 0;
    virtual void ChangePassword(const std::string& ClientDescriptor, const std::string& aOldPassword,
                                const std::string& aNewPassword, Variant& Value) = 0;

    // ---- Permissions ------------------------------------------------------------------------------
    virtual void GetAccessibility(const std::string& ClientDescriptor, bool& TotalAccess, Variant& TalvoAccess,
                                  Variant& CustomAccess, Variant& Value) = 0;
    virtual void RegisterApp(const std::string& ClientDescriptor, std::int32_t NumeroAtributo, Variant& Value) = 0;
    virtual void UnRegisterApp(const std::string& ClientDescriptor, std::int32_t NumeroAtributo, Variant& Value) = 0;

    // ---- Queries ----------------------------------------------------------------------------------
    virtual void GetUserCompanies(const std::string& ClientDescriptor, Variant& aCompanies, Variant& Value) = 0;
    virtual void GetModules(const std::string& ClientDescriptor, Variant& aModules, Variant& Value) = 0;
    virtual void GetMenuItems(const std::string& ClientDescriptor, std::int32_t NroModule, const Variant& Filter,
                              bool IsTalvoWeb, Variant& aMenuItems, Variant& Value) = 0;
    virtual void GetLCNServerInformation(const std::string& ClientDesciptor, const std::string& LCN,
                                         const std::string& TipoObjNegocio, std::string& aDllName,
                                         std::string& aProgId, std::string& aClassGuid, Variant& Value) = 0;
    virtual void GetMetaInformation(Variant& rsAllMasks, Variant& rsCompanyConfig, Variant& rsAdditionalField,
                                    Variant& Value) = 0;
    virtual void GetBusinessObjects(Variant& FisicalComponents, Variant& LogicalComponents, Variant& Value) = 0;
    virtual void GetProcessMetaInfo(Variant& rsMetaInfo, Variant& Value) = 0;
    virtual void GetProcessLookUpInfo(const Variant& Filter, Variant& Data, Variant& Value) = 0;
    virtual void GetSystemTable(const Variant& Filter, Variant& Table, Variant& Value) = 0;
    virtual void GetToolbarMenu_rs(std::int32_t IDOpcionMenu, Variant& Data, Variant& Value) = 0;
    virtual void GetDatasets_rs(const std::string& DatasetName, Variant& Data, Variant& Value) = 0;
    virtual void GetFields_rs(const std::string& DatasetName, Variant& Data, Variant& Value) = 0;
    virtual void GetAsociatedProcesses_rs(std::int32_t IDOpcionMenu, Variant& Data, Variant& Value) = 0;
    virtual void GetLookupFields_rs(const std::string& LogicalCompName, const std::string& TableName, Variant& Data,
                                    Variant& Value) = 0;
    virtual void GetFiles(Variant& FileList, Variant& Value) = 0;
    virtual void GetFiles2(Variant& FileList, Variant& Value) = 0;
    virtual void GetSystemVersion(const std::string& HlNumber, std::string& aSystemVersion, Variant& Value) = 0;
    virtual void GetServers(const std::string& HlNumber, Variant& ServersList, Variant& Value) = 0;
    virtual void GetUpdateSources(const std::string& HlNumber, Variant& UpdateSources, Variant& Value) = 0;
    virtual void GetProductInfo(const std::string& HlNumber, std::string& SystemType, std::string& CountryCode,
                                std::string& Category, Variant& Value) = 0;
};

class ITalvoSecurity {
public:
    virtual ~ITalvoSecurity() = default;

    // True only for a descriptor that came in the long form (the platform's own programs).
    virtual void IsTalvo(const std::string& ClientDescriptor, bool& aOK, Variant& Value) = 0;
    virtual void DBConnection(const std::string& ClientDescriptor, bool aShaped, std::string& aStringConnection,
                              Variant& Value) = 0;
    virtual void UseVerticalFilter(const std::string& ClientDescriptor, const std::string& aDataset, bool& aOK,
                                   Variant& Value) = 0;
    virtual void GetMaxFinder(const std::string& ClientDescriptor, bool& aMaxFinder, Variant& Value) = 0;
    // The live sessions of the session's domain, as a recordset.
    virtual void GetLogUsers(const std::string& ClientDescriptor, Variant& Data, Variant& Value) = 0;
    virtual void GetDomainInformation(const std::string& ClientDescriptor, std::int32_t& IdDomain, std::string& Domain,
                                      std::string& LongDomain, bool& Enable, std::int32_t& MaxUsers,
                                      std::int32_t& MaxCompanies, Variant& Value) = 0;
    // Reloads dictionary parts here and on the installation's other servers. Trusted callers only.
    virtual void RefreshInformation(reInformation RefreshType, const std::string& ClientDescriptor,
                                    Variant& Value) = 0;
    // Reloads every installation of this server. Trusted callers only.
    virtual void RefreshInformationSimple(reInformation RefreshType, Variant& Value) = 0;
    virtual void GetDbConnectionsByCompanyId(const std::string& ClientDescriptor, std::int32_t CompanyId,
                                             std::string& StringConnection, std::string& StringConnectionShape,
                                             Variant& Value) = 0;

    // ---- Permissions ------------------------------------------------------------------------------
    virtual void CanI(const std::string& aClientDescriptor, std::int32_t aAction, bool& aOK, Variant& Value) = 0;
    virtual void GetAccessInformation(const std::string& ClientDescriptor, std::string& HlNumber, std::string& UserName,
                                      std::string& CompanyName, std::string& TerminalName, bool& CDTalvo,
                                      std::string& StrConnection, std::string& StrConnectionShape,
                                      std::int32_t& CompanyId, std::int32_t& UserID, Variant& Permissions,
                                      std::int32_t& CantRegBuscar, std::int32_t& CantRegMultidim,
                                      std::int32_t& TamReportes, bool& IsAdmin, bool& IsDomainAdmin,
                                      std::int32_t& DomainId, std::string& CountryCode, Variant& Value) = 0;
    virtual void GetAccesInformationForCompany(const std::string& ClientDescriptor, std::int32_t CompanyId,
                                               std::string& UserName, std::string& TerminalName, bool& CDTalvo,
                                               std::string& StrConnection, std::string& StrConnectionShape,
                                               std::string& CompanyName, std::int32_t& UserID, Variant& Permissions,
                                               Variant& Value) = 0;
};

} // namespace kv::objects
