#pragma once
// The about box: the launcher's version, the edition picture of the installation (from the suite's
// resource library, ResourcePictures.h) and the legal notice of its country. 341x300, centred on
// the screen, a close button as its only title-bar button; lives for one modal showing.

#include <QDialog>

#include <string>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace kv::uikit {
class EditStyleController;
}

namespace kv::launcher {

// What the box's creator tells it before it is shown: the system folder (where the resource library
// lies) and the installation's system kind, country code and picture variant, as the log-on
// session gives them.
struct AboutBoxFields {
    std::string systemFolder;
    std::string systemKind;
    std::string countryCode;
    std::string pictureVariant;
};

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);

    void SetFields(const AboutBoxFields& fields) { fields_ = fields; }
    const AboutBoxFields& Fields() const { return fields_; }

    QLabel* Image1;            // the edition picture, 315x91
    QPlainTextEdit* Memo1;     // the legal notice
    QLabel* lblVersion;
    QPushButton* OKButton;

protected:
    // Loads the edition picture and, for a Chilean installation, puts in the Chilean notice.
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;   // Escape presses OKButton

private:
    AboutBoxFields fields_;
};

// What the main window does for its about command: the box captioned "Acerca de " + `title`, the
// launcher's own file version, `fields`, the window's look and feel; shown modally and freed.
void ShowAboutBox(QWidget* parent, const std::string& title, const AboutBoxFields& fields,
                  uikit::EditStyleController& lookController);

} // namespace kv::launcher
