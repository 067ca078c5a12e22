/*
 * Drives the change-password dialog through ShowChangePassword with a RecordingAdapter. Because
 * the dialog runs modally, each test registers a whenDialogShows callback first and answers the
 * dialog from the event loop. The callback types into or reads the three password boxes, then
 * closes the dialog with "&Aceptar" or "&Cancelar". Once ShowChangePassword returns, the test
 * checks its result, the adapter's recorded password changes and messages, and whatever the
 * callback captured. The callbacks capture locals by reference because the checks run only after
 * the modal loop has ended.
 */
#include "DialogTestSupport.h"

#include "launcher/ui/TfrmChangePassword.h"
#include "uikit/EditStyleController.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace kv::launcher::testing {
namespace {

// Matched with QObject::inherits against the active modal widget, so it must be the
// namespace-qualified class name the meta-object system reports.
constexpr const char* DialogClass = "kv::launcher::TfrmChangePassword";
// Compared byte for byte with the shown message, so the CRLF and every word must match the
// dialog's text.
constexpr const char* FailureText = "No se pudo cambiar la contraseña.\r\nVerifique su contraseña actual, y verifique "
                                    "que la nueva clave sea ingresada correctamente";

TfrmChangePassword* asDialog(QWidget* widget)
{
    return qobject_cast<TfrmChangePassword*>(widget);
}

// Clears the box first so the typed keys replace any earlier text instead of being appended to it;
// keyClicks sends key events one by one, as a user's typing would.
void type(QLineEdit* edit, const QString& text)
{
    edit->clear();
    QTest::keyClicks(edit, text);
}

// Labels with empty text are skipped; the list keeps findChildren order, which the expected list
// in the first test relies on.
std::vector<QString> labelTexts(QWidget* dialog)
{
    std::vector<QString> texts;
    for (QLabel* label : dialog->findChildren<QLabel*>())
        if (!label->text().isEmpty())
            texts.push_back(label->text());
    return texts;
}

TEST(ChangePassword, OpensWithTheUsersNameAndThreeMaskedBoxes)
{
    RecordingAdapter adapter;
    QSize size;
    std::vector<int> widths;
    std::vector<int> wanted;
    std::vector<QString> labels;
    std::vector<QLineEdit*> edits;
    std::vector<QString> typed;
    whenDialogShows(DialogClass, [&](QWidget* widget) {
        TfrmChangePassword* dialog = asDialog(widget);
        size = dialog->size();
        labels = labelTexts(dialog);
        for (QLineEdit* edit : {dialog->edtOldPswd, dialog->edtNewPswd, dialog->edtNewPswdAgain}) {
            // Twenty letters are typed but the check below expects only the first fourteen back,
            // so each box must cap its input at fourteen characters.
            type(edit, "abcdefghijklmnopqrst");
            typed.push_back(edit->text());
            EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
            widths.push_back(edit->width());
            wanted.push_back(PasswordBoxWidth(*edit));
        }
        // The boxes get a fixed seven-letter text before keepShot, so the saved picture does not
        // show the twenty-letter input.
        for (QLineEdit* edit : {dialog->edtOldPswd, dialog->edtNewPswd, dialog->edtNewPswdAgain})
            edit->setText(QStringLiteral("secreta"));
        keepShot(dialog, QStringLiteral("change-password"));
        clickButton(dialog, "&Cancelar");
    });
    // Cancel was pressed, so no change is reported, and the last check confirms the platform was
    // never asked.
    EXPECT_FALSE(ShowChangePassword(adapter, nullptr));
    // At least the designed size, and wide enough that every box shows fourteen asterisks whole.
    EXPECT_GE(size.width(), 315);
    EXPECT_GE(size.height(), 224);
    for (std::size_t i = 0; i < widths.size(); ++i) {
        EXPECT_GE(widths[i], wanted[i]) << "box " << i;
        // The 90-pixel floor still catches a box that is too narrow even when PasswordBoxWidth
        // itself returns too little.
        EXPECT_GT(widths[i], 90) << "box " << i;
    }
    // The second label is the adapter's userName, so the dialog must show the user it gets from
    // the adapter.
    EXPECT_EQ(labels, (std::vector<QString>{"Cambiando la contraseña del usuario:", "CENTRAL\\ana",
                                            "Ingrese su contraseña actual:", "Ingrese la nueva contraseña:",
                                            "Confirme la nueva contraseña:"}));
    EXPECT_EQ(typed, std::vector<QString>(3, QStringLiteral("abcdefghijklmn")));   // at most 14 characters
    EXPECT_TRUE(adapter.passwordChanges.empty());
}

// "&Aceptar" closes only when the confirmation equals the new password exactly and the platform
// accepts; a confirmation that differs, even only in case, never reaches the platform. A refusal
// shows the one message, owned by the dialog, and keeps what was typed.
TEST(ChangePassword, AcceptsOnlyAnEqualConfirmationThePlatformTakes)
{
    // asked says whether the platform must see the request and changed is the expected return. The
    // three rows cover a matching confirmation accepted, a confirmation differing only in case and
    // never sent, and a platform refusal.
    struct Case {
        const char* current;
        const char* confirmation;
        bool platformAnswer;
        bool asked;
        bool changed;
    };
    for (const Case& c : std::vector<Case>{{"vieja", "Nueva1", true, true, true},
                                           {"vieja", "nueva1", true, false, false},
                                           {"mala", "Nueva1", false, true, false}}) {
        RecordingAdapter adapter;
        adapter.changeAnswer = c.platformAnswer;
        // winId is read while the dialog exists so that the message owner can be compared after
        // the dialog is gone.
        std::int32_t dialogWindow = 0;
        std::vector<QString> keptTexts;
        whenDialogShows(DialogClass, [&](QWidget* widget) {
            TfrmChangePassword* dialog = asDialog(widget);
            dialogWindow = static_cast<std::int32_t>(dialog->winId());
            type(dialog->edtOldPswd, c.current);
            type(dialog->edtNewPswd, "Nueva1");
            type(dialog->edtNewPswdAgain, c.confirmation);
            clickButton(dialog, "&Aceptar");
            // On success the dialog has already closed and there is nothing more to read; on
            // failure it stays open, and its boxes are read before cancelling.
            if (!dialog->isVisible())
                return;
            for (QLineEdit* edit : {dialog->edtOldPswd, dialog->edtNewPswd, dialog->edtNewPswdAgain})
                keptTexts.push_back(edit->text());
            clickButton(dialog, "&Cancelar");
        });
        EXPECT_EQ(ShowChangePassword(adapter, nullptr), c.changed) << c.confirmation;

        if (c.asked)
            EXPECT_EQ(adapter.passwordChanges,
                      (std::vector<std::pair<std::string, std::string>>{{c.current, "Nueva1"}}));
        else
            EXPECT_TRUE(adapter.passwordChanges.empty()) << c.confirmation;

        if (c.changed) {
            EXPECT_TRUE(adapter.messages.empty());
            continue;
        }
        // Both refusals, by the platform and by an unequal confirmation, must produce exactly one
        // message.
        ASSERT_EQ(adapter.messages.size(), 1u);
        EXPECT_EQ(adapter.messages[0].text, FailureText);
        EXPECT_EQ(adapter.messages[0].caption, "Error cambiando la contraseña");
        EXPECT_EQ(adapter.messages[0].flags, 0);
        EXPECT_EQ(adapter.messages[0].owner, dialogWindow);
        EXPECT_EQ(keptTexts, (std::vector<QString>{c.current, "Nueva1", c.confirmation}));
    }
}

// The look of the launcher reaches the dialog's controls, the boxes keep their "*", and a second
// request while the dialog is open shows no second dialog.
TEST(ChangePassword, TakesTheLauncherLookAndIsShownOnceAtATime)
{
    RecordingAdapter adapter;
    // A flat-look controller is passed in; the new-password box is expected to carry the
    // singleBorder property and a sheet that keeps the asterisk mask.
    uikit::EditStyleController controller(uikit::lfFlat);
    bool singleBorder = false;
    QString sheet;
    bool second = true;
    whenDialogShows(DialogClass, [&](QWidget* widget) {
        TfrmChangePassword* dialog = asDialog(widget);
        singleBorder = dialog->edtNewPswd->property("singleBorder").toBool();
        sheet = dialog->edtNewPswd->styleSheet();
        // A nested request made while the dialog is open; it must return false without showing a
        // second dialog, as checked at the end.
        second = ShowChangePassword(adapter, &controller);
        keepShot(dialog, QStringLiteral("change-password-flat"));
        clickButton(dialog, "&Cancelar");
    });
    EXPECT_FALSE(ShowChangePassword(adapter, &controller));
    EXPECT_TRUE(singleBorder);
    // 42 is the character code of the asterisk, the password character the style sheet must keep.
    EXPECT_TRUE(sheet.contains(QStringLiteral("lineedit-password-character: 42"))) << sheet.toStdString();
    EXPECT_FALSE(second);
}

// The dialog is built directly, with no modal loop, so that only its destruction changes the
// boxes.
TEST(ChangePassword, BoxesAreEmptiedWhenTheDialogGoes)
{
    RecordingAdapter adapter;
    auto* dialog = new TfrmChangePassword(adapter);
    QStringList last{QString(), QString(), QString()};
    int index = 0;
    for (QLineEdit* edit : {dialog->edtOldPswd, dialog->edtNewPswd, dialog->edtNewPswdAgain}) {
        edit->setText(QStringLiteral("secreta"));
        // index is captured by value when connecting, so each lambda writes its own slot, while
        // last is captured by reference and outlives the dialog; last changes only if a box emits
        // textChanged while being destroyed.
        QObject::connect(edit, &QLineEdit::textChanged, [&last, index](const QString& text) { last[index] = text; });
        last[index++] = edit->text();
    }
    delete dialog;
    EXPECT_EQ(last, (QStringList{QString(), QString(), QString()}));
}

} // namespace
} // namespace kv::launcher::testing
