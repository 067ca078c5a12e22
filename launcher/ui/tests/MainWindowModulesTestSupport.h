#pragma once
// What the tests of the window's modules share: a platform adapter with a small company of three
// modules and their menus (built through the window's tree factory, as the platform does), which
// records the programs run, the boxes shown, the company changes and the help asked; and a window
// made over it with the modules wired in and the outside edges recorded.

#include "MainWindowTestSupport.h"

#include "launcher/ui/TMainWindowModules.h"

#include <map>

namespace kv::launcher::testing {

struct FakeModule {
    std::int32_t number;
    std::string name;
    std::string lines;                                   // tab-indented, one node per line
    std::map<std::size_t, TMenuItemData> records;        // by node index
};

// A company of modules whose menus the platform builds through the window's tree factory and
// loads on request; a company change lists the modules anew.
class FakeModulesAdapter final : public FakeMenuPlatformAdapter {
public:
    FakeModulesAdapter();

    std::vector<FakeModule> modules;

    TModuleList& GetModules() override;
    void LoadModuleMenu(std::int32_t moduleNumber) override;
    bool ChangeCompany(std::int32_t companyId, std::string& message) override;

private:
    std::unique_ptr<TModuleList> list_;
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
    int splashFreed = 0;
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
