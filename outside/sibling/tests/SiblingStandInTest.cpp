// kvprograma standing in for the suite's other programs: its window for the command line each one
// gets from the launcher (offscreen), and the program itself, which takes any command line.

#include "outside/sibling/SiblingStandIns.h"

#include "outside/module/ShownArguments.h"
#include "outside/module/StandInWindow.h"
#include "outside/module/tests/WindowTexts.h"
#include "runtime/os/ShellExecute.h"
#include "runtime/os/tests/TestSupport.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>

// The test's environment, passed to the spawned program, including the variables the ScopedEnv
// objects set.
extern char** environ;

namespace kv::sibling {
namespace {

namespace fs = std::filesystem;
using module::testing::Shows;
using module::testing::ShowsAnywhere;
using module::testing::WindowTexts;

// Expectations are built from the mask text itself rather than a copy of it.
const std::string Mask = module::MaskedPassword;

TEST(SiblingWindow, ShowsWhichProgramItStandsForAndWhatItReceived)
{
    // `shown` lists texts the window must show. `hidden` is a text that must appear nowhere; an
    // empty one skips that check.
    struct Case {
        std::string program;       // as started
        std::string commandLine;   // as the launcher writes it
        std::string file, standsFor;
        std::vector<std::string> shown;
        std::string hidden;
    };
    // In the first case, "5:" is shown with the mask, and the password is looked for without its
    // last two characters, so even part of it must not show. KVTABLERO-CLIENTE gets three
    // arguments, so "4:" must not show. The visor has no password places of its own, yet its sixth
    // argument appears as the mask in parentheses.
    const std::vector<Case> cases = {
        {"/srv/Sistema/kvtablero-config", "\" \" \" \" \"ana\" \"Distribuidora Pacífico S.A.\" \"U2VjcmV0YQ==\"",
         "kvtablero-config", "Tablero de Control (configuración de Mis Indicadores)",
         {"Argumentos recibidos: 5", "\"ana\"", "\"Distribuidora Pacífico S.A.\"", "5:", "\"" + Mask + "\""}, "U2VjcmV0YQ"},
        {"/srv/Sistema/KVTABLERO-CLIENTE.Exe", "\" \" 1 ana", "KVTABLERO-CLIENTE.Exe", "Tablero de Control (cliente)",
         {"\" \"", "\"1\"", "\"ana\""}, "4:"},
        {"/srv/Sistema/kvlive.exe", "\" \" 1 ana 7", "kvlive.exe", "Brumo Live", {"\"ana\"", "4:", "\"7\""}, ""},
        {"/srv/Sistema/BIN/kvadministrador.exe", "\" \" \"A\" \"ana\" \"7\" \"0\" \" \" \" \" 0 0 ana",
         "kvadministrador.exe", "Administrador", {"Argumentos recibidos: 10", "\"A\"", "10:"}, ""},
        {"/srv/Sistema/kvautomatizador-listados.exe", "\" \" \" \" \"CENTRAL\\ana\" 7", "kvautomatizador-listados.exe",
         "Automatizador de Listados", {"\"CENTRAL\\ana\"", "\"7\""}, ""},
        {"C:\\Kovex\\Sistema\\kvtablero-visor", "a b c d e (secreta)", "kvtablero-visor", "Tablero de Control (visor)",
         {"\"(" + Mask + ")\""}, "secreta"},
        {"/srv/Sistema/kvtablero-admin", "", "kvtablero-admin", "Tablero de Control (administrador)",
         {"Argumentos recibidos: 0", "Ninguno."}, ""},
        {"/srv/Sistema/otro.exe", "x", "otro.exe", "Programa de la suite (nombre desconocido)", {"\"x\""}, ""},
    };
    for (const Case& c : cases) {
        // SplitParameters turns the launcher's command line into the arguments the program would
        // receive, e.g. "\" \" 1 ana" into three.
        module::StandInWindow window(SiblingWindowFacts(c.program, os::SplitParameters(c.commandLine)));
        const auto texts = WindowTexts(window);
        EXPECT_TRUE(Shows(texts, c.file)) << c.program;
        EXPECT_TRUE(Shows(texts, c.standsFor)) << c.program;
        // File name and readable name also appear joined by " - ".
        EXPECT_TRUE(Shows(texts, c.file + " - " + c.standsFor)) << c.program;
        for (const auto& text : c.shown) EXPECT_TRUE(Shows(texts, text)) << c.program << ": no " << text;
        if (!c.hidden.empty()) {
            EXPECT_FALSE(ShowsAnywhere(texts, c.hidden)) << c.program << ": " << c.hidden;
        }
        EXPECT_FALSE(ShowsAnywhere(texts, "Lo que encontró")) << c.program;
    }
}

// items[0] is both the file spawned and argv[0]. Returns the exit status, or -1 when the spawn
// fails or the program does not exit normally.
int RunProgram(const std::vector<std::string>& items)
{
    std::vector<char*> argv;
    for (const auto& item : items) argv.push_back(const_cast<char*>(item.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Without a display it shows nothing and ends at once, whatever its command line (these are not
// module programs: no layout is required), writing what it would show, the password masked.
TEST(SiblingProgram, TakesAnyCommandLineAndNeverWritesThePassword)
{
    os::testing::TempFolder temp;
    const fs::path program = temp.path() / "kvtablero-config";
    // The copy's name is what selects kvtablero-config, since the lookup goes by argv[0].
    fs::copy_file(KV_PROGRAMA, program);
    const fs::path report = temp.path() / "report";
    os::testing::ScopedEnv reportEnv("KOVEX_SIBLING_REPORT", report.string());
    // No display, so the program writes its report and ends at once, without waiting for a user to
    // close a window.
    os::testing::ScopedEnv headless("QT_QPA_PLATFORM", "offscreen");

    EXPECT_EQ(RunProgram({program.string(), " ", " ", "ana", "Acme", "U2VjcmV0YQ=="}), 0);
    // Blank arguments stay as a single blank, and the fifth, the password place, holds only the
    // mask.
    EXPECT_EQ(os::testing::ReadText(report), "program=kvtablero-config\nstands-for=Tablero de Control (configuración de Mis Indicadores)\n"
                                "arg.1= \narg.2= \narg.3=ana\narg.4=Acme\narg.5=" + Mask + "\n");
    // No arguments, one argument, and a launcher-style line all exit with 0.
    for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"ventas"}, {" ", "1", "ana"}}) {
        std::vector<std::string> run{program.string()};
        run.insert(run.end(), args.begin(), args.end());
        EXPECT_EQ(RunProgram(run), 0) << args.size();
    }
}

} // namespace
} // namespace kv::sibling
