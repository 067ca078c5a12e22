#pragma once
// What the dialog tests share: answering a modal dialog from the event loop once it is on screen
// (never blocking), pressing its buttons by text, keeping a picture of it, and a platform adapter
// that records what the dialogs ask of it.

#include "launcher/core/MenuPlatformAdapter.h"

#include <QString>

#include <functional>
#include <string>
#include <vector>

class QAbstractButton;
class QWidget;

namespace kv::launcher::testing {

// Calls `answer` with the modal dialog of class `className` once it is on screen. Must be called
// before the code that shows the dialog; a dialog that never shows is reported as a failure.
void whenDialogShows(const char* className, std::function<void(QWidget*)> answer);

// The button of `dialog` whose text (without "&") is `text`; null when there is none.
QAbstractButton* buttonWithText(QWidget* dialog, const QString& text);
void clickButton(QWidget* dialog, const QString& text);
// The texts of the dialog's push buttons in their left-to-right order on screen.
std::vector<QString> buttonTexts(QWidget* dialog);

// Saves a picture of the widget as <name>.png in the folder KV_SHOT_DIR names (nothing when unset).
void keepShot(QWidget* widget, const QString& name);

struct RecordedMessage {
    std::int32_t owner;
    std::string text;
    std::string caption;
    std::int32_t flags;
};

class FakeUser final : public IUserAdapter {
public:
    std::string UserName() override { return "CENTRAL\\ana"; }
    std::string UserText2() override { return {}; }
    std::string CommandLineUser() override { return "ana"; }
    bool PlatformAccount() override { return true; }
    std::string EncryptedPassword() override { return {}; }
    Variant UserCompanies() override { return {}; }
};

// Answers ChangePassword from `changeAnswer` and records it and every message; the rest of the
// adapter is never used by the dialogs.
class RecordingAdapter final : public IMenuPlatformAdapter {
public:
    bool changeAnswer = true;
    std::vector<std::pair<std::string, std::string>> passwordChanges;
    std::vector<RecordedMessage> messages;

    std::shared_ptr<IUserAdapter> GetUser() override { return std::make_shared<FakeUser>(); }
    bool ChangePassword(const std::string& oldPassword, const std::string& newPassword) override
    {
        passwordChanges.emplace_back(oldPassword, newPassword);
        return changeAnswer;
    }
    std::int32_t ShowMessage(std::int32_t owner, const std::string& text, const std::string& caption,
                             std::int32_t flags) override
    {
        messages.push_back({owner, text, caption, flags});
        return 1;
    }

    std::string GetInstallationId() override { return {}; }
    std::string GetPlatformVersion() override { return {}; }
    std::string GetSystemDir() override { return {}; }
    std::string GetServerName() override { return {}; }
    std::string GetWorkingDir() override { return {}; }
    std::shared_ptr<ICompanyAdapter> GetCompany() override { return nullptr; }
    bool LogOn() override { return true; }
    std::shared_ptr<logon::ILogOnSession> GetSession() override { return nullptr; }
    void RunProgram(const std::string&, const std::string&, std::int32_t, bool, std::int32_t) override {}
    TModuleList& GetModules() override { return modules_; }
    void LoadModuleMenu(std::int32_t) override {}
    std::string BuildCommandLine(const std::string&, std::int32_t, bool, std::int32_t) override { return {}; }
    bool IsSignOnEnded() override { return false; }
    std::string GetModuleHelpFile(std::int32_t) override { return {}; }
    void Reconnect() override {}
    std::string GetModuleCaption(std::int32_t) override { return {}; }
    bool ChangeCompany(std::int32_t, std::string&) override { return false; }
    void SetMenuTreeFactory(MenuTreeFactory) override {}
    void DeleteObsoleteFiles(const std::string&) override {}
    bool IsTalvoPlatform() override { return true; }
    void GetItemHelp(std::int32_t, std::int32_t, std::int32_t&, std::string&) override {}
    TLogueo& GetLogOnSession() override { throw std::logic_error("the dialogs have no log-on session"); }

private:
    TModuleList modules_;
};

} // namespace kv::launcher::testing
