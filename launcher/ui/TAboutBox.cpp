/*
 * Builds the about box at fixed pixel positions; ShowAboutBox fills it, then runs it modally. The
 * edition picture and the country notice wait for showEvent, so SetFields must come before exec
 * for them to take effect. Escape is routed to OKButton, so every way out ends in accept.
 */
#include "launcher/ui/TAboutBox.h"

#include "launcher/ui/AboutNotices.h"
#include "launcher/ui/ResourcePictures.h"
#include "platform/files/FileVersion.h"
#include "runtime/os/Os.h"
#include "uikit/LookAndFeel.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>

namespace kv::launcher {

namespace {

QLabel* NewLabel(QWidget* box, const char* text, QRect geometry, bool bold = false)
{
    auto* label = new QLabel(QString::fromUtf8(text), box);
    label->setGeometry(geometry);
    if (bold) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    return label;
}

} // namespace

TAboutBox::TAboutBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint)
{
    setObjectName("AboutBox");
    // Centring below uses rect(), so the fixed size must be set before it.
    setFixedSize(341, 300);

    Image1 = new QLabel(this);
    Image1->setObjectName("Image1");
    Image1->setGeometry(13, 8, 315, 91);

    NewLabel(this, "Versión:", QRect(13, 106, 60, 18));
    lblVersion = NewLabel(this, "", QRect(75, 106, 253, 18));
    lblVersion->setObjectName("lblVersion");
    NewLabel(this, "ATENCION:", QRect(13, 128, 315, 18), true);

    // The Argentine notice is the default; showEvent replaces it only for a "CL" country code.
    Memo1 = new QPlainTextEdit(QString::fromUtf8(ArgentineNotice), this);
    Memo1->setObjectName("Memo1");
    Memo1->setGeometry(13, 148, 315, 108);
    Memo1->setReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    // Enter and Escape both press it (default and cancel button): either way the box ends with OK.
    OKButton = new QPushButton(QString::fromUtf8("&Aceptar"), this);
    OKButton->setObjectName("OKButton");
    OKButton->setGeometry(133, 266, 75, 25);
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    // A parent's screen, else the primary one; with no screen at all the box keeps Qt's own
    // position.
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen)
        move(screen->geometry().center() - rect().center());
}

void TAboutBox::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Loaded on each showing as "SPLASH_<kind>_<country>_<variant>"; a missing or unreadable
    // picture leaves Image1 empty.
    LoadSplashPicture(*Image1, fields_.systemFolder, "SPLASH", fields_.systemKind, fields_.countryCode,
                      fields_.pictureVariant);
    // Compared as given: a code the session did not upper-case keeps the Argentine notice.
    if (fields_.countryCode == "CL")
        Memo1->setPlainText(QString::fromUtf8(ChileanNotice));
}

void TAboutBox::keyPressEvent(QKeyEvent* event)
{
    // Only a bare Escape is taken; any other key goes to QDialog's own handling.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        OKButton->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ShowAboutBox(QWidget* parent, const std::string& title, const AboutBoxFields& fields,
                  uikit::EditStyleController& lookController)
{
    TAboutBox box(parent);
    box.setWindowTitle(QString::fromStdString("Acerca de " + title));
    // The version text comes from the running executable's file, not from the fields.
    box.lblVersion->setText(QString::fromStdString(GetFileVersionText(os::executablePath().string())));
    box.SetFields(fields);
    uikit::ApplyLookAndFeel(lookController, &box);
    // Modal; the box lives on the stack and is freed when exec returns.
    box.exec();
}

} // namespace kv::launcher
