#pragma once
// The launcher's one log-on session: signs the user on through the log-on server (up to three
// tries, mapped status texts), checks its own version against the server's and starts its
// self-update, shows message boxes, and starts module programs with the session's command line.
// The platform menu adapter owns it and routes sign-on, sign-off, messages and program starts
// through it.

#include "platform/logon/ILogOn.h"
#include "runtime/variant/Variant.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kv {
class IDispatchObj;
}
namespace kv::sysinfo {
class TSysPlatformClient;
}

namespace kv::launcher {

// The statuses that end the sign-on silently (the launcher closes without a message).
inline constexpr std::int32_t LogOnExitStatuses[] = {2, 10, 12};

// The password sent when the command line carries none: the log-on server takes it as "no password
// given" (and, from a module program, as "attach to my live session").
inline constexpr const char* NoPasswordText = "SIN_PWD";

class TLogueo {
public:
    // Makes the log-on server for each attempt (the wrapper over the outside server in the product;
    // a scripted server in tests). A failure to make it raises.
    using LogOnFactory = std::function<std::shared_ptr<logon::ILogOn>()>;

    // The launcher's command-line parameters are this process's own (ParamStr 1 onwards).
    TLogueo(std::string programFileName, std::int32_t ownerWindow, std::string programTitle, LogOnFactory factory);
    // The same with the command-line parameters handed in: parameters[0] is parameter 1.
    TLogueo(std::string programFileName, std::int32_t ownerWindow, std::string programTitle, LogOnFactory factory,
            std::vector<std::string> parameters);
    ~TLogueo();   // LogOff
    TLogueo(const TLogueo&) = delete;
    TLogueo& operator=(const TLogueo&) = delete;

    // One sign-on with up to three tries; `message` the failure's text.
    bool LogOn(std::int32_t mode, bool accountFlag, const std::string& user, const std::string& password,
               const std::string& company, std::int32_t first, std::int32_t second, std::string& message);
    // The whole sign-on as the launcher uses it; LogOnDefault(first, second) is Login(0, first, second).
    bool Login(std::int32_t mode, std::int32_t first, std::int32_t second);
    bool LogOnDefault(std::int32_t first, std::int32_t second) { return Login(0, first, second); }
    void LogOff();

    std::int32_t ShowPlainMessageBox(std::int32_t owner, const std::string& text, const std::string& caption,
                                     std::int32_t flags);
    std::int32_t ShowMessageBox(std::int32_t owner, const std::string& text, std::int32_t flags,
                                const std::string& caption, const std::string& detail, std::int32_t code);

    bool ReadCommandLinePassword();
    // Command-line parameter 1, at most 10 characters: the installation this launcher serves.
    std::string InstallationId() const;
    // A blank and the parameter in double quotes for each parameter from `index` to the last.
    // Parameter 6 (the password) always goes as an empty quoted text.
    std::string QuotedParamTail(int index) const;
    // The system-information gateway's platform client, read on first use; raises its error.
    sysinfo::TSysPlatformClient& PlatformClient();

    // Running module programs.
    void RunProgram(const std::string& programFile, const std::string& parameters, std::int32_t itemNumber,
                    bool searchMode, std::int32_t processNumber);
    std::string BuildCommandLine(const std::string& parameters, std::int32_t itemNumber, bool searchMode,
                                 std::int32_t processNumber);

    // The state the adapter reads.
    bool ExitFlag() const noexcept { return exitFlag_; }
    std::int32_t Status() const noexcept { return status_; }
    const std::string& StatusText() const noexcept { return statusText_; }
    const std::string& LastMessage() const noexcept { return lastMessage_; }
    const std::string& CountryCode() const noexcept { return countryCode_; }
    std::int32_t OwnerWindow() const noexcept { return ownerWindow_; }
    // The message number registered under "WM_REFRESHCONNECTION".
    std::uint32_t RefreshMessage() const noexcept { return refreshMessage_; }
    std::int32_t SelectedInteger() const noexcept { return selectedInteger_; }
    std::int32_t PresetInteger() const noexcept { return presetInteger_; }
    // The log-on server while signed on; null otherwise.
    const std::shared_ptr<logon::ILogOn>& Server() const noexcept { return server_; }

    // The log-on server's connection values, handed back unchanged, in three groups of a name, a
    // one-byte kind, an integer and a second integer; the first group is the application server's
    // (its name, connection type, time-out and port). Each asks the server held; without one, or
    // from a server that answers no late-bound calls, they raise.
    std::string GetConnectionName1() const;
    std::uint8_t GetConnectionKind1() const;
    std::int32_t GetConnectionValue1() const;
    std::int32_t GetConnectionSecondValue1() const;
    std::string GetConnectionName2() const;
    std::uint8_t GetConnectionKind2() const;
    std::int32_t GetConnectionValue2() const;
    std::int32_t GetConnectionSecondValue2() const;
    std::string GetConnectionName3() const;
    std::uint8_t GetConnectionKind3() const;
    std::int32_t GetConnectionValue3() const;
    std::int32_t GetConnectionSecondValue3() const;

private:
    bool callLogOn(std::int32_t mode, bool accountFlag, const std::string& user, const std::string& password,
                   const std::string& company, std::int32_t first, std::int32_t second, std::string& message);
    bool readStatus();
    bool serverHoldsNewerVersion();
    void startSelfUpdate();
    std::string parameter(int index) const;
    bool ensureMessageBoxObject();
    void writeServerLog(const std::string& text);
    std::int32_t showDetailedBox(std::int32_t owner, const std::string& text, const std::string& detail,
                                 const std::string& caption, std::int32_t flags);

    LogOnFactory factory_;
    std::shared_ptr<logon::ILogOn> server_;
    bool exitFlag_ = false;
    std::int32_t status_ = 1;
    std::string statusText_;
    std::string accountFlagText_;
    std::string userText_;
    std::string companyText_;
    std::string commandLinePassword_;
    std::int32_t selectedInteger_ = 0;
    std::int32_t presetInteger_ = 0;
    std::string programFileName_;
    std::string programTitle_;
    std::string lastMessage_;
    std::string countryCode_;
    std::int32_t ownerWindow_ = 0;
    std::shared_ptr<IDispatchObj> messageBox_;
    std::unique_ptr<sysinfo::TSysPlatformClient> platformClient_;
    std::uint32_t refreshMessage_ = 0;
    std::vector<std::string> parameters_;
};

} // namespace kv::launcher
