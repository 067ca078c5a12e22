#pragma once
// The COM surface of libvostrel: library, class and interface identifiers, ProgIDs, the dispatch
// ids of every interface and the enumerations the interfaces carry. Callers that bind late use the
// ids below; the names are those GetIDsOfNames answers.
//
// The ids of ISessionProperties reuse those of ITalvoSession (3..33): an object serving both tells
// them apart by the invoke kind (a method call goes to ITalvoSession or ITalvoSecurity, a property
// get or put to ISessionProperties).

#include "runtime/com/Guid.h"
#include "runtime/com/IDispatchObj.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace kv::objects {

inline constexpr const char* LibraryName = "Vostrel";
inline constexpr int LibraryMajorVersion = 1;
inline constexpr int LibraryMinorVersion = 0;

inline const Guid LIBID_Vostrel = Guid::parse("{DD81657A-5715-11D3-8D78-00002161471E}");
inline const Guid CLASS_TalvoSession = Guid::parse("{6C7C52C4-623D-11D3-8D8C-00002161471E}");
inline const Guid CLASS_TalvoData = Guid::parse("{23F54358-1E4C-4419-8D30-A1AB48DEF62A}");
inline const Guid IID_ITalvoSession = Guid::parse("{6C7C52C2-623D-11D3-8D8C-00002161471E}");
inline const Guid IID_ITalvoSecurity = Guid::parse("{753C9D22-623E-11D3-8D8C-00002161471E}");
inline const Guid IID_ISessionProperties = Guid::parse("{D8DA0F18-4997-4029-8B9F-ABAC2DAF4C44}");
inline const Guid IID_ITalvoData = Guid::parse("{DD9D7C33-1CDC-46AD-BD73-28B5E7DA4F99}");
inline const Guid IID_ITalvoDataSecurity = Guid::parse("{01F11089-4CBB-4574-9101-8D0BD879FBB0}");
// The custom attribute both classes carry: they support transactions.
inline const Guid ATTR_TransactionSupported = Guid::parse("{17093CC8-9BD2-11CF-AA4F-304BF89C0001}");
// The record recSessionProperties (declared packed), whose fields the session-properties text carries.
inline const Guid RECORD_recSessionProperties = Guid::parse("{EC22B80D-7FFE-4DAF-A690-B71BC7880FC2}");

// The library name, a point and the class name.
inline constexpr const char* ProgId_TalvoSession = "Vostrel.TalvoSession";
inline constexpr const char* ProgId_TalvoData = "Vostrel.TalvoData";

// A coclass as the library publishes it: its interfaces (the default first) and the custom
// attribute it carries.
struct CoClassEntry {
    std::string_view name;
    Guid clsid;
    std::string_view progId;
    std::vector<Guid> interfaces;
    Guid customAttribute;
};

inline const std::vector<CoClassEntry>& CoClasses()
{
    static const std::vector<CoClassEntry> classes{
        {"TalvoSession", CLASS_TalvoSession, ProgId_TalvoSession,
         {IID_ITalvoSession, IID_ITalvoSecurity, IID_ISessionProperties}, ATTR_TransactionSupported},
        {"TalvoData", CLASS_TalvoData, ProgId_TalvoData, {IID_ITalvoData, IID_ITalvoDataSecurity},
         ATTR_TransactionSupported},
    };
    return classes;
}

enum enTypeUser : std::int32_t { ufTalvo = 0, ufNetwork = 1 };
enum enQryType : std::int32_t { qtSimple = 0, qtCompleja = 1 };
enum reInformation : std::int32_t {
    reAll = 0, reUsers = 1, reRoles = 2, reCompanies = 3, reDomains = 4, reServers = 5, rePermisos = 6,
    reEvents = 7, reSystem = 8,
};
enum enData : std::int32_t {
    spUsers = 0, spUserDescriptors = 1, spDomain = 2, spServers = 3, spCompanies = 4, spCompanyDescriptor = 5,
    spRoles = 6, spSession = 7, spSystemVersion = 8, spEvents = 9, spUpdateSources = 10,
};

