// The application object's help requests and failures: an error box's "Ayuda" asks the help handler
// for the help of the box's window, and when nothing is shown the user is told why; the windows'
// actions hand their failures to the application's exception event; a failure without a message
// still gets a text.

#include "launcher/app/TQuendalApplication.h"
#include "launcher/ui/HtmlHelpBinding.h"
#include "launcher/ui/MessageBoxService.h"
#include "launcher/ui/WindowErrors.h"
#include "runtime/core/Exceptions.h"
#include "runtime/registry/tests/ScopedEnv.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>

namespace kv::launcher {
namespace {

// Answers the next modal box once it is on screen (a box over another one included): `answer` gets
// it, and sees it only once.
void whenBoxShows(std::function<void(QMessageBox*)> answer, QWidget* notThis = nullptr, int tries = 3000)
{
    QTimer::singleShot(10, [answer = std::move(answer), notThis, tries]() mutable {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box && box != notThis && box->isVisible()) {
            answer(box);
            return;
        }
        if (tries == 0) {
            ADD_FAILURE() << "no box was shown";
            if (box) box->close();
            return;
        }
        whenBoxShows(std::move(answer), notThis, tries - 1);
    });
}

void press(QMessageBox* box, const QString& text)
{
    for (QAbstractButton* button : box->buttons())
        if (button->text() == text) {
            button->click();
            return;
        }
    ADD_FAILURE() << "no button " << text.toStdString();
}

class ApplicationTest : public ::testing::Test {
protected:
    ApplicationTest()
    {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        application = std::make_unique<TQuendalApplication>(argc, argv);
        window = std::make_unique<QWidget>();
        window->show();
    }

    int argc = 1;
    char name[8] = "quendal";
    char* argv[2] = {name, nullptr};
    std::unique_ptr<TQuendalApplication> application;
    std::unique_ptr<QWidget> window;   // goes before the application
};

// The help button of an error box reaches the application's help handler with the help file and
// context of the box's window; the box stays until it is answered.
TEST_F(ApplicationTest, AnErrorBoxsHelpButtonAsksTheHelpHandlerForItsWindowsHelp)
{
    SetWindowHelp(window.get(), {"/sistema/Ventas.chm", 77});
    std::vector<std::pair<std::string, std::int32_t>> asked;
    application->SetHelpHandler([&](const std::string& file, std::int32_t context) {
        asked.emplace_back(file, context);
        return true;
    });
    whenBoxShows([](QMessageBox* box) {
        press(box, "Ayuda");
        press(box, "Aceptar");
    });
    EXPECT_EQ(MessageBoxService::Show(window.get(), "No se pudo grabar.", "Error", 0x4010), 1);
    EXPECT_EQ(asked, (std::vector<std::pair<std::string, std::int32_t>>{{"/sistema/Ventas.chm", 77}}));
}

// When the handler shows nothing the user hears why: no viewer set up (naming the setting), no help
// for it, or its file missing.
TEST_F(ApplicationTest, AHelpRequestThatShowsNothingSaysWhy)
{
    struct Case {
        std::optional<std::string> viewer;
        std::string file;
        std::string said;
    };
    for (const Case& c : {Case{std::nullopt, "/sistema/Ventas.chm", NoHelpViewerText},
                          Case{"/usr/bin/visor", "", "No se encuentra disponible ayuda para este ítem."},
                          Case{"/usr/bin/visor", "/sistema/Ventas.chm",
                               "No se encontró el archivo de ayuda (/sistema/Ventas.chm)"}}) {
        const testfs::ScopedEnv viewer("KOVEX_HELP_VIEWER", c.viewer);
        SetWindowHelp(window.get(), {c.file, 77});
        application->SetHelpHandler([](const std::string&, std::int32_t) { return false; });
        QString said;
        whenBoxShows([&](QMessageBox* box) {
            said = box->text();
            press(box, "Aceptar");
        });
        application->HelpRequested(window.get());
        EXPECT_EQ(said.toStdString(), c.said);
    }
}

// The windows' actions hand their failures to the application, which gives them to its exception
// event; without an event the failure is shown, with a text even when it came without a message.
TEST_F(ApplicationTest, WindowFailuresReachTheExceptionEventAndAreNeverShownEmpty)
{
    std::vector<std::string> handled;
    application->SetExceptionEvent([&](QObject* receiver, std::exception_ptr error) {
        handled.push_back((receiver == window.get() ? "window: " : "other: ") + ErrorBoxText(error));
    });
    EXPECT_TRUE(HandleWindowError(window.get(), std::make_exception_ptr(Exception("Sin conexión"))));
    EXPECT_EQ(handled, std::vector<std::string>{"window: Sin conexión"});

    application->SetExceptionEvent({});
    QString said;
    whenBoxShows([&](QMessageBox* box) {
        said = box->text();
        press(box, "Aceptar");
    });
    EXPECT_TRUE(HandleWindowError(window.get(), std::make_exception_ptr(EOleException("", 0))));
    EXPECT_EQ(said.toStdString(), "Se produjo un error sin descripción (EOleException).");
}

} // namespace
} // namespace kv::launcher
