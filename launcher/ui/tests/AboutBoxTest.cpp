// The about box: its caption, the launcher's stamped version, the installation's picture from the
// resource library and the legal notice of its country.

#include "launcher/ui/TAboutBox.h"
#include "launcher/ui/AboutNotices.h"
#include "launcher/ui/tests/PictureFiles.h"
#include "uikit/EditStyleController.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace kv::launcher {
namespace {

// This is the colour written into the test's picture file, so finding it again in Image1 shows the
// box loaded that very file.
const QColor Orange(0xe0, 0x80, 0x20);

// This holds what the box showed, noted inside its modal loop, because ShowAboutBox returns only
// after the box has closed. result starts at -1, which no QDialog result takes, so a lambda that
// never ran cannot pass for an accepted box.
struct Shown {
    std::string title;
    std::string version;
    std::string notice;
    QColor picture;
    std::string fontFamily;
    int result = -1;
};

// Runs ShowAboutBox; while its modal loop runs, notes what the box shows and presses "&Aceptar".
Shown ShowAndAccept(const std::string& title, const AboutBoxFields& fields)
{
    Shown shown;
    // A zero-delay single shot runs only once ShowAboutBox's modal loop processes events, so the
    // box already exists. Capturing by reference holds because shown outlives the blocking call.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<TAboutBox*>(QApplication::activeModalWidget());
        // Closing every window ends whatever modal loop is running, so a missing box fails the
        // test instead of hanging it.
        if (!box) {
            ADD_FAILURE() << "the about box is not the modal window";
            QApplication::closeAllWindows();
            return;
        }
        shown.title = box->windowTitle().toStdString();
        shown.version = box->lblVersion->text().toStdString();
        shown.notice = box->Memo1->toPlainText().toStdString();
        shown.picture = testing::PictureColour(*box->Image1);
        shown.fontFamily = box->OKButton->font().family().toStdString();
        // The shot is kept before the click, while the box is still on screen.
        testing::KeepShot(*box, "about-" + fields.countryCode);
        box->OKButton->click();
        // The click closes the box, and its result is read afterwards.
        shown.result = box->result();
    });
    // The flat look passed here is what the font check in the first test relies on.
    uikit::EditStyleController look(uikit::lfFlat);
    ShowAboutBox(nullptr, title, fields, look);
    return shown;
}

TEST(AboutBox, ShowsCaptionStampedVersionAndTheInstallationsPicture)
{
    QTemporaryDir system;
    const std::filesystem::path folder = system.path().toStdString();
    // ShowAboutBox looks the picture up as KvRes/SPLASH_<system>_<country>_<variant>.png under the
    // folder in the fields. So {folder, "CAVEL", "AR", "3"} reads exactly this file, and the
    // 315x91 orange image proves it was loaded.
    testing::WritePng(folder / "KvRes" / "SPLASH_CAVEL_AR_3.png", {315, 91}, Orange);

    const Shown shown = ShowAndAccept("Escritorio Talvo", {folder.string(), "CAVEL", "AR", "3"});
    // The caption is the given title with "Acerca de " in front.
    EXPECT_EQ(shown.title, "Acerca de Escritorio Talvo");
    EXPECT_EQ(shown.version, KV_TEST_PROGRAM_VERSION);
    EXPECT_EQ(shown.picture, Orange);
    EXPECT_EQ(shown.notice, ArgentineNotice);
    EXPECT_EQ(shown.fontFamily, "MS Sans Serif") << "the look and feel was applied";
    EXPECT_EQ(shown.result, QDialog::Accepted);
}

// The box compares the code as it was given: only "CL" itself brings the Chilean notice.
TEST(AboutBox, OnlyCountryCodeClBringsTheChileanNotice)
{
    struct Case { const char* country; const char* notice; };
    // The comparison is case-sensitive: "cl", "AR" and an empty code all fall back to the
    // Argentine notice.
    for (const Case& c : std::vector<Case>{{"CL", ChileanNotice}, {"cl", ArgentineNotice}, {"AR", ArgentineNotice},
                                           {"", ArgentineNotice}}) {
        TAboutBox box;
        box.SetFields({"", "0", c.country, "1"});
        box.show();
        EXPECT_EQ(box.Memo1->toPlainText().toStdString(), c.notice) << c.country;
    }
}

TEST(AboutBox, MissingLibraryLeavesThePictureEmpty)
{
    QTemporaryDir system;
    TAboutBox box;
    // The folder exists but holds no KvRes, so the box shows no pixmap rather than failing.
    box.SetFields({system.path().toStdString(), "0", "CL", "1"});
    box.show();
    EXPECT_TRUE(box.Image1->pixmap().isNull());
}

// The demo installation's about picture is kept under demo/KvRes under the name its log-on session
// leads to: system kind "0", country "CL", picture variant "1".
TEST(AboutBox, DemoInstallationHasItsPicture)
{
    QTemporaryDir system;
    const std::filesystem::path folder = system.path().toStdString();
    // The folder named by KV_DEMO_PICTURES is copied in as KvRes, so the fields below lead to
    // SPLASH_0_CL_1.png.
    std::filesystem::copy(KV_DEMO_PICTURES, folder / "KvRes");
    TAboutBox box;
    box.SetFields({folder.string(), "0", "CL", "1"});
    box.show();
    EXPECT_EQ(box.Image1->pixmap().size(), QSize(315, 91));
    testing::KeepShot(box, "about-demo");
}

TEST(AboutBox, LayoutIsAFixedDialogWithOnlyACloseButton)
{
    TAboutBox box;
    // A fixed dialog: its minimum and maximum sizes are equal.
    EXPECT_EQ(box.size(), QSize(341, 300));
    EXPECT_EQ(box.minimumSize(), box.maximumSize());
    const Qt::WindowFlags flags = box.windowFlags();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowContextHelpButtonHint));
    EXPECT_EQ(box.Image1->size(), QSize(315, 91));
    EXPECT_TRUE(box.Memo1->isReadOnly());
    EXPECT_EQ(box.Memo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(box.OKButton->text(), "&Aceptar");
    EXPECT_TRUE(box.OKButton->isDefault());
    std::vector<std::string> labels;
    // Only direct children with text are kept, so a picture label or a version label still empty
    // drops out of the list.
    for (QLabel* label : box.findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        if (!label->text().isEmpty())
            labels.push_back(label->text().toStdString());
    EXPECT_EQ(labels, (std::vector<std::string>{"Versión:", "ATENCION:"}));
}

TEST(AboutBox, EscapePressesAceptar)
{
    TAboutBox box;
    box.show();
    // Escape is sent straight to the box and must end it as Accepted, as pressing "&Aceptar" does.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&box, &escape);
    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(box.result(), QDialog::Accepted);
}

} // namespace
} // namespace kv::launcher
