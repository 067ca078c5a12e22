// The main window's about box and help entries, and how its actions' failures reach the user: through
// the application's exception handler when there is one, never in an empty box, with a help button
// for an error that has help.

#include "DialogTestSupport.h"
#include "MainWindowTestSupport.h"
#include "launcher/ui/HtmlHelpBinding.h"
#include "launcher/ui/TAboutBox.h"
#include "launcher/ui/WindowErrors.h"
#include "platform/result/TVarResult.h"
#include "runtime/ini/tests/TempFolder.h"
#include "runtime/registry/tests/ScopedEnv.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <chrono>
#include <fstream>
#include <thread>

namespace kv::launcher::testing {
namespace {

std::vector<QString> menuTexts(QMenu* menu)
{
    std::vector<QString> texts;
    for (QAction* action : menu->actions())
        texts.push_back(action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

// "Acerca de ..." shows the about box captioned with the edition's title, with the system folder,
// system kind and country of the session.
TEST_F(MainWindowTest, AboutShowsTheBoxWithTheSessionsFacts)
{
    adapter->session->kind = "0";
    adapter->session->country = "CL";
    adapter->systemDir = (folder / "Sistema").string();
    auto window = MakeWindow();
    window->show();
    QApplication::processEvents();
    QString title;
    AboutBoxFields fields;
    whenDialogShows("kv::launcher::TAboutBox", [&](QWidget* dialog) {
        auto* box = static_cast<TAboutBox*>(dialog);
        title = box->windowTitle();
        fields = box->Fields();
        box->OKButton->click();
    });
    window->actAbout->trigger();
    EXPECT_EQ(title, QStringLiteral("Acerca de ") + QString::fromStdString(window->ApplicationTitle()));
    EXPECT_EQ(fields.systemFolder, adapter->systemDir);
    EXPECT_EQ(fields.systemKind, "0");
    EXPECT_EQ(fields.countryCode, "CL");
    for (const ShownMessage& message : adapter->messages) ADD_FAILURE() << message.text;
}

// The help menu offers, after "Módulos", the item's help (F1) and the system's two help files.
// Without a viewer each says which setting is missing; with one, the file of the system folder
// opens ("Operacion.chm" at its context 10, "Inst_A.chm" at its start); a missing file is named.
TEST_F(MainWindowTest, HelpEntriesOpenTheSystemsHelpFilesOrSayWhyNot)
{
    adapter->talvoPlatform = false;   // the plain error texts, no catalogue
    std::filesystem::create_directories(folder);
    auto window = MakeWindow();
    const std::vector<QString> help = menuTexts(window->findChild<QMenu*>("menuAyuda"));
    ASSERT_GE(help.size(), 5u);
    EXPECT_EQ(std::vector<QString>(help.begin(), help.begin() + 5),
              (std::vector<QString>{"Módulos", "Ay&uda", "I&nstalación y operación", "&Operación", "-"}));
    auto* installation = window->findChild<QAction*>("actInstalacionOperacion");
    auto* operation = window->findChild<QAction*>("actOperacion");

    {
        const testfs::ScopedEnv noViewer("KOVEX_HELP_VIEWER", std::nullopt);
        for (QAction* entry : {installation, operation}) {
            adapter->messages.clear();
            entry->trigger();
            ASSERT_EQ(adapter->messages.size(), 1u) << entry->objectName().toStdString();
            EXPECT_EQ(adapter->messages[0].text, NoHelpViewerText);
            EXPECT_NE(adapter->messages[0].text.find("KOVEX_HELP_VIEWER"), std::string::npos);
        }
    }

    const std::filesystem::path viewer = folder / "viewer.sh";
    std::ofstream(viewer) << "#!/bin/sh\nprintf '%s %s\\n' \"$1\" \"$2\" >> \"$0.tmp\"\nmv \"$0.tmp\" \"$0.out\"\n";
    std::filesystem::permissions(viewer, std::filesystem::perms(0755));
    const testfs::ScopedEnv withViewer("KOVEX_HELP_VIEWER", viewer.string());
    adapter->messages.clear();
    installation->trigger();
    ASSERT_EQ(adapter->messages.size(), 1u);
    EXPECT_EQ(adapter->messages[0].text, "No se encontró el archivo de ayuda (" + (folder / "Inst.chm").string() + ")");

    struct Case {
        QAction* entry;
        std::string file;
        std::string opened;
    };
    for (const Case& c : {Case{operation, "Operacion.chm", "Operacion.chm 10"}, Case{installation, "Inst.chm", "Inst.chm 0"}}) {
        std::ofstream(folder / c.file) << "help";
        const std::filesystem::path out = viewer.string() + ".out";
        std::filesystem::remove(out);
        adapter->messages.clear();
        c.entry->trigger();
        for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
             !std::filesystem::exists(out) && std::chrono::steady_clock::now() < end;)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(testfs::readBytes(out), (folder / c.opened).string() + "\n");
        EXPECT_TRUE(adapter->messages.empty());
    }
}

// A window action's failure goes to the application's exception handler (which logs and shows it);
// without one the window shows it itself, and a failure without a message still says what it was.
TEST_F(MainWindowTest, ActionFailuresGoToTheApplicationsHandlerAndNeverShowAnEmptyBox)
{
    adapter->runError = "";
    auto window = MakeWindow();
    std::vector<std::string> handled;
    SetWindowErrorHandler([&](QObject* receiver, std::exception_ptr error) {
        handled.push_back(receiver == window.get() ? ErrorBoxText(error) : std::string("another receiver"));
    });
    window->actNuevaVentana->trigger();
    SetWindowErrorHandler(nullptr);
    EXPECT_EQ(handled, std::vector<std::string>{"Se produjo un error sin descripción (Exception)."});
    EXPECT_TRUE(adapter->messages.empty());

    window->actNuevaVentana->trigger();
    ASSERT_EQ(adapter->messages.size(), 1u);
    EXPECT_EQ(adapter->messages[0].text, "Se produjo un error sin descripción (Exception).");

    // A start over a session whose connection is gone says so in Spanish, not in the system's words.
    adapter->runError = "Transport endpoint is not connected";
    window->actNuevaVentana->trigger();
    ASSERT_EQ(adapter->messages.size(), 2u);
    EXPECT_EQ(adapter->messages[1].text, "Se perdió la conexión con el servidor de la sesión: la sesión terminó.");
}

// An error result with a help context shows the help button (flag 4000 hexadecimal), and the
// window then offers the result's help: its file in the system folder at its context. A result the
// server left without a message shows its native message, else a text naming its component and code;
// a failure the catalogue does not know (code 0) shows its own message below the catalogue's text.
TEST_F(MainWindowTest, AnErrorWithHelpOffersItsHelpAndNeverShowsAnEmptyText)
{
    adapter->systemDir = folder.string();
    auto window = MakeWindow();
    window->show();
    QApplication::processEvents();

    struct Case {
        std::string message, native;
        std::int32_t helpContext;
        std::string shown;
        std::int32_t flags;
        std::int32_t code = 1000;
    };
    const std::string uncatalogued = "Se produjo un error no catalogado en el sistema.";
    for (const Case& c : {Case{"", "", 77, "Se produjo un error sin descripción (THotFixes, código 1000).", 0x4010},
                          Case{"", "Acceso denegado", 0, "Acceso denegado", 0x10},
                          Case{"Sin conexión", "", 0, "Sin conexión", 0x10},
                          Case{"Sin conexión", "socket cerrado", 0, "Sin conexión", 0x10},
                          Case{uncatalogued, "No hay visor", 0, uncatalogued + "\n\nNo hay visor", 0x10, 0},
                          Case{uncatalogued, "", 0, uncatalogued, 0x10, 0}}) {
        TVarResult result;
        result.ErrorType = 16;
        result.Component = "THotFixes";
        result.ErrorCode = c.code;
        result.Message = c.message;
        result.NativeMessage = c.native;
        result.HelpName = "Ventas.chm";
        result.HelpContext = c.helpContext;
        adapter->messages.clear();
        window->ShowResultError(result);
        ASSERT_EQ(adapter->messages.size(), 1u);
        EXPECT_EQ(adapter->messages[0].text, c.shown);
        EXPECT_EQ(adapter->messages[0].flags, c.flags);
        const WindowHelp help = WindowHelpOf(window.get());
        EXPECT_EQ(help.file, (folder / "Ventas.chm").string());
        EXPECT_EQ(help.context, c.helpContext);
    }
}

} // namespace
} // namespace kv::launcher::testing
