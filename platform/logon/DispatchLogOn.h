#pragma once
// ILogOn over a late-bound object by the numbers of LogOnMethods.h: the log-on server itself, or
// the wrapper over it. Arguments go in the order of ILogOn.h, outputs by reference, the method's
// value as the call's result. A failed call raises (EOleException with the server's text). The
// user, company, session and error-information objects the server hands out are answered the same
// way; a server that has none answers null.

#include "platform/logon/ILogOn.h"
#include "runtime/com/IDispatchObj.h"

#include <memory>

namespace kv::logon {

class DispatchLogOn : public ILogOn {
public:
    // `server` must not be null.
    explicit DispatchLogOn(std::shared_ptr<IDispatchObj> server);

    bool LogOn(const std::string& installationId, bool accountFlag, const std::string& user,
               const std::string& password, const std::string& company, const std::string& programTitle,
               std::int32_t ownerWindow, std::int32_t first, std::int32_t second, std::string& message) override;
    bool LogOnVariant1(const std::string& installationId, bool accountFlag, const std::string& user,
                       const std::string& password, const std::string& programTitle, std::int32_t ownerWindow,
                       std::int32_t first, std::int32_t second, std::string& message) override;
    bool LogOnVariant2(const std::string& installationId, bool accountFlag, const std::string& user,
                       const std::string& password, const std::string& programTitle, std::int32_t ownerWindow,
                       std::int32_t first, std::int32_t second, std::string& message) override;
    bool ChangeCompany(std::int32_t companyId, std::string& message) override;
    void Reconnect() override;
    void LogOff() override;
    void WriteLogLine(const std::string& text) override;
    std::string GetProgramVersion(const std::string& programFile) override;
    std::string GetInstallationId() override;
    std::string GetServerName() override;
    std::string GetProgramFolder() override;
    std::string GetClientFolder() override;
    std::string GetPlatformVersion() override;
    std::string GetLogOnStatusText() override;
    std::int32_t GetLogOnStatus() override;
    std::shared_ptr<ILogOnUser> GetUser() override;
    std::shared_ptr<ILogOnCompany> GetCompany() override;
    std::shared_ptr<ILogOnSession> GetSession() override;
    std::shared_ptr<ILogOnErrorInfo> GetErrorInfo() override;

    const std::shared_ptr<IDispatchObj>& Server() const noexcept { return server_; }

private:
    bool logOnVariant(DispId id, const std::string& installationId, bool accountFlag, const std::string& user,
                      const std::string& password, const std::string& programTitle, std::int32_t ownerWindow,
                      std::int32_t first, std::int32_t second, std::string& message);
    std::string text(DispId id);

    std::shared_ptr<IDispatchObj> server_;
};

} // namespace kv::logon
