#pragma once
// A platform menu adapter for the launcher's tests. Every member answers from a public field with a
// harmless default, and what the launcher asks of the platform (boxes, program starts, menu loads,
// company and password changes, reconnections) is recorded in order. A test's own fake derives
// from it and replaces only what its window or dialog needs.

#include "launcher/core/MenuPlatformAdapter.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace kv::launcher::testing {

// A box the platform was asked to show.
struct ShownMessage {
    std::int32_t owner;
    std::string text;
    std::string caption;
    std::int32_t flags;
};

// A program the platform was asked to start.
struct ProgramRun {
    std::string programFile, parameters;
    std::int32_t itemNumber;
    bool searchMode;
    std::int32_t processNumber;
    bool operator==(const ProgramRun&) const = default;
};

class FakeSession final : public logon::ILogOnSession {
public:
    std::string CountryCode() override { return country; }
    std::string SystemKind() override { return kind; }
    Variant PictureVariant() override { return {}; }
    std::string country = "AR";
    std::string kind;
};

class FakeUser final : public IUserAdapter {
public:
    std::string UserName() override { return userName; }
    std::string UserText2() override { return {}; }
    std::string CommandLineUser() override { return commandLineUser; }
    bool PlatformAccount() override { return platformAccount; }
    std::string EncryptedPassword() override { return encryptedPassword; }
    Variant UserCompanies() override { return companies; }
    std::string userName = "ana";
    std::string commandLineUser = "ana";
    std::string encryptedPassword;
    Variant companies;
    bool platformAccount = true;
};

class FakeCompany final : public ICompanyAdapter {
public:
    std::string CompanyName() override { return name; }
    std::string CompanyHint() override { return hint; }
    std::string CompanyId() override { return id; }
    Variant ModulesRecordset() override { return {}; }
    std::string id, name, hint;
};

class FakeMenuPlatformAdapter : public IMenuPlatformAdapter {
public:
    // What the platform answers.
    std::string installationId = "DEMO01";
    std::string workingDir;
    std::string systemDir;                                // empty: the working folder
    std::string programFolder;                            // empty: the system folder
    std::string userName = "ana";
    std::string commandLineUser;                          // empty: the user name
    std::string encryptedPassword;                        // the stored password, hexadecimal
    bool platformAccount = true;                          // false: a network account, without password
    Variant companies;                                    // the user's companies
    std::string companyId = "1";
    std::string companyName = "Distribuidora del Sur";
    std::string companyHint = "Empresa 1";
    std::shared_ptr<FakeSession> session = std::make_shared<FakeSession>();
    bool signOnSucceeds = true;
    bool signOnEnded = false;
    bool talvoPlatform = true;
    std::deque<std::int32_t> answers;                     // ShowMessage answers in turn, then the next
    std::optional<std::int32_t> answerWhenNoneLeft = 1;   // IDOK; none: ShowMessage raises, as when no
                                                          // box can be shown
    std::optional<std::string> runError;                  // RunProgram raises it
    std::optional<std::string> obsoleteFilesError;        // DeleteObsoleteFiles raises it
    std::deque<bool> changeAnswers;                       // ChangeCompany answers in turn (then true)
    std::string changeMessage = "La empresa no está disponible";
    std::string moduleHelpFile;
    std::string itemHelpFile;                             // what GetItemHelp gives, when not empty

    // What the platform was asked.
    std::vector<ShownMessage> messages;
    std::vector<ProgramRun> runs;
    std::map<std::int32_t, int> menuLoads;
    std::vector<std::int32_t> companyChanges;
    std::vector<std::pair<std::string, std::string>> passwordChanges;   // old, new
    int reconnects = 0;

    std::string GetInstallationId() override { return installationId; }
    std::string GetPlatformVersion() override { return {}; }
    std::string GetSystemDir() override { return systemDir.empty() ? workingDir : systemDir; }
    std::string GetProgramFolder() override { return programFolder.empty() ? GetSystemDir() : programFolder; }
    std::string GetServerName() override { return {}; }
    std::string GetWorkingDir() override { return workingDir; }
    std::shared_ptr<IUserAdapter> GetUser() override;
    std::shared_ptr<ICompanyAdapter> GetCompany() override;
    bool LogOn() override { return signOnSucceeds; }
    std::shared_ptr<logon::ILogOnSession> GetSession() override { return session; }
    void RunProgram(const std::string& programFile, const std::string& parameters, std::int32_t itemNumber,
                    bool searchMode, std::int32_t processNumber) override;
    std::int32_t ShowMessage(std::int32_t owner, const std::string& text, const std::string& caption,
                             std::int32_t flags) override;
    TModuleList& GetModules() override { return modules_; }
    void LoadModuleMenu(std::int32_t moduleNumber) override { ++menuLoads[moduleNumber]; }
    // The installation, the user, then the parameters as the platform quotes them.
    std::string BuildCommandLine(const std::string& parameters, std::int32_t itemNumber, bool searchMode,
                                 std::int32_t processNumber) override;
    bool IsSignOnEnded() override { return signOnEnded; }
    std::string GetModuleHelpFile(std::int32_t) override { return moduleHelpFile; }
    bool ChangePassword(const std::string& oldPassword, const std::string& newPassword) override;
    void Reconnect() override { ++reconnects; }
    std::string GetModuleCaption(std::int32_t) override { return {}; }
    // On success the company becomes the current one; on failure `message` is `changeMessage`.
    bool ChangeCompany(std::int32_t companyId, std::string& message) override;
    void SetMenuTreeFactory(MenuTreeFactory factory) override { menuTreeFactory = std::move(factory); }
    void DeleteObsoleteFiles(const std::string&) override
    {
        if (obsoleteFilesError) throw std::runtime_error(*obsoleteFilesError);
    }
    bool IsTalvoPlatform() override { return talvoPlatform; }
    void GetItemHelp(std::int32_t, std::int32_t, std::int32_t&, std::string& helpFile) override;
    TLogueo& GetLogOnSession() override;

protected:
    MenuTreeFactory menuTreeFactory;

private:
    std::string CommandLineUserName() const { return commandLineUser.empty() ? userName : commandLineUser; }

    TModuleList modules_;
};

} // namespace kv::launcher::testing
