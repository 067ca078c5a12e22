#include "launcher/ui/TKvFrmTransient.h"

#include "runtime/text/Text.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>

// Outside any namespace, as the resource system's initialiser requires; calling it also keeps the
// logos' object in the program when the library is linked statically.
static void InitSplashLogos()
{
    Q_INIT_RESOURCE(SplashLogos);
}

namespace kv::launcher {

namespace {

constexpr int ClientWidth = 360;
constexpr int ClientHeight = 132;
const QRect LogoRect(0, 0, 360, 106);
const QRect CaptionRect(0, 90, 360, 42);
const QColor ShadowColour(0x40, 0x40, 0x40);

QLabel* NewLogo(QWidget* form, const char* name, const char* resource)
{
    auto* logo = new QLabel(form);
    logo->setObjectName(name);
    logo->setGeometry(LogoRect);
    logo->setPixmap(QPixmap(resource));
    logo->hide();
    return logo;
}

QLabel* NewCaption(QWidget* form, const char* name, QPoint offset, const QColor& colour)
{
    auto* caption = new QLabel(form);
    caption->setObjectName(name);
    caption->setGeometry(CaptionRect.translated(offset));
    caption->setAlignment(Qt::AlignCenter);
    caption->setWordWrap(true);
    QFont font("Verdana");
    font.setBold(true);
    font.setPixelSize(13);
    caption->setFont(font);
    QPalette palette = caption->palette();
    palette.setColor(QPalette::WindowText, colour);
    caption->setPalette(palette);
    return caption;
}

} // namespace

TKvFrmTransient::TKvFrmTransient(QWidget* owner)
    : QWidget(owner, Qt::Window | Qt::FramelessWindowHint)
{
    InitSplashLogos();
    setObjectName("KvFrmTransient");
    setWindowTitle("Iniciando ...");
    setFixedSize(ClientWidth, ClientHeight);

    screenShot_ = QPixmap(ClientWidth, ClientHeight);
    screenShot_.fill(palette().color(QPalette::Window));
    imgScreenShot = new QLabel(this);
    imgScreenShot->setObjectName("imgScreenShot");
    imgScreenShot->setGeometry(0, 0, ClientWidth, ClientHeight);

    imgTalvo = NewLogo(this, "imgTalvo", ":/splash/talvo.png");
    imgCavel = NewLogo(this, "imgCavel", ":/splash/cavel.png");
    imgBrumo = NewLogo(this, "imgBrumo", ":/splash/brumo.png");
    imgIni = NewLogo(this, "imgIni", ":/splash/inicio.png");

    // Made before the white caption, so they lie behind it.
    lblSombra_SupIzq = NewCaption(this, "lblSombra_SupIzq", {-1, -1}, ShadowColour);
    lblSombra_InfIzq = NewCaption(this, "lblSombra_InfIzq", {-1, 1}, ShadowColour);
    lblSombra_SupDer = NewCaption(this, "lblSombra_SupDer", {1, -1}, ShadowColour);
    lblSombra_InfDer = NewCaption(this, "lblSombra_InfDer", {1, 1}, ShadowColour);
    lblNomAplic = NewCaption(this, "lblNomAplic", {0, 0}, Qt::white);

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

void TKvFrmTransient::SetCountryCode(const std::string& code)
{
    countryCode_ = text::upper(code);
}

void TKvFrmTransient::SetSystemKind(const std::string& kind)
{
    systemKind_ = text::upper(kind);
}

void TKvFrmTransient::ShowSplash()
{
    const bool restaurant = systemKind_ == "CAVEL";
    imgCavel->setVisible(restaurant);
    imgTalvo->setVisible(!restaurant && countryCode_ == "CL");
    imgBrumo->setVisible(!restaurant && countryCode_ == "AR");
    imgIni->setVisible(!imgCavel->isVisibleTo(this) && !imgTalvo->isVisibleTo(this) && !imgBrumo->isVisibleTo(this));

    const QString name = QString::fromStdString(applicationName_);
    for (QLabel* caption : {lblSombra_SupIzq, lblSombra_InfIzq, lblSombra_SupDer, lblSombra_InfDer, lblNomAplic})
        caption->setText(name);

    // The screen below is copied once, before the form covers it: a copy taken later (at an
    // activation) would hold whatever window lay over the form then, the sign-on dialog above all,
    // and show it as a ghost once that window moves.
    if (!isVisible()) CopyScreenBelow();
    ShowScreenShot();
    show();
    repaint();
    QCoreApplication::processEvents();
}

void TKvFrmTransient::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        ShowScreenShot();
        QCoreApplication::processEvents();
    }
}

void TKvFrmTransient::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    ShowScreenShot();
}

// Only X11 lets a program read the screen; on other platforms (Wayland, offscreen) the copy would
// be black or refused, so the client keeps the form's colour.
void TKvFrmTransient::CopyScreenBelow()
{
    if (QGuiApplication::platformName() != "xcb")
        return;
    QScreen* screen = this->screen();
    if (!screen)
        return;
    // Not shown yet, the form's place is its position on the screen.
    const QPoint topLeft = pos() + imgScreenShot->pos() - screen->geometry().topLeft();
    const QSize resolution = screen->size().boundedTo(screenShot_.size());
    const QPixmap copy = screen->grabWindow(0, topLeft.x(), topLeft.y(), resolution.width(), resolution.height());
    if (copy.isNull())
        return;
    QPainter painter(&screenShot_);
    painter.drawPixmap(0, 0, copy);
}

void TKvFrmTransient::ShowScreenShot()
{
    imgScreenShot->setPixmap(screenShot_);
}

} // namespace kv::launcher
