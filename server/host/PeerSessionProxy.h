/*
 * Implements both session interfaces on one server object by forwarding every call to a remote
 * object through a shared PeerLink; the link is its only state. Each public method passes its
 * dispatch id, the interface member pointer and its arguments to remote(). remote() turns them
 * into an array of variants, makes non-const references into by-reference entries, lets the link
 * invoke the method, and converts the returned variants back into the caller's variables. The
 * isOutput trait decides, from each parameter's declared type alone, whether that argument is sent
 * by value or by reference and whether it is copied back.
 */
#pragma once
// The session object of another server, as this server's session object reaches it: each method
// of ITalvoSession and ITalvoSecurity is the same dispatch id called over the handle's peer link,
// its arguments as variants (non-const references by reference, so the outputs, Value last, come
// back into the caller's variables). A failure there, or a dead connection, raises here.

#include "runtime/complus/ServerObject.h"
#include "server/host/PeerLink.h"
#include "server/objects/ITalvoSession.h"

#include <array>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>

namespace kv::host {

// The session and security methods are answered by the same object over the same link. Which
// interface a method belongs to only selects the namespace of its dispatch id.
class PeerSessionProxy final : public ServerObject, public objects::ITalvoSession, public objects::ITalvoSecurity {
public:
    using enTypeUser = objects::enTypeUser;
    using reInformation = objects::reInformation;

    // Several proxies may share one link. The link must not be null, because every method
    // dereferences it without a check.
    explicit PeerSessionProxy(std::shared_ptr<PeerLink> link) : link_(std::move(link)) {}

    // ITalvoSession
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
    void GetCompanyOLAPDatabase(const std::string& ClientDescriptor, std::string& OLAPDatabase,
        Variant& Value) override;
    void GetHLNumber(Variant& HlNumber, Variant& Value) override;
    void GetSystemMode(std::int32_t& aSystemMode, Variant& Value) override;
    void IsValidUser(const std::string& HlNumber, const std::string& aUserName, const std::string& aTerminal,
        const std::string& aPassword, enTypeUser TypeUser, Variant& aOK, Variant& aCompanies, Variant& UserID,
        Variant& UserFullName, Variant& TypeQry, Variant& Value) override;
    void Login(const std::string& aHLNumber, const std::string& aUserName, const std::string& aPassword,
        const std::string& aTerminal, const std::string& aCompany, Variant& aOK, Variant& aClientDescriptor,
        Variant& aTotalAccess, Variant& aTalvoAccess, Variant& aCustomAccess, Variant& Value) override;
    void LogOut(const std::string& aClientDescriptor, Variant& Value) override;
    void KillSession(const std::string& ClientDescriptor, const std::string& Session, Variant& Value) override;
    void ChangePassword(const std::string& ClientDescriptor, const std::string& aOldPassword,
        const std::string& aNewPassword, Variant& Value) override;
    void GetAccessibility(const std::string& ClientDescriptor, bool& TotalAccess, Variant& TalvoAccess,
        Variant& CustomAccess, Variant& Value) override;
    void RegisterApp(const std::string& ClientDescriptor, std::int32_t NumeroAtributo, Variant& Value) override;
    void UnRegisterApp(const std::string& ClientDescriptor, std::int32_t NumeroAtributo, Variant& Value) override;
    void GetUserCompanies(const std::string& ClientDescriptor, Variant& aCompanies, Variant& Value) override;
    void GetModules(const std::string& ClientDescriptor, Variant& aModules, Variant& Value) override;
    // Filter is a const reference, so isOutput treats it as an input: a copy is sent and the
    // caller's variant is never assigned.
    void GetMenuItems(const std::string& ClientDescriptor, std::int32_t NroModule, const Variant& Filter,
        bool IsTalvoWeb, Variant& aMenuItems, Variant& Value) override;
    void GetLCNServerInformation(const std::string& ClientDesciptor, const std::string& LCN,
        const std::string& TipoObjNegocio, std::string& aDllName, std::string& aProgId, std::string& aClassGuid,
        Variant& Value) override;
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
    // ITalvoSecurity
    void IsTalvo(const std::string& ClientDescriptor, bool& aOK, Variant& Value) override;
    void DBConnection(const std::string& ClientDescriptor, bool aShaped, std::string& aStringConnection,
        Variant& Value) override;
    void UseVerticalFilter(const std::string& ClientDescriptor, const std::string& aDataset, bool& aOK,
        Variant& Value) override;
    void GetMaxFinder(const std::string& ClientDescriptor, bool& aMaxFinder, Variant& Value) override;
    void GetLogUsers(const std::string& ClientDescriptor, Variant& Data, Variant& Value) override;
    void GetDomainInformation(const std::string& ClientDescriptor, std::int32_t& IdDomain, std::string& Domain,
        std::string& LongDomain, bool& Enable, std::int32_t& MaxUsers, std::int32_t& MaxCompanies,
        Variant& Value) override;
    void RefreshInformation(reInformation RefreshType, const std::string& ClientDescriptor, Variant& Value) override;
    void RefreshInformationSimple(reInformation RefreshType, Variant& Value) override;
    void GetDbConnectionsByCompanyId(const std::string& ClientDescriptor, std::int32_t CompanyId,
        std::string& StringConnection, std::string& StringConnectionShape, Variant& Value) override;
    void CanI(const std::string& aClientDescriptor, std::int32_t aAction, bool& aOK, Variant& Value) override;
    void GetAccessInformation(const std::string& ClientDescriptor, std::string& HlNumber, std::string& UserName,
        std::string& CompanyName, std::string& TerminalName, bool& CDTalvo, std::string& StrConnection,
        std::string& StrConnectionShape, std::int32_t& CompanyId, std::int32_t& UserID, Variant& Permissions,
        std::int32_t& CantRegBuscar, std::int32_t& CantRegMultidim, std::int32_t& TamReportes, bool& IsAdmin,
        bool& IsDomainAdmin, std::int32_t& DomainId, std::string& CountryCode, Variant& Value) override;
    void GetAccesInformationForCompany(const std::string& ClientDescriptor, std::int32_t CompanyId,
        std::string& UserName, std::string& TerminalName, bool& CDTalvo, std::string& StrConnection,
        std::string& StrConnectionShape, std::string& CompanyName, std::int32_t& UserID, Variant& Permissions,
        Variant& Value) override;

private:
    // True only for a non-const lvalue reference. So std::string&, bool&, std::int32_t& and
    // Variant& are outputs, while const references and by-value parameters, enums included, are
    // inputs.
    template <class P>
    static constexpr bool isOutput = std::is_lvalue_reference_v<P> && !std::is_const_v<std::remove_reference_t<P>>;

