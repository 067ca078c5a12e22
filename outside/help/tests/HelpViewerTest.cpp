// kvayuda standing in for the compiled-help viewer: what its window shows for the help call's
// command line (offscreen), and the program started by the platform's own help call, which hands it
// the file and the context.

#include "outside/help/HelpViewerFacts.h"

#include "outside/module/StandInWindow.h"
#include "outside/module/tests/WindowTexts.h"
#include "platform/app/HtmlHelp.h"
#include "runtime/os/tests/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

namespace kv::help {
namespace {

namespace fs = std::filesystem;
using module::testing::Shows;
using module::testing::WindowTexts;

// The file, the topic and whether the file is there; an empty command line says what is missing.
TEST(HelpViewerWindow, ShowsTheFileAndTheTopicAskedFor)
{
    os::testing::TempFolder temp;
    const std::string present = (temp.path() / "Operacion.chm").string();
    std::ofstream(present) << "ayuda";
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> shown;
    };
    const std::vector<Case> cases = {
        {{present, "10"}, {present, "Tópico de contexto 10", "El archivo existe (5 bytes)."}},
        {{present, "0"}, {"Inicio del archivo (contenido)"}},
        {{"/no/such/Inst_A.chm", "0"}, {"/no/such/Inst_A.chm", "El archivo no existe."}},
        {{}, {"(ninguno)", "No se indicó un archivo de ayuda.", "Argumentos recibidos: 0"}},
    };
    for (const Case& c : cases) {
        module::StandInWindow window(HelpViewerFacts(c.args));
        const auto texts = WindowTexts(window);
        EXPECT_TRUE(Shows(texts, "kvayuda - Visor de ayuda")) << c.args.size();
        for (const std::string& text : c.shown) EXPECT_TRUE(Shows(texts, text)) << "no " << text;
    }
}

// The platform's help call starts the viewer it is configured with; the stand-in receives the file
// (a name with blanks stays one argument) and the context, and ends by itself without a display.
TEST(HelpViewerProgram, ReceivesTheFileAndContextOfTheHelpCall)
{
    os::testing::TempFolder temp;
    const fs::path file = temp.path() / "Ayuda de Ventas.chm";
    std::ofstream(file) << "ayuda";
    const fs::path report = temp.path() / "report";
    os::testing::ScopedEnv viewer("KOVEX_HELP_VIEWER", KV_AYUDA);
    os::testing::ScopedEnv reportEnv("KOVEX_HELP_REPORT", report.string());
    os::testing::ScopedEnv headless("QT_QPA_PLATFORM", "offscreen");
    ASSERT_TRUE(ShowHtmlHelp(file.string(), 42, 0));
    // The viewer runs on its own: its report is the sign that it got the call.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!fs::exists(report) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(os::testing::ReadText(report), "file=" + file.string() + "\ncontext=42\n");
}

} // namespace
} // namespace kv::help
