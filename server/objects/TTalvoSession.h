#pragma once
// The session object (class TalvoSession): programs ask it, with the client descriptor they got at
// sign-on, about their session. It holds no session between activations: each call loads the
// session its descriptor names from this server's data object, or forwards the call to the session
// object of the server that owns it. Not pooled; every method ends the activation.
//
// All methods share one frame (see TTalvoSession_Frame.cpp): the entry and exit log lines, the
// descriptor read, the local-or-forwarded branch and the error result built by the exception
// driver. A forwarded call reaches the other server marked as forwarded; there a descriptor that
// server does not own is refused (1007) rather than sent on again, so names that alias one another
// can never make a call go round.

#include "runtime/com/DispatchTable.h"
#include "runtime/complus/ObjectHandle.h"
#include "runtime/variant/Variant.h"
#include "server/dictionary/TTalvo_DictionaryMtsR.h"
#include "server/objects/DescriptorReader.h"
#include "server/objects/ITalvoSession.h"
#include "server/objects/TTalvo_CustomMtsAutoObjectTalvo.h"
#include "server/objects/recSessionProperties.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kv::objects {

class ITalvoData;
class ITalvoDataSecurity;

class TTalvoSession : public TTalvo_CustomMtsAutoObjectTalvo,
                      public DispatchObject,
                      public ISessionProperties,
                      public ITalvoSession,
                      public ITalvoSecurity {
public:
    static constexpr const char* ObjectName = "TalvoSession";

    TTalvoSession();
    ~TTalvoSession() override;

    void Activate() override;
    void Deactivate() override;
    bool CanBePooled() const override { return false; }

    // ---- ISessionProperties ---------------------------------------------------------------------
    std::string Get_UserName() override;
    void Set_UserName(const std::string& Value) override;
    std::int32_t Get_IdUsuario() override;
    void Set_IdUsuario(std::int32_t Value) override;
    std::string Get_CompanyName() override;
    void Set_CompanyName(const std::string& Value) override;
    std::string Get_TerminalName() override;
    void Set_TerminalName(const std::string& Value) override;
    std::string Get_UserDescriptor() override;
    void Set_UserDescriptor(const std::string& Value) override;
    std::string Get_CompanyDescriptor() override;
    void Set_CompanyDescriptor(const std::string& Value) override;
    std::int32_t Get_IdDomain() override;
    void Set_IdDomain(std::int32_t Value) override;
    std::string Get_Domain() override;
    void Set_Domain(const std::string& Value) override;
    std::string Get_FullUserName() override;
    void Set_FullUserName(const std::string& Value) override;
    enQryType Get_UserQryType() override;
    void Set_UserQryType(enQryType Value) override;
    enTypeUser Get_UserType() override;
    void Set_UserType(enTypeUser Value) override;
    std::string Get_Password() override;
    std::int32_t Get_IdCompany() override;
    void Set_IdCompany(std::int32_t Value) override;
    std::string Get_StrConnection() override;
    void Set_StrConnection(const std::string& Value) override;
    std::string Get_StrConnectionShape() override;
    void Set_StrConnectionShape(const std::string& Value) override;
    std::int32_t Get_FinderMaxRecords() override;
    void Set_FinderMaxRecords(std::int32_t Value) override;
    std::int32_t Get_MultidimMaxRecords() override;
    void Set_MultidimMaxRecords(std::int32_t Value) override;
    std::int32_t Get_MaxReportSize() override;
    void Set_MaxReportSize(std::int32_t Value) override;
    bool Get_TotalAccess() override;
    void Set_TotalAccess(bool Value) override;
    Variant Get_TalvoAccess() override;
    void Set_TalvoAccess(const Variant& Value) override;
    Variant Get_CustomAccess() override;
    void Set_CustomAccess(const Variant& Value) override;
    bool Get_MaxFinder() override;
    void Set_MaxFinder(bool Value) override;
    std::string Get_OLAPServer() override;
    void Set_OLAPServer(const std::string& Value) override;
    std::string Get_OLAPDatabase() override;
    void Set_OLAPDatabase(const std::string& Value) override;
    bool Get_AuditLogical() override;
    void Set_AuditLogical(bool Value) override;
    bool Get_AuditSecurity() override;
    void Set_AuditSecurity(bool Value) override;
    bool Get_AuditTechnical() override;
    void Set_AuditTechnical(bool Value) override;
    std::string Get_DomainLong() override;
    void Set_DomainLong(const std::string& Value) override;
    std::int32_t Get_DomainMaxUsers() override;
    void Set_DomainMaxUsers(std::int32_t Value) override;
    std::int32_t Get_DomainMaxCompanies() override;
    void Set_DomainMaxCompanies(std::int32_t Value) override;
    std::string Get_HlNumber() override;
    void Set_HlNumber(const std::string& Value) override;
    std::string Get_CountryCode() override;
    void Set_CountryCode(const std::string& Value) override;

    // ---- ITalvoSession ----------------------------------------------------------------------------
    void GetUserName(const std::string& ClientDescriptor, std::string& aUserName, Variant& Value) override;
    void GetCompanyName(const std::string& ClientDescriptor, std::string& aCompanyName, Variant& Value) override;
    void GetTerminalName(const std::string& ClientDescriptor, std::string& aTerminalName, Variant& Value) override;
    void GetCompanyNameByCompanyID(const std::string& ClientDescriptor, std::int32_t CompanyId,
                                   std::string& CompanyName, Variant& Value) override;
    void Alive(Variant& Value) override;
    void AuditTechnicalEvent(const std::string& ClientDescriptor, bool& aAuditTechnicalEvent, Variant& Value) override;
    void AuditLogicalEvent(const std::string& ClientDescriptor, bool& aAuditLogicalEvent, Variant& Value) override;
    void AuditSecurityEvent(const std::string& ClientDescriptor, bool& aAuditSecurityEvent, Variant& Value) override;
    void GetCompanyOLAPServer(const std::string& ClientDescriptor, std::string& OLAPServer, Variant& Value) override;
    void GetCompanyOLAPDatabase(const std::string& ClientDescriptor, std::string& OLAPDatabase, Variant& Value) override;
    void GetHLNumber(Variant& HlNumber, Variant& Value) override;
    void GetSystemMode(std::int32_t& aSystemMode, Variant& Value) override;

    // ---- Sign-on ----------------------------------------------------------------------------------
    void IsValidUser(const std::string& HlNumber, const std::string& aUserName, const std::string& aTerminal,
                             const std::string& aPassword, enTypeUser TypeUser, Variant& aOK, Variant& aCompanies,
                             Variant& UserID, Variant& UserFullName, Variant& TypeQry, Variant& Value) override;
    void Login(const std::string& aHLNumber, const std::string& aUserName, const std::string& aPassword,
                       const std::string& aTerminal, const std::string& aCompany, Variant& aOK,
                       Variant& aClientDescriptor, Variant& aTotalAccess, Variant& aTalvoAccess,
                       Variant& aCustomAccess, Variant& Value) override;
    void LogOut(const std::string& aClientDescriptor, Variant& Value) override;
    void KillSession(const std::string& ClientDescriptor, const std::string& Session, Variant& Value) override;
    void ChangePassword(const std::string& ClientDescriptor, const std::string& aOldPassword,
                                const std::string& aNewPassword, Variant& Value) override;

    // ---- Permissions ------------------------------------------------------------------------------
    void GetAccessibility(const std::string& ClientDescriptor, bool& TotalAccess, Variant& TalvoAccess,
                                  Variant& CustomAccess, Variant& Value) override;
    void RegisterApp(const std::string& ClientDescriptor, std::int32_t NumeroAtributo, Variant& Value) override;
    void UnRegisterApp(const std::string& ClientDescriptor, std::int32_t NumeroAtributo, Variant& Value) override;

    // ---- Queries ----------------------------------------------------------------------------------
    void GetUserCompanies(const std::string& ClientDescriptor, Variant& aCompanies, Variant& Value) override;
    void GetModules(const std::string& ClientDescriptor, Variant& aModules, Variant& Value) override;
    void GetMenuItems(const std::string& ClientDescriptor, std::int32_t NroModule, const Variant& Filter,
                              bool IsTalvoWeb, Variant& aMenuItems, Variant& Value) override;
    void GetLCNServerInformation(const std::string& ClientDesciptor, const std::string& LCN,
                                         const std::string& TipoObjNegocio, std::string& aDllName,
                                         std::string& aProgId, std::string& aClassGuid, Variant& Value) override;
    void GetMetaInformation(Variant& rsAllMasks, Variant& rsCompanyConfig, Variant& rsAdditionalField,
                                    Variant& Value) override;
    void GetBusinessObjects(Variant& FisicalComponents, Variant& LogicalComponents, Variant& Value) override;
    void GetProcessMetaInfo(Variant& rsMetaInfo, Variant& Value) override;
    void GetProcessLookUpInfo(const Variant& Filter, Variant& Data, Variant& Value) override;
    void GetSystemTable(const Variant& Filter, Variant& Table, Variant& Value) override;
    void GetToolbarMenu_rs(std::int32_t IDOpcionMenu, Variant& Data, Variant& Value) override;
    void GetDatasets_rs(const std::string& DatasetName, Variant& Data, Variant& Value) override;
    void GetFields_rs(const std::string& DatasetName, Variant& Data, Variant& Value) override;
    void GetAsociatedProcesses_rs(std::int32_t IDOpcionMenu, Variant& Data, Variant& Value) override;
    void GetLookupFields_rs(const std::string& LogicalCompName, const std::string& TableName, Variant& Data,
                                    Variant& Value) override;
    void GetFiles(Variant& FileList, Variant& Value) override;
    void GetFiles2(Variant& FileList, Variant& Value) override;
    void GetSystemVersion(const std::string& HlNumber, std::string& aSystemVersion, Variant& Value) override;
    void GetServers(const std::string& HlNumber, Variant& ServersList, Variant& Value) override;
    void GetUpdateSources(const std::string& HlNumber, Variant& UpdateSources, Variant& Value) override;
    void GetProductInfo(const std::string& HlNumber, std::string& SystemType, std::string& CountryCode,
                                std::string& Category, Variant& Value) override;

    // ---- ITalvoSecurity ---------------------------------------------------------------------------
    void IsTalvo(const std::string& ClientDescriptor, bool& aOK, Variant& Value) override;
    void DBConnection(const std::string& ClientDescriptor, bool aShaped, std::string& aStringConnection,
                      Variant& Value) override;
    void UseVerticalFilter(const std::string& ClientDescriptor, const std::string& aDataset, bool& aOK,
                           Variant& Value) override;
    void GetMaxFinder(const std::string& ClientDescriptor, bool& aMaxFinder, Variant& Value) override;
    void GetLogUsers(const std::string& ClientDescriptor, Variant& Data, Variant& Value) override;
    void GetDomainInformation(const std::string& ClientDescriptor, std::int32_t& IdDomain, std::string& Domain,
                              std::string& LongDomain, bool& Enable, std::int32_t& MaxUsers,
                              std::int32_t& MaxCompanies, Variant& Value) override;
    void RefreshInformation(reInformation RefreshType, const std::string& ClientDescriptor, Variant& Value) override;
    void RefreshInformationSimple(reInformation RefreshType, Variant& Value) override;
    void GetDbConnectionsByCompanyId(const std::string& ClientDescriptor, std::int32_t CompanyId,
                                     std::string& StringConnection, std::string& StringConnectionShape,
                                     Variant& Value) override;

    // ---- Permissions ------------------------------------------------------------------------------
    void CanI(const std::string& aClientDescriptor, std::int32_t aAction, bool& aOK, Variant& Value) override;
    void GetAccessInformation(const std::string& ClientDescriptor, std::string& HlNumber, std::string& UserName,
                                      std::string& CompanyName, std::string& TerminalName, bool& CDTalvo,
                                      std::string& StrConnection, std::string& StrConnectionShape,
                                      std::int32_t& CompanyId, std::int32_t& UserID, Variant& Permissions,
                                      std::int32_t& CantRegBuscar, std::int32_t& CantRegMultidim,
                                      std::int32_t& TamReportes, bool& IsAdmin, bool& IsDomainAdmin,
                                      std::int32_t& DomainId, std::string& CountryCode, Variant& Value) override;
    void GetAccesInformationForCompany(const std::string& ClientDescriptor, std::int32_t CompanyId,
                                               std::string& UserName, std::string& TerminalName, bool& CDTalvo,
                                               std::string& StrConnection, std::string& StrConnectionShape,
                                               std::string& CompanyName, std::int32_t& UserID, Variant& Permissions,
                                               Variant& Value) override;

    // ---- Shared with the sign-on methods --------------------------------------------------------
    // The session's 30 fields as the properties text, and back through the put accessors (all but
    // Password, which has none).
    std::string SessionToText() const;
    void SessionFromText(const std::string& text);
    // The session as the data object of this process takes it, and back.
    recSessionProperties SessionForData() const;
    void SessionFromData(recSessionProperties session);
    void SessionFromRecord(const recSessionProperties& read);
    // Merges the user's roles into the session and its two permission values (data object).
    void AssignRoles();

protected:
    const DispatchTable& dispatchTable() const noexcept override;

private:
    // How a method takes part in the frame: D takes a client descriptor (and may be forwarded), I an
    // installation number, M neither (it uses the HlNumber put into the activation), P is plain.
    enum class FrameKind { Descriptor, Installation, Module, Plain };
    struct MethodFrame {
        FrameKind kind = FrameKind::Descriptor;
        std::string errorName;           // in the error result; "TTalvoSession." + it is the log text
        std::string entryText;           // INICIO line; empty: the log text
        std::string exitText;            // SALIDA line; empty: the log text
        bool logged = true;
        bool abortOnFailure = true;
        bool logsFailure = false;        // an #EXCEP line with the failure's message
        std::function<void()> clearOuts;        // before the branch
        std::function<void()> resetOnFailure;   // before the error result is made
    };
    using RemoteCall = std::function<void(ServerObject& remote, const std::string& descriptor)>;

    static MethodFrame Frame(std::string errorName, FrameKind kind = FrameKind::Descriptor);
    void RunFrame(const MethodFrame& frame, Variant& Value, const std::function<void()>& action);
    void DescriptorMethod(const MethodFrame& frame, const std::string& received, Variant& Value,
                          const std::function<void()>& local, const RemoteCall& remote);
    void FailFrame(const MethodFrame& frame, Variant& Value);

    // ---- Loading and forwarding -------------------------------------------------------------------
    void PrepareDescriptorKey();
    std::string DecodeClientDescriptor(const std::string& received);
    bool IsLocalDescriptor(const std::string& descriptor) const;
    void LoadSession(const std::string& descriptor);
    bool ConnectRemoteSession(const std::string& descriptor);
    void Forward(const std::string& descriptor, Variant& Value, const RemoteCall& call);
    ObjectHandle& DataObject();
    void WithDataObject(const std::function<void(ITalvoData&)>& body);
    void WithDataSecurity(const std::function<void(ITalvoDataSecurity&)>& body);
    // Hands the session (properties text and both permission values) to a method of the data object,
    // raises its error result and takes the session back as the data object returned it.
    using SessionExchange =
        std::function<void(ITalvoDataSecurity&, recSessionProperties& session, Variant& custom, Variant& platform,
                           Variant& result)>;
    void ExchangeSession(const SessionExchange& call);
    bool OpenDictionaryModule(const std::string& installation);
    const std::string& ThisComputer() const;

    // ---- Refresh ------------------------------------------------------------------------------------
    void RequireTrustedCaller(const std::string& method);
    void RefreshData(reInformation type, const std::string& installation);
    void RefreshOtherServers(reInformation type, const std::string& descriptor);

    // ---- Sign-on helpers ------------------------------------------------------------------------------
    void StoreUserName(const std::string& userName);   // "domain\user" into Domain and UserName
    std::string QualifiedUserName() const;              // as the dictionary names the user
    void NameSignOnInError(const std::string& hlNumber, const std::string& userName, const std::string& companyName,
                           const std::string& terminalName);
    void InitLogin();
    bool ValidateUser(const std::string& installation);   // by password or by the caller's account
    bool SignOnChecked(const std::string& installation, const std::function<bool()>& mayValidate);
    void RegisterSession();
    void CheckAvailableDB();
    void RemoveSessionByDescriptor(const std::string& descriptor);
    [[noreturn]] void RefuseToEndOwnSession();
    void EndSession(const std::string& sessionToEnd);
    bool MayEndSession(const std::string& userDescriptor, const std::string& companyDescriptor);

    // ---- Permission helpers ---------------------------------------------------------------------------
    // Row 1 of a permission array from the session's rights, once the program it names has
    // registered (or the descriptor came tagged); nothing for Empty, a non-array or no columns.
    void FillPermissions(Variant& permissions);
    bool IsAppRegistered(std::int32_t process);
    // A data-object call that takes the session only; raises its error result.
    void ExchangeSessionOnly(
        const std::function<void(ITalvoDataSecurity&, recSessionProperties& session, Variant& result)>& call);

    // ---- Query helpers --------------------------------------------------------------------------------
    // A read of the dictionary data module: its error result goes into `result`.
    using DictionaryRead = std::function<void(dictionary::TTalvo_DictionaryMtsR& module, Variant& result)>;
    // The frame of the methods that name no session: the read runs on the installation put into the
    // activation.
    void DictionaryMethod(std::string errorName, Variant& Value, const DictionaryRead& read);
    void DictionaryMethod(const std::string& methodName, std::string errorName, Variant& Value,
                          const DictionaryRead& read);
    // Opens the data module for the installation, runs the read and raises its error result.
    void ReadDictionary(const std::string& installation, const DictionaryRead& read);
    // A fact of the installation the data object keeps; raises its error result.
    Variant InstallationProperty(const std::string& installation, enData data);
    // Hides module 10010 or 10024 of the session's module list by the company's branch table; a
    // company database that gives no numbers reads as a head office. Never fails: a failure of its
    // own leaves the list as the dictionary gave it.
    void HideBranchModules(std::int32_t companyId, const Variant& modules) noexcept;
    // The company's plain connection string for the loaded session; empty when it cannot be had.
    std::string CompanyConnection(std::int32_t companyId);

    // ---- State of one activation --------------------------------------------------------------------
    bool LongFormDescriptor = false;
    std::unique_ptr<ObjectHandle> RemoteSession;
    std::unique_ptr<dictionary::TTalvo_DictionaryMtsR> DictionaryModule;
    std::optional<DescriptorReader> DescriptorKey;   // keys are read from their files when first needed
    bool TaggedDescriptor = false;
    std::string Descriptor;
    recSessionProperties Session;   // the 30 properties of the record, Password included
    bool IsDomainAdmin = false;
    bool IsAdmin = false;
    Variant TalvoAccess;
    Variant CustomAccess;
    std::unique_ptr<ObjectHandle> DataObject_;
};

} // namespace kv::objects
