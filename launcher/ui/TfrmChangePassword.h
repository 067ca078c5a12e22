#pragma once
// The dialog in which the signed-on user changes the password: the current password, the new one
// and its confirmation (at most 14 characters each, shown as "*"). "&Aceptar" closes it only when
// the confirmation equals the new password exactly and the platform accepts the change; otherwise
// one message says so and the boxes keep what was typed. The passwords never reach a log, and the
// boxes are emptied when the dialog goes.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kv::uikit {
class EditStyleController;
}

namespace kv::launcher {

class IMenuPlatformAdapter;

class TfrmChangePassword : public QDialog {
    Q_OBJECT
public:
    explicit TfrmChangePassword(IMenuPlatformAdapter& adapter, QWidget* parent = nullptr);
    ~TfrmChangePassword() override;

    QLabel* lblUserName = nullptr;
    QLineEdit* edtOldPswd = nullptr;
    QLineEdit* edtNewPswd = nullptr;
    QLineEdit* edtNewPswdAgain = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void btnOkClick();
    bool changePassword();

    IMenuPlatformAdapter& adapter_;
};

// The width a password box takes: room for its longest password, masked.
int PasswordBoxWidth(const QLineEdit& box);

// Shows the dialog modally with the launcher's look (none when `lookController` is null) and
// answers whether the password was changed. One dialog at a time: while one is open, another
// call brings it to the front and answers false.
bool ShowChangePassword(IMenuPlatformAdapter& adapter, uikit::EditStyleController* lookController);

} // namespace kv::launcher
