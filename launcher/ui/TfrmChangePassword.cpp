/*
 * Builds the password dialog: a picture and the user's name above a grid of three masked boxes,
 * with the OK and Cancel row below. OK goes through btnOkClick, which asks the adapter to make the
 * change and only accepts the dialog when it succeeds; a refusal shows one message through the
 * adapter and leaves the dialog open. ShowChangePassword builds the dialog on the stack, applies
 * the look, masks the boxes again and runs it modally. A file-level pointer holds the dialog while
 * it runs, so that a second call raises that dialog instead of opening another.
 */
#include "launcher/ui/TfrmChangePassword.h"
#include "launcher/ui/DialogButtons.h"

#include "launcher/core/MenuPlatformAdapter.h"
#include "launcher/ui/KeyPicture.h"
#include "uikit/LookAndFeel.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace kv::launcher {

namespace {

// Feeds both setMaxLength and the fourteen asterisks that PasswordBoxWidth measures.
constexpr int PasswordMaxLength = 14;
constexpr const char* FailureText = "No se pudo cambiar la contraseña.\r\n"
                                    "Verifique su contraseña actual, y verifique que la nueva clave sea ingresada "
                                    "correctamente";
constexpr const char* FailureCaption = "Error cambiando la contraseña";

// The style's own mask character varies; the system shows "*". Added again once the look is applied,
// which replaces the edits' style sheets.
void maskWithAsterisks(QLineEdit* edit)
{
    static const QString rule = QStringLiteral("QLineEdit { lineedit-password-character: 42; }");
    // The check keeps the rule from being appended again when the same box is masked a second
    // time, first in passwordBox and then after the look is applied.
    if (!edit->styleSheet().contains(rule))
        edit->setStyleSheet(edit->styleSheet() + QLatin1Char(' ') + rule);
}

// A lower bound only: the constructor takes the larger of this and the size hint on each axis.
const QSize DesignedSize(315, 224);

} // namespace

// The fourteen asterisks, the box's frame and its text margins: the designed layout left the boxes
// some 75 pixels wide beside their labels, too narrow for a password.
int PasswordBoxWidth(const QLineEdit& box)
{
    const QMargins margins = box.textMargins();
    const int frame = box.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &box);
    return box.fontMetrics().horizontalAdvance(QString(PasswordMaxLength, QLatin1Char('*'))) + margins.left() +
           margins.right() + 2 * frame + 8;
}

namespace {

QLineEdit* passwordBox(QWidget* parent, const char* name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMaxLength(PasswordMaxLength);
    edit->setEchoMode(QLineEdit::Password);
    maskWithAsterisks(edit);
    // Measured after the mask rule is set, with the box's own font, style and margins.
    edit->setMinimumWidth(PasswordBoxWidth(*edit));
    return edit;
}

// Copies of a password are overwritten before their memory goes back.
struct Secret {
    std::string text;
    explicit Secret(const QLineEdit* edit) : text(edit->text().toStdString()) {}
    ~Secret() { std::fill(text.begin(), text.end(), '\0'); }
    Secret(const Secret&) = delete;
    Secret& operator=(const Secret&) = delete;
};

} // namespace

