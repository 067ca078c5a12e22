#pragma once
// What the dialog tests share: answering a modal dialog from the event loop once it is on screen
// (never blocking), pressing its buttons by text, keeping a picture of it, and a platform adapter
// that records what the dialogs ask of it.

#include "launcher/testing/FakeMenuPlatformAdapter.h"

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

using RecordedMessage = ShownMessage;

// The user "CENTRAL\ana"; answers ChangePassword from `changeAnswer`. The base records the change
// and every message; the rest of the adapter is never used by the dialogs.
class RecordingAdapter final : public FakeMenuPlatformAdapter {
public:
    RecordingAdapter()
    {
        userName = "CENTRAL\\ana";
        commandLineUser = "ana";
    }

    bool changeAnswer = true;

    bool ChangePassword(const std::string& oldPassword, const std::string& newPassword) override
    {
        FakeMenuPlatformAdapter::ChangePassword(oldPassword, newPassword);
        return changeAnswer;
    }
};

} // namespace kv::launcher::testing