    // Every argument is converted, outputs included, so the peer receives each output's current
    // value before it writes the reply.
    template <class T>
    static Variant toVariant(const T& value)
    {
        // Enums go out as their value cast to std::int32_t; a reInformation argument, for example,
        // reaches the peer as a plain 32-bit integer.
        if constexpr (std::is_enum_v<T>) return Variant(static_cast<std::int32_t>(value));
        else return Variant(value);
    }
    // There is one assign overload per output type the interfaces use. A string output takes
    // VarToStr of whatever variant came back.
    static void assign(const Variant& value, std::string& output) { output = VarToStr(value); }
    static void assign(const Variant& value, bool& output) { output = value.toBool(); }
    // An output type with no matching overload fails to compile in copyBack, so an interface
    // method with a new output type needs its own assign here.
    static void assign(const Variant& value, std::int32_t& output) { output = value.toInt32(); }
    // Variant outputs are copied with no conversion.
    static void assign(const Variant& value, Variant& output) { output = value; }
    // P is the declared parameter type, so for an output the argument is the caller's own variable
    // bound by reference, and assign writes straight into it.
    template <class P>
    static void copyBack(const Variant& value, P argument)
    {
        // Inputs are discarded at compile time, so const and by-value arguments are never
        // assigned.
        if constexpr (isOutput<P>) assign(value, argument);
    }

    // The argument types come from the interface's own declaration, so an input passed as a named
    // variable is never mistaken for an output.
    template <class I, class... P>
    void remote(DispId id, void (I::*)(P...), std::type_identity_t<P>... args)
    {
        // The by-reference wire entries point into this array, so it must stay alive until invoke
        // returns; keeping it in this frame ensures that.
        std::array<Variant, sizeof...(P)> values{toVariant(args)...};
        // Default-constructed, then filled in parameter order by the fold below.
        std::array<Variant, sizeof...(P)> wire;
        // The comma fold runs left to right, so wire[i], values[i] and the i-th parameter type
        // always match.
        std::size_t n = 0;
        ((wire[n] = isOutput<P> ? Variant::reference(values[n]) : values[n], ++n), ...);
        // The wire is passed in natural order and PeerLink::invoke reverses it. If invoke raises,
        // the copy-back below never runs and the caller's outputs keep their old contents.
        link_->invoke(id, wire);
        // Reset so the second fold reads values in the same order the first fold filled them.
        n = 0;
        (copyBack<P>(values[n++], args), ...);
    }

    // Shared ownership keeps the link, and its connection, alive as long as any proxy or other
    // holder has it.
    std::shared_ptr<PeerLink> link_;
};

} // namespace kv::host
