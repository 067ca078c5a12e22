// The module program's window, offscreen: what it shows for the command line it received and the
// session it found, a password never among it, and how it closes.

#include "outside/module/ModuleReport.h"
#include "outside/module/ShownArguments.h"
#include "outside/module/StandInWindow.h"
#include "outside/module/tests/WindowTexts.h"
#include "runtime/os/ShellExecute.h"
#include "runtime/os/tests/TestSupport.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace kv::module {
namespace {

using testing::Shows;
using testing::ShowsAnywhere;
using testing::WindowTexts;

// Held as a std::string so that cases can build "(" + Mask + ")" by concatenation.
const std::string Mask = MaskedPassword;

TEST(ModuleWindow, ShowsTheProgramWhatItReceivedAndWhatItFound)
{
    // The companies text uses '|' between entries, and the window shows it split into lines: "2:
    // Empresa Uno|1" appears as "2: Empresa Uno\n1".
    const SessionAnswer live{true, "", true, "2: Empresa Uno|1"};
    const SessionAnswer refused{false, "No hay una sesión abierta del usuario en la empresa.", false, ""};
    struct Case {
        std::string commandLine;
        SessionAnswer session;
        std::vector<std::string> shown;   // texts the window shows, each whole
        std::string hidden;               // a text no part of the window may show
    };
    // Arguments show one per label, quoted, each after its number ("1:" to "8:"). A refused
    // session shows "ninguna" and its reason, and no text containing "Empresas". The layout-2 line
    // shows process 10001. A line of neither layout shows its sixth argument masked. An empty line
    // shows only "Ninguno.".
    const std::vector<Case> cases = {
        {"\" \" \"A\" \"ana\" \"1\" \"812\" \" \" \" \" /facturas", live,
         {"Argumentos recibidos: 8", "1:", "\" \"", "\"A\"", "\"ana\"", "\"812\"", "\"/facturas\"", "8:", "Forma de la línea:",
          "1", "Proceso:", "812", "Ítem:", "(ninguno)", "viva: el programa se unió a la sesión abierta", "Empresas del usuario:",
          "2: Empresa Uno\n1"},
         ""},
        {"\" \" \"A\" \"ana\" \"1\" \"812\" \" \" \" \" ", refused,
         {"\"ana\"", "Sesión:", "ninguna", "Motivo:", "No hay una sesión abierta del usuario en la empresa."}, "Empresas"},
        {"\" \" \"/clientes\"  \"ana\" Distribuidora Sur  \"1\" ", refused,
         {"Forma de la línea:", "2", "Empresa:", "Distribuidora Sur", "Parámetros:", "/clientes", "Proceso:", "10001"}, ""},
        {"DEMO01/001 S ana Acme x (secreta)", refused,
         {"\"(" + Mask + ")\"", "ninguna de las dos de un programa de módulo", "Motivo:"}, "secreta"},
        {"", refused, {"Argumentos recibidos: 0", "Ninguno."}, "1:"},
    };
    for (const Case& c : cases) {
        const auto args = os::SplitParameters(c.commandLine);
        // The parse result may be empty, and the window is still built from the raw arguments and
        // the session.
        StandInWindow window(ModuleWindowFacts("ventas.exe", args, ParseModuleCommandLine(args), c.session));
        const auto texts = WindowTexts(window);
        EXPECT_TRUE(Shows(texts, "ventas.exe")) << c.commandLine;
        EXPECT_TRUE(Shows(texts, "Programa de módulo")) << c.commandLine;
        EXPECT_TRUE(Shows(texts, "ventas.exe - Programa de módulo")) << c.commandLine;   // its title
        // Shows needs a whole text to match exactly, so "1" or "812" must each be a label of its
        // own.
        for (const auto& text : c.shown) EXPECT_TRUE(Shows(texts, text)) << c.commandLine << ": no " << text;
        if (!c.hidden.empty()) {
            // ShowsAnywhere matches any part of a text, so "secreta" fails even when it is wrapped
            // in "(secreta)".
            EXPECT_FALSE(ShowsAnywhere(texts, c.hidden)) << c.commandLine << ": " << c.hidden;
        }
    }
}

// Escape and the "Cerrar" button close it, as the window's own close button does.
TEST(ModuleWindow, EscapeAndTheCloseButtonCloseIt)
{
    // An empty window is enough here, because closing does not depend on what the window shows.
    StandInWindow window(ModuleWindowFacts("ventas.exe", {}, std::nullopt, {}));
    window.show();
    // Waiting for the window to be exposed lets the key event reach a window that is really shown.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());

    // The same window is shown again so that each way of closing it is checked separately.
    window.show();
    ASSERT_TRUE(window.isVisible());
    EXPECT_EQ(window.closeButton->text(), "Cerrar");
    QTest::mouseClick(window.closeButton, Qt::LeftButton);
    EXPECT_FALSE(window.isVisible());

    window.show();
    // close() returns true when the window accepted being closed.
    EXPECT_TRUE(window.close());
    EXPECT_FALSE(window.isVisible());
}

// A window only where someone can see it: a display named, and the toolkit not told to draw off
// screen.
TEST(ModuleWindow, IsShownOnlyWithADisplay)
{
    // nullopt stands for a variable that is not set, while "" is set but empty; the two are
    // checked as different cases.
    struct Case {
        std::optional<std::string> display, wayland, platform;
        bool present;
    };
    // A non-empty DISPLAY or a WAYLAND_DISPLAY alone gives true. A platform of "offscreen" or
    // "minimal" gives false even with a display named. "xcb" with no display named gives false.
    const std::vector<Case> cases = {
        {std::nullopt, std::nullopt, std::nullopt, false},
        {":99", std::nullopt, std::nullopt, true},
        {"", std::nullopt, std::nullopt, false},
        {std::nullopt, "wayland-0", std::nullopt, true},
        {":99", std::nullopt, "xcb", true},
        {":99", std::nullopt, "offscreen", false},
        {":99", std::nullopt, "minimal", false},
        {std::nullopt, std::nullopt, "xcb", false},
    };
    for (const Case& c : cases) {
        // All three variables are set for each case, so an earlier case's value cannot leak into a
        // later one.
        os::testing::ScopedEnv display("DISPLAY", c.display);
        os::testing::ScopedEnv wayland("WAYLAND_DISPLAY", c.wayland);
        os::testing::ScopedEnv platform("QT_QPA_PLATFORM", c.platform);
        EXPECT_EQ(DisplayPresent(), c.present)
            << c.display.value_or("-") << " " << c.wayland.value_or("-") << " " << c.platform.value_or("-");
    }
}

} // namespace
} // namespace kv::module
