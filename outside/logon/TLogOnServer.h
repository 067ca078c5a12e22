#pragma once
// The log-on server object "TalvoCli.LogOn" that kvlogond makes for each connection that asks for
// it: the sign-on at the session server, the facts of the session, and the user, company, session
// and error-information objects it hands out. It answers the numbers of platform/logon's
// LogOnMethods.h (and the names of ILogOn.h) with the arguments in ILogOn.h's order.
//
// A sign-on with a password signs on at vostreld (the password enciphered with the installation's
// public dictionary key, kept so only in memory) and lists the session for the account's other
// programs; one with the no-password text joins such a session. Without one to join, a platform
// account on a daemon that has a display is asked for its password in the sign-on dialog
// (PasswordPrompt.h) and signed on with it, asked again after a wrong one up to PasswordTries in
// all; otherwise it is refused. A failing call raises with
// its message; a refused sign-on answers false with a status (LogOnStatus.h).

#include "outside/logon/LiveSessions.h"
#include "outside/logon/LogOnSettings.h"
#include "outside/logon/SessionLink.h"
#include "runtime/com/DispatchTable.h"
#include "runtime/com/Guid.h"
#include "runtime/variant/Object.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace kv::logond {

class SessionLink;

inline constexpr const char* LogOnProgId = "TalvoCli.LogOn";
inline const Guid LogOnClsid = Guid::parse("{B5F86F1A-609D-11D3-8B43-0060672DAAA7}");
// The text a caller sends in place of a password when it has none: sign on as this OS account.
inline constexpr const char* NoPasswordText = "SIN_PWD";

// What every log-on object of the daemon shares.
struct LogOnContext {
    explicit LogOnContext(LogOnSettings s) : settings(std::move(s)) {}
    LogOnSettings settings;
    LiveSessions sessions;
    int stopFd = -1;   // readable once the daemon is stopping: a waiting sign-on dialog gives up
};

class TLogOnServer : public DispatchObject, public Object, public std::enable_shared_from_this<TLogOnServer> {
public:
    explicit TLogOnServer(std::shared_ptr<LogOnContext> context);
    // Ends an owned session that was never signed off (its program went away).
    ~TLogOnServer() override;
    std::string className() const override { return "TLogOnServer"; }

    bool LogOn(const std::string& installation, bool accountFlag, const std::string& user, const std::string& password,
               const std::string& company, const std::string& programTitle, std::string& message);
    bool ChangeCompany(std::int32_t companyId, std::string& message);
    void Reconnect();
    void LogOff();
    void WriteLogLine(const std::string& text);
    std::string GetProgramVersion(const std::string& programFile);
    std::string GetInstallationId();
    std::string GetServerName();
    std::string GetProgramFolder();
    std::string GetClientFolder();
    std::string GetPlatformVersion();
    std::string GetLogOnStatusText() const;
    std::int32_t GetLogOnStatus() const { return status_; }
    Variant GetUser();
    Variant GetCompany();
    Variant GetSession();
    Variant GetErrorInfo();

    // Where the components' application servers are (TLogOnServerRouting.cpp): the computer
    // (GetServerName above: [LogOn] AppServer, else the session's server), the connection type
    // (always the socket protocol), the probe's time-out, the port, a component's class id (the
    // same for every mode; empty for a component not listed) and the class's program id.
    std::int32_t ConnectionType() const;
    std::int32_t InternetTimeOut() const;
    std::int32_t Port() const;
    std::string ServerGuidOf(const std::string& component, std::int32_t mode) const;
    std::string ServerNameOf(const std::string& clsid) const;
    // The current-data context of the data routing; kvlogond holds no data objects of its callers.
    Variant CurrentData();

    // For the objects handed out: the signed-on session (raises without one) and the link to it.
    const SignedSession& Session() const;
    SessionLink& Link();
    // The installation's product facts (country, system kind, category): asked of the session
    // server once per installation while this object lives, as they change only with the installation.
    const ProductInfo& Product();
    bool OwnsSession() const { return owner_; }
    // The password enciphered as the session server takes it; raises without the key.
    std::string Encipher(const std::string& clear) const;
    void PasswordChanged(const std::string& encipheredPassword);
    // The error information's detail: the words of the last failure of this object.
    const std::string& LastFailure() const { return lastFailure_; }

protected:
    const DispatchTable& dispatchTable() const noexcept override;

private:
    bool SignOn(const std::string& installation, bool accountFlag, const std::string& user, const std::string& password,
                const std::string& company, std::string& message);
    bool JoinLiveSession(const std::string& installation, bool accountFlag, const std::string& user,
                         const std::string& company, std::string& message);
    bool SignOnWithTypedPassword(const std::string& installation, const std::string& user, const std::string& company,
                                 std::string& message);
    bool Connect(std::string& message);
    void RetireOwnedSession() noexcept;
    std::string AccountOf(const std::string& user) const;
    std::int32_t CompanyIdOf(const std::string& descriptor, const std::string& companyName);
    void EndSession() noexcept;
    bool Fail(std::int32_t code, const std::string& detail, std::string& message);

    std::shared_ptr<LogOnContext> context_;
    std::unique_ptr<SessionLink> link_;
    std::shared_ptr<const SignedSession> session_;
    bool owner_ = false;
    std::int32_t status_ = 1;
    std::string lastFailure_;
    std::optional<std::pair<std::string, ProductInfo>> product_;   // by installation
};

} // namespace kv::logond
