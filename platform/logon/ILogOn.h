#pragma once
// The log-on server as the launcher uses it: sign-on, the session's facts, and the user, company,
// session and error-information objects. Texts are UTF-8. A failing call raises (EOleException
// with the server's message, or a transport error); nothing is answered by an empty value in
// place of an error. The implementations: DispatchLogOn (over the log-on server's dispatch object,
// by the numbers of LogOnMethods.h) and the scripted ones of the tests.

#include "runtime/variant/Variant.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kv::logon {

class ILogOnUser {
public:
    virtual ~ILogOnUser() = default;
    virtual bool ChangePassword(const std::string& oldPassword, const std::string& newPassword) = 0;
    virtual std::string UserName() = 0;
    virtual Variant UserCompanies() = 0;   // variant array of rows: name, company number
    virtual std::string UserText2() = 0;
    virtual bool PlatformAccount() = 0;
    virtual std::string CommandLineUser() = 0;
    virtual std::string EncryptedPassword() = 0;
};

class ILogOnCompany {
public:
    virtual ~ILogOnCompany() = default;
    // Recordsets in variants (NumeroModulo, DescripcionMenu); the error result in `result`.
    virtual Variant ModulesRecordset(std::int32_t reserved, Variant& result) = 0;
    // NumeroAcceso, DescripcionMenu, Nivel, NombreExe, ParametroExe, DirectorioExe, ArchivoAyuda.
    virtual Variant MenuItems(std::int32_t reserved, std::int32_t module, Variant& result) = 0;
    virtual std::string HelpFileName(std::int32_t reserved, std::int32_t module) = 0;
    virtual std::string CompanyId() = 0;
    virtual std::string CompanyName() = 0;
    virtual std::string CompanyHint() = 0;
    virtual std::string ClientDescriptor() = 0;
};

class ILogOnSession {
public:
    virtual ~ILogOnSession() = default;
    virtual std::string CountryCode() = 0;
    virtual std::string SystemKind() = 0;
    virtual Variant PictureVariant() = 0;
};

class ILogOnErrorInfo {
public:
    virtual ~ILogOnErrorInfo() = default;
    virtual std::string DetailFor(std::int32_t code, const std::string& message) = 0;
};

class ILogOn {
public:
    virtual ~ILogOn() = default;

    // True when signed on; `message` the server's word on a failure. The owner window travels as a
    // number; the two integers are the launcher's selected and preset values.
    virtual bool LogOn(const std::string& installationId, bool accountFlag, const std::string& user,
                       const std::string& password, const std::string& company, const std::string& programTitle,
                       std::int32_t ownerWindow, std::int32_t first, std::int32_t second, std::string& message) = 0;
    virtual bool LogOnVariant1(const std::string& installationId, bool accountFlag, const std::string& user,
                               const std::string& password, const std::string& programTitle, std::int32_t ownerWindow,
                               std::int32_t first, std::int32_t second, std::string& message) = 0;
    virtual bool LogOnVariant2(const std::string& installationId, bool accountFlag, const std::string& user,
                               const std::string& password, const std::string& programTitle, std::int32_t ownerWindow,
                               std::int32_t first, std::int32_t second, std::string& message) = 0;
    virtual bool ChangeCompany(std::int32_t companyId, std::string& message) = 0;
    virtual void Reconnect() = 0;
    virtual void LogOff() = 0;
    virtual void WriteLogLine(const std::string& text) = 0;
    virtual std::string GetProgramVersion(const std::string& programFile) = 0;
    virtual std::string GetInstallationId() = 0;
    virtual std::string GetServerName() = 0;
    virtual std::string GetProgramFolder() = 0;
    virtual std::string GetClientFolder() = 0;
    virtual std::string GetPlatformVersion() = 0;
    virtual std::string GetLogOnStatusText() = 0;
    virtual std::int32_t GetLogOnStatus() = 0;   // 0 to 14
    // Null when the server has none (before a sign-on).
    virtual std::shared_ptr<ILogOnUser> GetUser() = 0;
    virtual std::shared_ptr<ILogOnCompany> GetCompany() = 0;
    virtual std::shared_ptr<ILogOnSession> GetSession() = 0;
    virtual std::shared_ptr<ILogOnErrorInfo> GetErrorInfo() = 0;
};

} // namespace kv::logon