TfrmChangePassword::TfrmChangePassword(IMenuPlatformAdapter& adapter, QWidget* parent)
    : QDialog(parent), adapter_(adapter)
{
    setObjectName(QStringLiteral("frmChangePassword"));
    setWindowTitle(QStringLiteral("Cambie su contraseña"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* picture = new QLabel(this);
    picture->setPixmap(KeyPicture(32, devicePixelRatioF()));
    picture->setFixedSize(32, 32);
    auto* heading = new QLabel(QStringLiteral("Cambiando la contraseña del usuario:"), this);
    lblUserName = new QLabel(QStringLiteral("Usuario:"), this);
    lblUserName->setObjectName(QStringLiteral("lblUserName"));
    lblUserName->setTextFormat(Qt::PlainText);
    QFont bold = lblUserName->font();
    bold.setBold(true);
    lblUserName->setFont(bold);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    names->addWidget(heading);
    names->addWidget(lblUserName);
    auto* head = new QHBoxLayout;
    head->addWidget(picture, 0, Qt::AlignTop);
    head->addSpacing(8);
    head->addLayout(names, 1);

    auto* group = new QGroupBox(this);
    edtOldPswd = passwordBox(group, "edtOldPswd");
    edtNewPswd = passwordBox(group, "edtNewPswd");
    edtNewPswdAgain = passwordBox(group, "edtNewPswdAgain");
    auto* boxes = new QGridLayout(group);
    boxes->setColumnStretch(1, 1);
    int row = 0;
    for (auto [label, edit] : {std::pair{"Ingrese su contraseña actual:", edtOldPswd},
                               std::pair{"Ingrese la nueva contraseña:", edtNewPswd},
                               std::pair{"Confirme la nueva contraseña:", edtNewPswdAgain}}) {
        auto* caption = new QLabel(QString::fromUtf8(label), group);
        caption->setBuddy(edit);
        boxes->addWidget(caption, row, 0);
        boxes->addWidget(edit, row++, 1);
    }

    // OkCancelRow fills btnOk and btnCancel, so the connects below must come after this call.
    QHBoxLayout* buttons = OkCancelRow(this, btnOk, btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(group);
    layout->addStretch(1);
    layout->addLayout(buttons);

    // OK is not tied to accept: btnOkClick decides whether the dialog closes.
    connect(btnOk, &QPushButton::clicked, this, &TfrmChangePassword::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // The designed size, or more when the labels and the boxes' full width need it.
    const QSize needed = sizeHint();
    // For example, a size hint of 340×200 gives a fixed 340×224.
    setFixedSize(std::max(DesignedSize.width(), needed.width()), std::max(DesignedSize.height(), needed.height()));
    if (const QScreen* screen = this->screen())
        setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), screen->availableGeometry()));
}

TfrmChangePassword::~TfrmChangePassword()
{
    // The destructor empties the three boxes before the dialog goes.
    for (QLineEdit* edit : {edtOldPswd, edtNewPswd, edtNewPswdAgain})
        edit->clear();
}

void TfrmChangePassword::showEvent(QShowEvent* event)
{
    try {
        // Read on each showing; a null user or an exception leaves the label showing "Usuario:".
        if (const auto user = adapter_.GetUser())
            lblUserName->setText(QString::fromStdString(user->UserName()));
    } catch (const std::exception&) {
        // the designed text stays; the change itself reports what went wrong
    }
    QDialog::showEvent(event);
}

bool TfrmChangePassword::changePassword()
{
    const Secret newPassword(edtNewPswd);
    const Secret confirmation(edtNewPswdAgain);
    // The comparison is exact and case-sensitive; a mismatch returns before the current password
    // is read or the adapter is called.
    if (newPassword.text != confirmation.text)
        return false;
    const Secret current(edtOldPswd);
    try {
        // The adapter's answer is returned as it is; false and an exception lead to the same
        // message in btnOkClick.
        return adapter_.ChangePassword(current.text, newPassword.text);
    } catch (const std::exception&) {
        return false;   // a server that fails is a refusal: the same message
    }
}

void TfrmChangePassword::btnOkClick()
{
    if (changePassword()) {
        accept();
        return;
    }
    try {
        // The dialog's native window id is passed as the owner number, with flags 0.
        adapter_.ShowMessage(static_cast<std::int32_t>(winId()), FailureText, FailureCaption, 0);
    } catch (const std::exception&) {
        // nothing more to say: the dialog stays open with what was typed
    }
}

namespace {
// Set and cleared only by Showing in ShowChangePassword.
TfrmChangePassword* dialogOnScreen = nullptr;   // the dialog on screen, if any
} // namespace

bool ShowChangePassword(IMenuPlatformAdapter& adapter, uikit::EditStyleController* lookController)
{
    if (dialogOnScreen) {
        dialogOnScreen->raise();
        dialogOnScreen->activateWindow();
        return false;
    }
    // The dialog has no parent and lives on the stack, so it is destroyed when the call returns.
    TfrmChangePassword dialog(adapter);
    if (lookController)
        uikit::ApplyLookAndFeel(*lookController, &dialog);
    // Done after ApplyLookAndFeel, because applying the look replaces the style sheets that hold
    // the mask rule.
    for (QLineEdit* edit : {dialog.edtOldPswd, dialog.edtNewPswd, dialog.edtNewPswdAgain})
        maskWithAsterisks(edit);
    // The destructor clears the pointer on every path out of the call, exceptions from exec
    // included.
    struct Showing {
        explicit Showing(TfrmChangePassword* dialog) { dialogOnScreen = dialog; }
        ~Showing() { dialogOnScreen = nullptr; }
    } showing(&dialog);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace kv::launcher
