#pragma once
// The numbers of the log-on server's methods: the dispatch ids the log-on server answers over the
// socket protocol and the numbers the wrapper hands calls on by. ILogOn has 72 methods, numbered
// from 1; the ones the launcher and the data routing use are named here. The objects the server
// hands out (user, company, session, error information, the current-data context) answer their
// methods by the numbers below as well as by name.
//
// On the wire a method's arguments go in the order of ILogOn.h, outputs by reference, and its
// value, when it has one, is the call's result.

#include <cstdint>

namespace kv::logon {

namespace method {
inline constexpr std::int32_t LogOn = 2;
inline constexpr std::int32_t LogOnVariant1 = 4;
inline constexpr std::int32_t LogOnVariant2 = 6;
inline constexpr std::int32_t ChangeCompany = 11;
inline constexpr std::int32_t Reconnect = 13;
inline constexpr std::int32_t LogOff = 14;
inline constexpr std::int32_t WriteLogLine = 15;
inline constexpr std::int32_t ServerGuidOf = 17;        // (component name, mode) -> ServerGUID text
inline constexpr std::int32_t ServerNameOf = 18;        // (ServerGUID) -> the class's server name
inline constexpr std::int32_t GetProgramVersion = 20;
inline constexpr std::int32_t GetData = 22;             // the wrapper's own five data operations
inline constexpr std::int32_t Apply = 23;
inline constexpr std::int32_t GetDataPageEx = 24;
inline constexpr std::int32_t GetDataPageXML = 25;
inline constexpr std::int32_t GetInstallationId = 26;
inline constexpr std::int32_t GetServerName = 27;
inline constexpr std::int32_t GetProgramFolder = 28;
inline constexpr std::int32_t GetClientFolder = 29;
inline constexpr std::int32_t GetLogOnStatusText = 36;
inline constexpr std::int32_t GetLogOnStatus = 37;
inline constexpr std::int32_t GetUser = 39;
inline constexpr std::int32_t GetErrorInfo = 43;
inline constexpr std::int32_t ConnectionType = 45;      // a TConnectionTypeBr value
inline constexpr std::int32_t InternetTimeOut = 46;
inline constexpr std::int32_t CurrentData = 57;         // the current-data context object
inline constexpr std::int32_t GetPlatformVersion = 59;
inline constexpr std::int32_t Execute = 63;
inline constexpr std::int32_t GetCompany = 65;
inline constexpr std::int32_t GetSession = 66;
inline constexpr std::int32_t ProductInfo = 68;
inline constexpr std::int32_t Port = 70;
inline constexpr std::int32_t Count = 72;
} // namespace method

namespace user_method {
inline constexpr std::int32_t ChangePassword = 1;       // (old, new) -> Boolean
inline constexpr std::int32_t UserName = 2;
inline constexpr std::int32_t UserCompanies = 3;        // variant array of rows (name, company number)
inline constexpr std::int32_t UserText2 = 4;
inline constexpr std::int32_t PlatformAccount = 5;      // Boolean
inline constexpr std::int32_t CommandLineUser = 6;
inline constexpr std::int32_t EncryptedPassword = 7;    // hexadecimal text
} // namespace user_method

namespace company_method {
inline constexpr std::int32_t ModulesRecordset = 1;     // (0, out error result) -> recordset
inline constexpr std::int32_t MenuItems = 2;            // (0, module number, out error result) -> recordset
inline constexpr std::int32_t HelpFileName = 3;         // (0, module number) -> text
inline constexpr std::int32_t CompanyId = 4;            // text
inline constexpr std::int32_t CompanyName = 5;
inline constexpr std::int32_t CompanyHint = 6;
inline constexpr std::int32_t ClientDescriptor = 18;    // the session's client descriptor
} // namespace company_method

namespace session_method {
inline constexpr std::int32_t CountryCode = 1;          // "AR", "CL", ...
inline constexpr std::int32_t SystemKind = 2;           // "CAVEL" for the restaurant edition
inline constexpr std::int32_t PictureVariant = 3;
} // namespace session_method

namespace error_info_method {
inline constexpr std::int32_t DetailFor = 1;            // (error code, message) -> detail text
} // namespace error_info_method

// The current-data context (method 57's object) and what it hands out, as the data routing uses them.
namespace data_context_method {
inline constexpr std::int32_t CurrentData = 18;         // -> an object whose method 3 gives the component name
inline constexpr std::int32_t DataObjects = 19;         // -> the list of data objects
} // namespace data_context_method
namespace current_data_method {
inline constexpr std::int32_t ComponentName = 3;
} // namespace current_data_method
namespace data_list_method {
inline constexpr std::int32_t Find = 2;                 // (component name) -> the data object, or Empty
inline constexpr std::int32_t Remove = 3;               // (component name)
inline constexpr std::int32_t Clear = 5;
} // namespace data_list_method

} // namespace kv::logon
