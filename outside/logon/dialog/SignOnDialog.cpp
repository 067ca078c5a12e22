/*
 * Builds the sign-on dialog: the facts as bold, selectable plain-text labels, a notice shown only
 * when it has text, and a masked password box above Aceptar and Cancelar. The button box's
 * accepted and rejected signals end exec with Accepted or Rejected. showEvent brings the window
 * forward and back to the password box each time it appears. TakePassword reads the box as UTF-8
 * and empties it.
 */
#include "outside/logon/dialog/SignOnDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv::logond {

namespace {

// Counts characters, not bytes: as UTF-8, "ñ" takes two bytes, so the output can exceed 256 bytes.
constexpr int PasswordMaxLength = 256;
constexpr int PasswordBoxWidth = 300;   // with the captions, a dialog about 400 pixels wide

// The parent owns the label, so it is deleted with the dialog.
QLabel* FactLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);   // names from the command line are never markup
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

} // namespace

SignOnDialog::SignOnDialog(const SignOnFacts& facts, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SignOnDialog"));
    setWindowTitle(QStringLiteral("Iniciar sesión"));
    // These flags replace the defaults, leaving a title bar and a close button only.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);

    auto* heading = new QLabel(QStringLiteral("Escriba su clave para iniciar sesión."), this);
    userLabel = FactLabel(facts.user, this);
    companyLabel = FactLabel(facts.company, this);
    installationLabel = FactLabel(facts.installation, this);
    noticeLabel = new QLabel(facts.notice, this);
    noticeLabel->setObjectName(QStringLiteral("noticeLabel"));
    noticeLabel->setTextFormat(Qt::PlainText);
    noticeLabel->setStyleSheet(QStringLiteral("color: #b00020; font-weight: bold;"));
    // Hidden when empty, so the layout gives it no room on the first asking.
    noticeLabel->setVisible(!facts.notice.isEmpty());
    passwordBox = new QLineEdit(this);
    passwordBox->setObjectName(QStringLiteral("passwordBox"));
    passwordBox->setEchoMode(QLineEdit::Password);
    passwordBox->setMaxLength(PasswordMaxLength);
    passwordBox->setMinimumWidth(PasswordBoxWidth);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Usuario:"), userLabel);
    form->addRow(QStringLiteral("Empresa:"), companyLabel);
    form->addRow(QStringLiteral("Instalación:"), installationLabel);
    form->addRow(QStringLiteral("Clave:"), passwordBox);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    okButton = buttons->button(QDialogButtonBox::Ok);
    cancelButton = buttons->button(QDialogButtonBox::Cancel);
    okButton->setText(QStringLiteral("Aceptar"));
    cancelButton->setText(QStringLiteral("Cancelar"));
    // The default button is what Enter in the password box presses.
    okButton->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(noticeLabel);
    layout->addSpacing(4);
    layout->addLayout(form);
    layout->addSpacing(8);
    layout->addWidget(buttons);
    // The dialog takes its layout's size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);   // grows with long names, never cuts them
    passwordBox->setFocus();
}

void SignOnDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Focus is set again after activation, since the constructor's setFocus may not hold once the
    // window is really shown.
    raise();
    activateWindow();
    passwordBox->setFocus();
}

QByteArray SignOnDialog::TakePassword()
{
    // Copied out before the box is cleared, so the caller still gets the text.
    QByteArray typed = passwordBox->text().toUtf8();
    passwordBox->clear();
    return typed;
}

} // namespace kv::logond
