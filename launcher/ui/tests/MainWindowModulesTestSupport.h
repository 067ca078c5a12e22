#pragma once
// What the tests of the window's modules share: a platform adapter with a small company of three
// modules and their menus (built through the window's tree factory, as the platform does), which
// records the programs run, the boxes shown, the company changes and the help asked; and a window
// made over it with the modules wired in and the outside edges recorded.

#include "MainWindowTestSupport.h"

#include "launcher/ui/TMainWindowModules.h"

#include <deque>
#include <map>
#include <optional>

namespace kv::launcher::testing {

struct ProgramRun {
    std::string programFile, parameters;
    std::int32_t itemNumber;
    bool searchMode;
    std::int32_t processNumber;
    bool operator==(const ProgramRun&) const = default;
};

struct FakeModule {
    std::int32_t number;
    std::string name;
    std::string lines;                                   // tab-indented, one node per line
    std::map<std::size_t, TMenuItemData> records;        // by node index
};

class FakeModulesAdapter final : public IMenuPlatformAdapter {
public:
    FakeModulesAdapter();

    std::string workingDir, systemDir;
    bool talvoPlatform = true;
    std::string companyId = "1";
    std::string companyName = "Distribuidora del Sur";
    Variant companies;
    std::vector<FakeModule> modules;
    std::vector<ShownMessage> messages;
    std::vector<ProgramRun> runs;
    std::optional<std::string> runError;                 // RunProgram raises it
    std::map<std::int32_t, int> menuLoads;
    std::deque<bool> changeAnswers;                      // ChangeCompany answers in turn (default true)
    std::vector<std::int32_t> companyChanges;
    std::string changeMessage = "La empresa no está disponible";
    std::string moduleHelpFile;
    std::string itemHelpFile;                            // what GetItemHelp gives

    std::int32_t ShowMessage(std::int32_t, const std::string& text, const std::string& caption,
                             std::int32_t flags) override;
    TModuleList& GetModules() override;
    void LoadModuleMenu(std::int32_t moduleNumber) override;
    void RunProgram(const std::string& programFile, const std::string& parameters, std::int32_t itemNumber,
                    bool searchMode, std::int32_t processNumber) override;
    bool ChangeCompany(std::int32_t companyId, std::string& message) override;
    void SetMenuTreeFactory(MenuTreeFactory factory) override { factory_ = std::move(factory); }
    std::string BuildCommandLine(const std::string& parameters, std::int32_t itemNumber, bool searchMode,
                                 std::int32_t processNumber) override;
    std::string GetModuleHelpFile(std::int32_t) override { return moduleHelpFile; }
    void GetItemHelp(std::int32_t, std::int32_t, std::int32_t&, std::string& helpFile) override
    {
        if (!itemHelpFile.empty()) helpFile = itemHelpFile;
    }
    std::shared_ptr<IUserAdapter> GetUser() override;
    std::shared_ptr<ICompanyAdapter> GetCompany() override;
    std::string GetWorkingDir() override { return workingDir; }
    std::string GetSystemDir() override { return systemDir; }
    bool IsTalvoPlatform() override { return talvoPlatform; }
    bool IsSignOnEnded() override { return false; }
    std::shared_ptr<logon::ILogOnSession> GetSession() override { return session_; }
    void Reconnect() override {}
    std::string GetInstallationId() override { return "DEMO01"; }
    std::string GetPlatformVersion() override { return {}; }
    std::string GetServerName() override { return {}; }
    bool LogOn() override { return true; }
    std::string GetModuleCaption(std::int32_t) override { return {}; }
    bool ChangePassword(const std::string&, const std::string&) override { return false; }
    void DeleteObsoleteFiles(const std::string&) override {}
    TLogueo& GetLogOnSession() override { throw std::logic_error("the window tests have no log-on session"); }

private:
    MenuTreeFactory factory_;
    std::unique_ptr<TModuleList> list_;
    std::shared_ptr<FakeSession> session_ = std::make_shared<FakeSession>();
};

// The platform error a test sees in place of the catalogue's.
struct RaisedPlatformError {
    std::int32_t code;
    std::string params;
};

// Ventas (10001), Stock (10005) and Sueldos (10011), as the platform lists them.
std::vector<FakeModule> SmallCompany();
// The record of a program item of Ventas.
TMenuItemData SalesRecord(const std::string& processNumber, std::int32_t helpContext = 0);

class MainWindowModulesTest : public ::testing::Test {
protected:
    MainWindowModulesTest();
    ~MainWindowModulesTest() override;

    // A window with the modules wired in, shown once (the module list is built).
    std::unique_ptr<TfrmMenuKovex> ShowWindow(std::vector<std::string> parameters = {});
    TMainWindowModules& Modules() const { return *modules_; }
    std::filesystem::path SettingsFile() const { return folder / "menu_ana.ini"; }
    void WriteSettings(const std::string& content) const;
    std::string SettingsText() const;

    std::filesystem::path folder;
    std::shared_ptr<FakeModulesAdapter> adapter = std::make_shared<FakeModulesAdapter>();
    int endings = 0;
    struct HelpShown {
        std::string file;
        std::uint32_t command;
        std::uintptr_t data;
    };
    std::vector<HelpShown> helps;

private:
    TMainWindowModules* modules_ = nullptr;
};

} // namespace kv::launcher::testing
