#pragma once
// The platform menu adapter over the launcher's log-on session (TLogueo) and its log-on server.
// Most operations forward to the session or the server. Its own work: the module list of the
// current company, each module's menu tree (filled from the server's menu rows, each node with a
// TMenuItemData), the menu items hidden by "IdMenu.lst" and the help lookups of "menuhelp.lst".
//
// The adapter owns the session: destroying it signs off.

#include "launcher/core/MenuPlatformAdapter.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>

namespace kv {
class Recordset;
class TSectionStringList;
}

namespace kv::launcher {

class TMenuAdapterTalvo : public IMenuPlatformAdapter {
public:
    explicit TMenuAdapterTalvo(std::unique_ptr<TLogueo> logueo);
    ~TMenuAdapterTalvo() override;
    TMenuAdapterTalvo(const TMenuAdapterTalvo&) = delete;
    TMenuAdapterTalvo& operator=(const TMenuAdapterTalvo&) = delete;

    std::string GetInstallationId() override;
    std::string GetPlatformVersion() override;
    std::string GetSystemDir() override;
    std::string GetProgramFolder() override;
    std::string GetServerName() override;
    std::string GetWorkingDir() override;
    std::shared_ptr<IUserAdapter> GetUser() override;
    std::shared_ptr<ICompanyAdapter> GetCompany() override;
    bool LogOn() override;
    std::shared_ptr<logon::ILogOnSession> GetSession() override;
    void RunProgram(const std::string& programFile, const std::string& parameters, std::int32_t itemNumber,
                    bool searchMode, std::int32_t processNumber) override;
    std::int32_t ShowMessage(std::int32_t owner, const std::string& text, const std::string& caption,
                             std::int32_t flags) override;
    TModuleList& GetModules() override;
    void LoadModuleMenu(std::int32_t moduleNumber) override;
    std::string BuildCommandLine(const std::string& parameters, std::int32_t itemNumber, bool searchMode,
                                 std::int32_t processNumber) override;
    bool IsSignOnEnded() override;
    std::string GetModuleHelpFile(std::int32_t moduleNumber) override;
    bool ChangePassword(const std::string& oldPassword, const std::string& newPassword) override;
    void Reconnect() override;
    std::string GetModuleCaption(std::int32_t index) override;
    bool ChangeCompany(std::int32_t companyId, std::string& message) override;
    void SetMenuTreeFactory(MenuTreeFactory factory) override;
    void DeleteObsoleteFiles(const std::string& programVersion) override;
    bool IsTalvoPlatform() override { return true; }
    void GetItemHelp(std::int32_t moduleNumber, std::int32_t processNumber, std::int32_t& helpContext,
                     std::string& helpFile) override;
    TLogueo& GetLogOnSession() override { return *logueo_; }

private:
    // The session's log-on server; raises when there is none (not signed on).
    logon::ILogOn& Server() const;
    std::shared_ptr<logon::ILogOnCompany> CompanyObject() const;

    void BuildModuleList(TModuleList& list);
    void FillMenuTree(TModuleObject& module, IMenuTree& tree);
    void WriteMenuLines(Recordset& rows, std::string& lines);
    void AttachItemData(Recordset& rows, std::int32_t moduleNumber, IMenuTree& tree);
    bool IsItemVisible(std::int32_t accessNumber);
    void FreeModuleList();

    std::unique_ptr<TLogueo> logueo_;
    std::shared_ptr<IUserAdapter> user_;
    std::shared_ptr<ICompanyAdapter> company_;
    std::unique_ptr<TModuleList> modules_;
    MenuTreeFactory treeFactory_;
    std::optional<std::unordered_set<std::int64_t>> excludedItems_;
};

// The help context a menu row's context becomes in the help file of its module (module number
// less 10000): contexts 800 to 899 lose 800, except the few the modules keep as they are.
std::int32_t ModuleHelpContext(std::int32_t moduleNumber, std::int32_t helpContext);

// The caption of the module numbered 10000 + index (index 1 to 26) without "&"; empty outside.
std::string ModuleCaption(std::int32_t index);

// The items hidden for a country: the lines of "EXCLUDE_" + country as numbers plus 10000, then the
// lines of "TALVO_EXCLUDE_" + country as they stand. Lines that are not numbers are skipped.
std::unordered_set<std::int64_t> ExcludedMenuItems(const TSectionStringList& list, const std::string& country);

} // namespace kv::launcher