namespace dispid_ITalvoSession {
inline constexpr DispId GetUserCompanies = 1;
inline constexpr DispId IsValidUser = 2;
inline constexpr DispId Login = 3;
inline constexpr DispId ChangePassword = 4;
inline constexpr DispId LogOut = 5;
inline constexpr DispId GetServers = 6;
inline constexpr DispId GetMetaInformation = 7;
inline constexpr DispId GetModules = 8;
inline constexpr DispId GetMenuItems = 9;
inline constexpr DispId GetUserName = 10;
inline constexpr DispId GetCompanyName = 11;
inline constexpr DispId GetTerminalName = 12;
inline constexpr DispId GetCompanyNameByCompanyID = 13;
inline constexpr DispId Alive = 15;
inline constexpr DispId GetProcessMetaInfo = 16;
inline constexpr DispId AuditTechnicalEvent = 17;
inline constexpr DispId AuditLogicalEvent = 18;
inline constexpr DispId AuditSecurityEvent = 19;
inline constexpr DispId GetAccessibility = 20;
inline constexpr DispId GetProcessLookUpInfo = 21;
inline constexpr DispId GetBusinessObjects = 22;
inline constexpr DispId GetSystemTable = 23;
inline constexpr DispId GetDatasets_rs = 24;
inline constexpr DispId GetToolbarMenu_rs = 25;
inline constexpr DispId GetFields_rs = 26;
inline constexpr DispId GetAsociatedProcesses_rs = 27;
inline constexpr DispId GetLookupFields_rs = 28;
inline constexpr DispId KillSession = 29;
inline constexpr DispId GetCompanyOLAPServer = 30;
inline constexpr DispId GetCompanyOLAPDatabase = 31;
inline constexpr DispId GetFiles = 32;
inline constexpr DispId GetSystemVersion = 33;
inline constexpr DispId GetHLNumber = 204;
inline constexpr DispId RegisterApp = 209;
inline constexpr DispId UnRegisterApp = 210;
inline constexpr DispId GetSystemMode = 211;
inline constexpr DispId GetUpdateSources = 212;
inline constexpr DispId GetProductInfo = 217;
inline constexpr DispId GetLCNServerInformation = 218;
inline constexpr DispId GetFiles2 = 219;
} // namespace dispid_ITalvoSession

namespace dispid_ITalvoSecurity {
inline constexpr DispId IsTalvo = 301;
inline constexpr DispId CanI = 302;
inline constexpr DispId DBConnection = 303;
inline constexpr DispId UseVerticalFilter = 304;
inline constexpr DispId GetAccessInformation = 305;
inline constexpr DispId GetAccesInformationForCompany = 306;
inline constexpr DispId GetMaxFinder = 307;
inline constexpr DispId GetLogUsers = 308;
inline constexpr DispId GetDomainInformation = 309;
inline constexpr DispId RefreshInformation = 310;
inline constexpr DispId RefreshInformationSimple = 311;
inline constexpr DispId GetDbConnectionsByCompanyId = 312;
} // namespace dispid_ITalvoSecurity

// Each one a get and a put accessor (Password: get only).
namespace dispid_ISessionProperties {
inline constexpr DispId UserName = 3;
inline constexpr DispId IdUsuario = 4;
inline constexpr DispId CompanyName = 5;
inline constexpr DispId TerminalName = 6;
inline constexpr DispId UserDescriptor = 7;
inline constexpr DispId CompanyDescriptor = 8;
inline constexpr DispId IdDomain = 9;
inline constexpr DispId Domain = 10;
inline constexpr DispId FullUserName = 11;
inline constexpr DispId UserQryType = 12;
inline constexpr DispId UserType = 13;
inline constexpr DispId Password = 14;
inline constexpr DispId IdCompany = 15;
inline constexpr DispId MaxFinder = 16;
inline constexpr DispId TotalAccess = 17;
inline constexpr DispId StrConnection = 18;
inline constexpr DispId StrConnectionShape = 19;
inline constexpr DispId FinderMaxRecords = 20;
inline constexpr DispId MultidimMaxRecords = 21;
inline constexpr DispId MaxReportSize = 22;
inline constexpr DispId TalvoAccess = 23;
inline constexpr DispId CustomAccess = 24;
inline constexpr DispId OLAPServer = 25;
inline constexpr DispId OLAPDatabase = 26;
inline constexpr DispId AuditLogical = 27;
inline constexpr DispId AuditSecurity = 28;
inline constexpr DispId AuditTechnical = 29;
inline constexpr DispId DomainLong = 30;
inline constexpr DispId DomainMaxUsers = 31;
inline constexpr DispId DomainMaxCompanies = 32;
inline constexpr DispId HlNumber = 201;
inline constexpr DispId CountryCode = 202;
} // namespace dispid_ISessionProperties

} // namespace kv::objects
