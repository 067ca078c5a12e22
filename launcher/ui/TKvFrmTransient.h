#pragma once
// The splash form: the logo of the installation's edition and country, shown while the launcher
// starts and freed when the main window first shows. A frameless 360x132 window centred on the
// screen; one of four logos over a copy of the screen below it (taken once, just before the form is
// first shown, and only where the windowing system lets a program read the screen, X11; elsewhere
// the form's own colour shows), and the
// application-name caption in white with a dark one-pixel outline made of four shadow copies.

#include <QPixmap>
#include <QWidget>

#include <string>

class QLabel;

namespace kv::launcher {

class TKvFrmTransient : public QWidget {
    Q_OBJECT
public:
    explicit TKvFrmTransient(QWidget* owner = nullptr);

    // Held upper-cased; the logo is chosen from them when the splash is shown.
    void SetCountryCode(const std::string& code);
    void SetSystemKind(const std::string& kind);
    const std::string& CountryCode() const { return countryCode_; }
    const std::string& SystemKind() const { return systemKind_; }

    // Chooses the logo, puts the application name into the captions, shows the form and paints it
    // at once (start-up goes on working without returning to the event loop).
    void ShowSplash();

    // The form's parts, as the main window and the tests reach them.
    QLabel* imgScreenShot;
    QLabel* imgTalvo;
    QLabel* imgCavel;
    QLabel* imgBrumo;
    QLabel* imgIni;
    QLabel* lblSombra_SupIzq;
    QLabel* lblSombra_InfIzq;
    QLabel* lblSombra_SupDer;
    QLabel* lblSombra_InfDer;
    QLabel* lblNomAplic;

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void CopyScreenBelow();
    void ShowScreenShot();

    std::string applicationName_;   // the launcher gives none: the captions stay empty
    std::string countryCode_;
    std::string systemKind_;
    QPixmap screenShot_;            // the client's size
};

} // namespace kv::launcher
