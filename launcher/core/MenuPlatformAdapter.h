#pragma once
// How the main window sees the platform: the session, the modules of the current company and their
// menus, running programs and messages (IMenuPlatformAdapter), the signed-on user (IUserAdapter)
// and the current company (ICompanyAdapter). The window never talks to the log-on server itself.
// The one implementation is TMenuAdapterTalvo (MenuAdapterTalvo.h), made by
// CreateMenuPlatformAdapter.
//
// Errors of the log-on server in the forwarding operations reach the caller as they were raised;
// building the module list and the menus never raises.

#include "launcher/core/MenuTree.h"
#include "launcher/core/ModuleObject.h"
#include "launcher/core/TLogueo.h"
#include "platform/logon/ILogOn.h"
#include "runtime/variant/Variant.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace kv::launcher {

class IUserAdapter {
public:
    virtual ~IUserAdapter() = default;
    virtual std::string UserName() = 0;
    virtual std::string UserText2() = 0;
    virtual std::string CommandLineUser() = 0;
    virtual bool PlatformAccount() = 0;          // the user may change the password
    virtual std::string EncryptedPassword() = 0; // hexadecimal text
    virtual Variant UserCompanies() = 0;         // variant array of rows: name, company number
};

class ICompanyAdapter {
public:
    virtual ~ICompanyAdapter() = default;
    virtual std::string CompanyName() = 0;
    virtual std::string CompanyHint() = 0;
    virtual std::string CompanyId() = 0;
    virtual Variant ModulesRecordset() = 0;      // a variant holding a recordset
};

// Makes the tree view that shows one module's menu; the module object owns what it makes.
using MenuTreeFactory = std::function<std::unique_ptr<IMenuTree>(const TModuleObject& module)>;

class IMenuPlatformAdapter {
public:
    virtual ~IMenuPlatformAdapter() = default;

    virtual std::string GetInstallationId() = 0;
    virtual std::string GetPlatformVersion() = 0;
    virtual std::string GetSystemDir() = 0;      // help and list files; working folder of sibling programs
    virtual std::string GetServerName() = 0;
    virtual std::string GetWorkingDir() = 0;     // per-user settings files
    // Where RunProgram finds a program file named without a folder, and the folder it runs in.
    virtual std::string GetProgramFolder() = 0;
    virtual std::shared_ptr<IUserAdapter> GetUser() = 0;
    virtual std::shared_ptr<ICompanyAdapter> GetCompany() = 0;
    virtual bool LogOn() = 0;
    virtual std::shared_ptr<logon::ILogOnSession> GetSession() = 0;
    virtual void RunProgram(const std::string& programFile, const std::string& parameters, std::int32_t itemNumber,
                            bool searchMode, std::int32_t processNumber) = 0;
    virtual std::int32_t ShowMessage(std::int32_t owner, const std::string& text, const std::string& caption,
                                     std::int32_t flags) = 0;
    // One line per module (its number in decimal) with its TModuleObject; built on the first request.
    virtual TModuleList& GetModules() = 0;
    virtual void LoadModuleMenu(std::int32_t moduleNumber) = 0;
    virtual std::string BuildCommandLine(const std::string& parameters, std::int32_t itemNumber, bool searchMode,
                                         std::int32_t processNumber) = 0;
    // The sign-on ended with a status that closes the launcher silently.
    virtual bool IsSignOnEnded() = 0;
    virtual std::string GetModuleHelpFile(std::int32_t moduleNumber) = 0;
    virtual bool ChangePassword(const std::string& oldPassword, const std::string& newPassword) = 0;
    virtual void Reconnect() = 0;
    virtual std::string GetModuleCaption(std::int32_t index) = 0;   // without "&"
    virtual bool ChangeCompany(std::int32_t companyId, std::string& message) = 0;
    virtual void SetMenuTreeFactory(MenuTreeFactory factory) = 0;
    virtual void DeleteObsoleteFiles(const std::string& programVersion) = 0;
    virtual bool IsTalvoPlatform() = 0;
    // Never raises; `helpFile` keeps its value when no help is found.
    virtual void GetItemHelp(std::int32_t moduleNumber, std::int32_t processNumber, std::int32_t& helpContext,
                             std::string& helpFile) = 0;
    virtual TLogueo& GetLogOnSession() = 0;
};

// A new platform menu adapter over a new log-on session: the launcher's executable, its window
// and title, and the maker of the log-on server (when none is given, the wrapper over this
// account's log-on server).
std::shared_ptr<IMenuPlatformAdapter> CreateMenuPlatformAdapter(std::string programFileName, std::int32_t ownerWindow,
                                                                 std::string programTitle,
                                                                 TLogueo::LogOnFactory factory = {});

// False for the module numbers less 10000 that never get an entry of the module list (the
// modules 10016 to 10019, 10025 and 51).
bool IsModuleShown(std::int32_t value);
// Every "&" removed.
std::string RemoveAmpersands(std::string_view text);
// The text trimmed and read as a decimal integer; 0 when it is not one.
std::int32_t ProcessNumberOf(std::string_view text);
// The path of a node from its root: each node text wrapped in `quote`, joined by `separator`.
// With includeNode the path ends with the node itself; without it the result is the wrapped node
// text + " (" + the path of its parents + ")". A non-empty prefix goes in front of the path.
void NodePathText(const IMenuNode& node, char separator, std::string_view quote, std::string& text, bool includeNode,
                  std::string_view prefix = {});

} // namespace kv::launcher
