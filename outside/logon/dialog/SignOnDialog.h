#pragma once
// The sign-on dialog that kvlogond shows when a platform account signs on without a password and
// has no session to join: who signs on where (read-only) and a password box. Enter accepts, Esc or
// the window's close button cancels. It stays above other windows, as the launcher's splash does.

#include <QByteArray>
#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kv::logond {

// What the dialog shows; none of it is secret.
struct SignOnFacts {
    QString user;
    QString company;
    QString installation;
    QString notice;   // why the password is asked again (the last one was wrong); empty the first time
};

class SignOnDialog : public QDialog {
public:
    explicit SignOnDialog(const SignOnFacts& facts, QWidget* parent = nullptr);

    // The typed password as UTF-8; the box is emptied.
    QByteArray TakePassword();

    QLabel* userLabel = nullptr;
    QLabel* companyLabel = nullptr;
    QLabel* installationLabel = nullptr;
    QLabel* noticeLabel = nullptr;   // shown only with a notice
    QLineEdit* passwordBox = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;

protected:
    // Raised and made active when shown: it comes from a daemon, not from the window the user is in.
    void showEvent(QShowEvent* event) override;
};

} // namespace kv::logond
