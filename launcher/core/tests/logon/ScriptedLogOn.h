/*
 * Scripted server for the log-on interfaces. Tests set its public fields beforehand and read its
 * records afterwards. ScriptedLogOn answers sign-on from a queue of outcomes, returns fixed
 * folder, installation and server values, and hands out user, company, session and error-info
 * objects by shared_ptr. Because the getters return the very objects held in these fields, a test
 * that changes one of them, or swaps in a new one, is seen by later calls.
 */
#pragma once
// A log-on server that answers what the test scripts and records what it was asked.

#include "platform/logon/ILogOn.h"

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kv::launcher::testing {

// UserName is fixed to "ANA", while the command line uses commandLineUser ("ana" by default).
struct ScriptedUser final : logon::ILogOnUser {
    bool ChangePassword(const std::string&, const std::string&) override { return false; }
    std::string UserName() override { return "ANA"; }
    Variant UserCompanies() override { return {}; }
    std::string UserText2() override { return {}; }
    bool PlatformAccount() override { return platformAccount; }
    std::string CommandLineUser() override { return commandLineUser; }
    std::string EncryptedPassword() override { return {}; }

    bool platformAccount = true;
    std::string commandLineUser = "ana";
};

// Of the company's answers, only CompanyId can be set; its default "EMP01" appears in started
// command lines.
struct ScriptedCompany final : logon::ILogOnCompany {
    Variant ModulesRecordset(std::int32_t, Variant&) override { return {}; }
    Variant MenuItems(std::int32_t, std::int32_t, Variant&) override { return {}; }
    std::string HelpFileName(std::int32_t, std::int32_t) override { return {}; }
    std::string CompanyId() override { return companyId; }
    std::string CompanyName() override { return {}; }
    std::string CompanyHint() override { return {}; }
    std::string ClientDescriptor() override { return {}; }

    std::string companyId = "EMP01";
};

// The country code is always "CL"; the other answers are empty.
struct ScriptedSession final : logon::ILogOnSession {
    std::string CountryCode() override { return "CL"; }
    std::string SystemKind() override { return {}; }
    Variant PictureVariant() override { return {}; }
};

struct ScriptedErrorInfo final : logon::ILogOnErrorInfo {
    // Each request is recorded as "code:message", and the same `answer` is returned whatever was
    // asked.
    std::string DetailFor(std::int32_t code, const std::string& message) override
    {
        asked.push_back(std::to_string(code) + ":" + message);
        return answer;
    }
    std::vector<std::string> asked;
    std::string answer;
};

// What one LogOn call does: answer a flag, or raise an automation error with the text.
struct LogOnOutcome {
    // Empty means the call raises with `error` instead of answering.
    std::optional<bool> answer;
    std::string error;
    static LogOnOutcome answers(bool flag) { return {flag, {}}; }
    static LogOnOutcome raises(std::string text) { return {std::nullopt, std::move(text)}; }
};

// The arguments of the last sign-on call.
struct LogOnCall {
    std::string method;
    std::string installationId;
    bool accountFlag = false;
    std::string user;
    std::string password;
    std::string company;
    std::string programTitle;
    std::int32_t ownerWindow = 0;
    // `first` and `second` are passed through from the caller unchanged.
    std::int32_t first = 0;
    std::int32_t second = 0;
};

class ScriptedLogOn final : public logon::ILogOn {
public:
    bool LogOn(const std::string& installationId, bool accountFlag, const std::string& user, const std::string& password,
               const std::string& company, const std::string& programTitle, std::int32_t ownerWindow,
               std::int32_t first, std::int32_t second, std::string& message) override;
    bool LogOnVariant1(const std::string& installationId, bool accountFlag, const std::string& user,
                       const std::string& password, const std::string& programTitle, std::int32_t ownerWindow,
                       std::int32_t first, std::int32_t second, std::string& message) override;
    bool LogOnVariant2(const std::string& installationId, bool accountFlag, const std::string& user,
                       const std::string& password, const std::string& programTitle, std::int32_t ownerWindow,
                       std::int32_t first, std::int32_t second, std::string& message) override;
    // Changing company always fails here, and reconnecting does nothing.
    bool ChangeCompany(std::int32_t, std::string&) override { return false; }
    void Reconnect() override {}
    void LogOff() override;
    // Each written line is kept in `logLines`, in order.
    void WriteLogLine(const std::string& text) override { logLines.push_back(text); }
    std::string GetProgramVersion(const std::string& programFile) override;
    std::string GetInstallationId() override { return installationId; }
    std::string GetServerName() override { return "SERVIDOR"; }
    // RunProgram resolves bare program names against this folder.
    std::string GetProgramFolder() override { return programFolder; }
    std::string GetClientFolder() override { return {}; }
    std::string GetPlatformVersion() override { return {}; }
    std::string GetLogOnStatusText() override;
    std::int32_t GetLogOnStatus() override;
    std::shared_ptr<logon::ILogOnUser> GetUser() override { return user; }
    std::shared_ptr<logon::ILogOnCompany> GetCompany() override { return company; }
    std::shared_ptr<logon::ILogOnSession> GetSession() override { return session; }
    std::shared_ptr<logon::ILogOnErrorInfo> GetErrorInfo() override { return errorInfo; }

    // The script: one outcome per call (the last repeats).
    std::deque<LogOnOutcome> outcomes{LogOnOutcome::answers(true)};
    // Read by GetLogOnStatus unless statusRaises is set.
    std::int32_t status = 0;
    std::string statusText;
    bool statusRaises = false;   // GetLogOnStatus raises an automation error
    std::string programVersion = "2.5.0.0";
    // This value reaches started programs as KOVEX_INSTALLATION.
    std::string installationId = "000001/001";
    std::string programFolder = "/opt/kovex/BIN";
    std::string logOffError;     // LogOff raises with this text when not empty
    std::shared_ptr<ScriptedUser> user = std::make_shared<ScriptedUser>();
    std::shared_ptr<ScriptedCompany> company = std::make_shared<ScriptedCompany>();
    std::shared_ptr<ScriptedSession> session = std::make_shared<ScriptedSession>();
    std::shared_ptr<ScriptedErrorInfo> errorInfo = std::make_shared<ScriptedErrorInfo>();

    // What was asked.
    int logOnCalls = 0;
    int logOffCalls = 0;
    // Overwritten by every sign-on call, including one that raises.
    LogOnCall lastCall;
    std::vector<std::string> versionAsked;
    std::vector<std::string> logLines;

private:
    bool next(LogOnCall call, std::string& message);
};

} // namespace kv::launcher::testing
