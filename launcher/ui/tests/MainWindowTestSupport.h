#pragma once
// What the main window's tests share: a platform adapter that answers from its fields and records
// the boxes it is asked to show, a fresh working folder per test, and a window made over them.

#include "launcher/core/MenuPlatformAdapter.h"
#include "launcher/ui/TfrmMenuKovex.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace kv::launcher::testing {

struct ShownMessage {
    std::string text;
    std::string caption;
    std::int32_t flags;
};

class FakeSession final : public logon::ILogOnSession {
public:
    std::string CountryCode() override { return country; }
    std::string SystemKind() override { return kind; }
    Variant PictureVariant() override { return {}; }
    std::string country = "AR";
    std::string kind;
};

class FakeWindowAdapter final : public IMenuPlatformAdapter {
public:
    std::string workingDir;
    std::string userName = "ana";
    bool talvoPlatform = true;
    bool signOnEnded = false;
    std::shared_ptr<FakeSession> session = std::make_shared<FakeSession>();
    std::deque<std::int32_t> answers;   // ShowMessage answers in turn; raises when none is left
    std::vector<ShownMessage> messages;
    int reconnects = 0;
    std::int32_t ShowMessage(std::int32_t, const std::string& text, const std::string& caption,
                             std::int32_t flags) override;
    std::shared_ptr<IUserAdapter> GetUser() override;
    std::shared_ptr<ICompanyAdapter> GetCompany() override;
    std::string GetWorkingDir() override { return workingDir; }
    std::string GetSystemDir() override { return workingDir; }
    bool IsTalvoPlatform() override { return talvoPlatform; }
    bool IsSignOnEnded() override { return signOnEnded; }
    std::shared_ptr<logon::ILogOnSession> GetSession() override { return session; }
    void Reconnect() override { ++reconnects; }

    std::string GetInstallationId() override { return "DEMO01"; }
    std::string GetPlatformVersion() override { return {}; }
    std::string GetServerName() override { return {}; }
    bool LogOn() override { return true; }
    void RunProgram(const std::string&, const std::string&, std::int32_t, bool, std::int32_t) override {}
    TModuleList& GetModules() override { return modules_; }
    void LoadModuleMenu(std::int32_t) override {}
    std::string BuildCommandLine(const std::string&, std::int32_t, bool, std::int32_t) override { return {}; }
    std::string GetModuleHelpFile(std::int32_t) override { return {}; }
    std::string GetModuleCaption(std::int32_t) override { return {}; }
    bool ChangeCompany(std::int32_t, std::string&) override { return false; }
    bool ChangePassword(const std::string&, const std::string&) override { return false; }
    void SetMenuTreeFactory(MenuTreeFactory) override {}
    void DeleteObsoleteFiles(const std::string&) override {}
    void GetItemHelp(std::int32_t, std::int32_t, std::int32_t&, std::string&) override {}
    TLogueo& GetLogOnSession() override { throw std::logic_error("the window tests have no log-on session"); }

private:
    TModuleList modules_;
};

class MainWindowTest : public ::testing::Test {
protected:
    MainWindowTest();
    ~MainWindowTest() override;

    // A window over `adapter` with the given parameters (parameter 1 first) and screen width.
    std::unique_ptr<TfrmMenuKovex> MakeWindow(std::vector<std::string> parameters = {}, int screenWidth = 1280);
    std::filesystem::path File(const std::string& name) const { return folder / name; }
    void WriteFile(const std::string& name, const std::string& content) const;
    // The file names in the working folder, sorted (lock files left out).
    std::vector<std::string> FolderFiles() const;

    std::filesystem::path folder;
    std::shared_ptr<FakeWindowAdapter> adapter = std::make_shared<FakeWindowAdapter>();
    int splashFreed = 0;
};

} // namespace kv::launcher::testing
