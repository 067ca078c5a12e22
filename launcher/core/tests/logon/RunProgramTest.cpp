// Starting module programs: the file resolved against the program folder, the command line, the
// shell's answer, the update administrator for a missing file and the failure shown.

#include "LogueoFixture.h"

#include "launcher/core/EarlyFailureNotice.h"
#include "launcher/core/RunProgram.h"

#include <condition_variable>
#include <fstream>
#include <mutex>

namespace kv::launcher::testing {
namespace {

using RunProgram = LogueoTest;

// Key under which a test puts a scripted object in `objects` so that it answers as the update
// administrator. In ShellAnswersBecomeTheProgramsResult, a working object registered here turns a
// shell answer of 2 into 33.
constexpr const char* AdministratorProgId = "TalvoUpdateAdministrator.UpdateAdministrator";

// Without a prior sign-on, RunProgram neither calls the shell nor shows a box. An open session is
// a precondition for starting anything.
TEST_F(RunProgram, WithoutASessionNothingStarts)
{
    auto logueo = makeLogueo();
    logueo->RunProgram("ventas.exe", "", 0, false, 812);
    EXPECT_TRUE(shellCalls.empty());
    EXPECT_TRUE(boxes.empty());
}

// The file is resolved against the folder the server reports ("/opt/kovex/BIN"). A bare name gets
// that folder, and a name with no extension gets ".Exe" appended, so "ventas" becomes
// "/opt/kovex/BIN/ventas.Exe". A path that already has a folder keeps it, in either separator
// style. "/otra/v1.2/compras" shows that a dot in a folder name is not taken for an extension. The
// working folder stays the program folder in every case.
TEST_F(RunProgram, FileIsResolvedAndStartedFromTheProgramFolder)
{
    struct Case { std::string file; std::string started; };
    const std::vector<Case> cases{
        {"ventas.exe", "/opt/kovex/BIN/ventas.exe"},
        {"ventas", "/opt/kovex/BIN/ventas.Exe"},
        {"/otra/carpeta/compras.exe", "/otra/carpeta/compras.exe"},
        {"C:\\Kovex\\compras", "C:\\Kovex\\compras.Exe"},
        {"/otra/v1.2/compras", "/otra/v1.2/compras.Exe"},
    };
    auto logueo = makeLogueo();
    // LogOnDefault opens the session that RunProgram requires; the ASSERT stops the test if
    // sign-on fails.
    ASSERT_TRUE(logueo->LogOnDefault(-1, -1));
    for (const auto& c : cases) {
        // shellCalls keeps growing across calls, so it is emptied here and each case checks only
        // its own call.
        shellCalls.clear();
        logueo->RunProgram(c.file, "", 0, false, 812);
        ASSERT_EQ(shellCalls.size(), 1u) << c.file;
        EXPECT_EQ(shellCalls[0].verb, "open");
        EXPECT_EQ(shellCalls[0].file, c.started);
        EXPECT_EQ(shellCalls[0].folder, "/opt/kovex/BIN");
        EXPECT_EQ(shellCalls[0].showMode, 5);
        // Every field is quoted and followed by one space. "ana" is ScriptedUser::CommandLineUser
        // (not UserName "ANA"), "EMP01" is the company id, and "812" is the process argument.
        EXPECT_EQ(shellCalls[0].parameters, R"(" " "A" "ana" "EMP01" "812" " " " " )") << c.file;
        // The command line names no installation: the program learns it from its environment.
        EXPECT_EQ(shellCalls[0].environment, std::vector<std::string>{"KOVEX_INSTALLATION=000001/001"}) << c.file;
        // Every start made through RunProgram here is flagged as watched.
        EXPECT_TRUE(shellCalls[0].watched) << c.file;
    }
    // A successful start shows no box.
    EXPECT_TRUE(boxes.empty());
}

// A program of this platform has no extension: a name that names a file as it stands (the launcher
// starting itself for a new window, a relative name in the working folder) is started as it is.
TEST_F(RunProgram, AnExistingFileWithoutExtensionIsStartedAsNamed)
{
    os::testing::TempFolder folder;
    // Writing the file makes "quendal" really exist, so the decision below rests on existence and
    // not on the name's form.
    std::ofstream(folder.path() / "quendal") << "#!/bin/sh\n";
    struct Case { std::string file; std::string folder; std::string started; };
    // Case one: an existing absolute file stays as named. Case two: a relative name that exists in
    // the given working folder stays relative. Case three: "ventas" does not exist, so ".Exe" is
    // still appended.
    const std::vector<Case> cases{
        {(folder.path() / "quendal").string(), "/opt/kovex/BIN", (folder.path() / "quendal").string()},
        {"quendal", folder.path().string(), "quendal"},
        {(folder.path() / "ventas").string(), "/opt/kovex/BIN", (folder.path() / "ventas.Exe").string()},
    };
    for (const auto& c : cases) {
        shellCalls.clear();
        // ShellExecuteProgram is called directly so that each case can choose the working folder.
        ShellExecuteProgram(0, "open", c.file, InstallationKey, 5, c.folder, "");
        ASSERT_EQ(shellCalls.size(), 1u) << c.file;
        EXPECT_EQ(shellCalls[0].file, c.started);
    }
    auto logueo = makeLogueo();
    ASSERT_TRUE(logueo->LogOnDefault(-1, -1));
    shellCalls.clear();
    // "NO_PARAM" empties the command line, so even the user and company fields are left out.
    logueo->RunProgram((folder.path() / "quendal").string(), "NO_PARAM", 0, false, 0);
    ASSERT_EQ(shellCalls.size(), 1u);
    EXPECT_EQ(shellCalls[0].file, (folder.path() / "quendal").string());
    EXPECT_EQ(shellCalls[0].parameters, "");
    EXPECT_TRUE(boxes.empty());
}

// A program file replaced while the launcher runs (an update) is named by the system with a mark;
// the launcher starts again the file that now holds the name.
TEST(OwnProgram, TheReplacedMarkIsLeftOut)
{
    // Each case pairs a link text with the expected file. The third shows that a text made only of
    // the mark is kept whole.
    struct Case { std::string link, file; };
    const std::vector<Case> cases{{"/opt/kovex/quendal (deleted)", "/opt/kovex/quendal"},
                                  {"/opt/kovex/quendal", "/opt/kovex/quendal"},
                                  {" (deleted)", " (deleted)"}};
    for (const auto& c : cases) EXPECT_EQ(WithoutReplacedMark(c.link), c.file) << c.link;
    // OwnProgramFile must name a file that exists for the running test program.
    EXPECT_TRUE(std::filesystem::exists(OwnProgramFile())) << OwnProgramFile();
}

TEST_F(RunProgram, NoParamInAnyCaseGivesAnEmptyCommandLine)
{
    auto logueo = makeLogueo();
    ASSERT_TRUE(logueo->LogOnDefault(-1, -1));
    // The marker is matched whatever its letter case, for either process number, with a non-zero
    // third argument.
    for (const char* parameters : {"NO_PARAM", "no_param", "No_Param"}) {
        for (const std::int32_t process : {812, 10001}) {
            shellCalls.clear();
            logueo->RunProgram("ventas.exe", parameters, 3, false, process);
            ASSERT_EQ(shellCalls.size(), 1u);
            EXPECT_EQ(shellCalls[0].parameters, "") << parameters << " " << process;
        }
    }
}

TEST_F(RunProgram, MissingFileGoesToTheUpdateAdministrator)
{
    // The assignment registers the object and also keeps a handle to it, so the test can read what
    // it was asked.
    const auto administrator = objects[AdministratorProgId] = std::make_shared<ScriptedObject>();
    // shellResults scripts the shell's answer. Code 2 is the one FailuresAreShownWithTheirDetail
    // shows as "No se encontró el archivo indicado."
    shellResults = {2};
    auto logueo = makeLogueo();
    ASSERT_TRUE(logueo->LogOnDefault(-1, -1));
    logueo->RunProgram("ventas", "", 0, false, 812);

    // One call hands over the file name without its folder ("ventas.Exe"), the same command line
    // the shell got, true, and the installation key. No box is shown because the administrator
    // took the case.
    ASSERT_EQ(administrator->calls.size(), 1u);
    EXPECT_EQ(administrator->calls[0].name, "ActualizarEjecutable");
    EXPECT_EQ(administrator->calls[0].args,
              (std::vector<Variant>{"ventas.Exe", R"(" " "A" "ana" "EMP01" "812" " " " " )", true, InstallationKey}));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(RunProgram, ShellAnswersBecomeTheProgramsResult)
{
    // This object's calls raise; case {2, failing, 2} shows that the shell's answer is then kept.
    const auto failing = std::make_shared<ScriptedObject>();
    failing->fails = true;
    struct Case { std::intptr_t shell; std::shared_ptr<ScriptedObject> administrator; std::intptr_t result; };
    // Traced cases: 42 passes through unchanged. 2 stays 2 without an administrator, becomes 33
    // with a working one, and stays 2 with a failing one. 3 stays 3 even with an administrator
    // present. 31 stays 31.
    const std::vector<Case> cases{
        {42, nullptr, 42}, {2, nullptr, 2}, {2, std::make_shared<ScriptedObject>(), 33}, {2, failing, 2},
        {3, std::make_shared<ScriptedObject>(), 3}, {31, nullptr, 31},
    };
    for (const auto& c : cases) {
        // Clearing `objects` keeps an administrator from an earlier case from answering in this
        // one.
        objects.clear();
        if (c.administrator)
            objects[AdministratorProgId] = c.administrator;
        shellResults = {c.shell};
        EXPECT_EQ(ShellExecuteProgram(0, "open", "/bin/x.exe", InstallationKey, 5, "/bin", ""), c.result) << c.shell;
    }
}

TEST_F(RunProgram, FailuresAreShownWithTheirDetail)
{
    struct Case { std::intptr_t shell; std::string detail; };
    // Each shell code maps to a fixed detail text. Code 4 is not in the mapping and falls back to
    // "Error no especificado".
    const std::vector<Case> cases{
        {0, "El sistema operativo no tiene memoria ni recursos suficientes."},
        {2, "No se encontró el archivo indicado."},
        {3, "No se encontró la ruta indicada."},
        {5, "El sistema operativo denegó el acceso al archivo indicado."},
        {8, "No hay memoria suficiente para completar la operación."},
        {11, "El archivo ejecutable no es válido."},
        {26, "Se produjo una infracción de uso compartido."},
        {27, "La asociación del nombre de archivo está incompleta o no es válida."},
        {28, "La transacción DDE no pudo completarse porque se agotó el tiempo de espera."},
        {29, "La transacción DDE falló."},
        {30, "La transacción DDE no pudo completarse porque se estaban procesando otras transacciones DDE."},
        {31, "No hay ninguna aplicación asociada a la extensión del nombre de archivo."},
        {4, "Error no especificado"},
    };
    auto logueo = makeLogueo();
    ASSERT_TRUE(logueo->LogOnDefault(-1, -1));
    for (const auto& c : cases) {
        boxes.clear();
        shellResults = {c.shell};
        logueo->RunProgram("ventas", "/X", 0, false, 812);
        ASSERT_EQ(boxes.size(), 1u) << c.shell;
        EXPECT_EQ(boxes[0].owner, 77);
        // The box names the file as it was first resolved ("ventas", before ".Exe" was added),
        // then a space and the parameters, then the detail in parentheses.
        EXPECT_EQ(boxes[0].text, "Fallo al Ejecutar el Programa \r\n/opt/kovex/BIN/ventas /X (" + c.detail + ")");
        EXPECT_EQ(boxes[0].caption, "Atención");
        EXPECT_EQ(boxes[0].flags, 8240);
    }
}

TEST_F(RunProgram, FailureThroughTheMessageObjectCarriesCodeOne)
{
    // With an object under this key, the failure goes to that object and not to `boxes`, and the
    // detail travels as an argument of its own.
    const auto box = objects["BTMsg.TalvoMessageBox"] = std::make_shared<ScriptedObject>();
    shellResults = {5};
    auto logueo = makeLogueo();
    ASSERT_TRUE(logueo->LogOnDefault(-1, -1));
    logueo->RunProgram("ventas.exe", "", 0, false, 812);
    // Unlike the plain box, the text ends with the file, a space and the (empty) parameters, and
    // the flags get the 0x200000 bit added to 8240.
    ASSERT_EQ(box->calls.size(), 1u);
    // Code 1 with a detail offers the detail.
    EXPECT_EQ(box->calls[0].args,
              (std::vector<Variant>{77, "Fallo al Ejecutar el Programa \r\n/opt/kovex/BIN/ventas.exe ",
                                    "El sistema operativo denegó el acceso al archivo indicado.", "Atención",
                                    8240 | 0x200000}));
}

// A program that ends at once is told by its file name and its exit status or signal; one that
// ended well is not told.
TEST(EarlyFailure, TextNamesTheProgramAndHowItEnded)
{
    // An EarlyEnd holds the program, its exit code and its signal. When both numbers are zero, no
    // text is produced.
    struct Case { os::EarlyEnd end; std::optional<std::string> text; };
    const std::vector<Case> cases{
        {{"contab.exe", 3, 0}, "El programa \"contab.exe\" terminó al iniciarse con el código de salida 3."},
        {{"kvlive.exe", 0, 11}, "El programa \"kvlive.exe\" terminó al iniciarse por la señal 11."},
        {{"ventas.exe", 0, 0}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EarlyFailureText(c.end), c.text) << c.end.program;
}

// A real program that exits 3 at once: the notice the window set is told its name and status,
// never its arguments (a password among them), and the failure is logged.
TEST_F(RunProgram, AProgramFailingAtOnceIsToldToTheUser)
{
    os::testing::TempFolder folder;
    const auto program = folder.path() / "falla.exe";
    // A script that exits 3 at once; the permissions line makes it executable for the real start.
    std::ofstream(program) << "#!/bin/sh\nexit 3\n";
    std::filesystem::permissions(program, std::filesystem::perms(0755));
    // The fixture's desktop is kept, but the system's shellExecute replaces its scripted one, so
    // the process really starts while the rest stays scripted.
    Desktop real = desktop();
    real.shellExecute = systemDesktop().shellExecute;
    ScopedDesktop realStarts(std::move(real));

    // Shared with the thread that sees the program end.
    struct Told {
        std::mutex mutex;
        std::condition_variable changed;
        std::vector<std::string> texts;
    };
    // Held by shared_ptr and captured by value, so the notice can still reach this state from the
    // watching thread.
    const auto told = std::make_shared<Told>();
    SetEarlyFailureNotice([told](const std::string& text) {
        std::lock_guard lock(told->mutex);
        told->texts.push_back(text);
        told->changed.notify_all();
    });
    // An answer above 32 means the start succeeded. "(secreto)" is among the arguments so that it
    // can be looked for in the log afterwards.
    EXPECT_GT(ShellExecuteProgram(0, "open", program.string(), InstallationKey, 5, folder.path().string(),
                                  R"x(" " "ana" "(secreto)" )x"),
              32);
    std::unique_lock lock(told->mutex);
    // The predicate catches a notice that arrived before the wait began, as well as spurious
    // wakeups. Thirty seconds bounds the wait if no notice ever comes.
    const bool shown = told->changed.wait_for(lock, std::chrono::seconds(30), [&] { return !told->texts.empty(); });
    lock.unlock();
    // The callback is cleared before any ASSERT can leave the test, so later tests do not report
    // into this state.
    SetEarlyFailureNotice({});
    ASSERT_TRUE(shown) << "the failure was not told";
    const std::string expected = "El programa \"falla.exe\" terminó al iniciarse con el código de salida 3.";
    EXPECT_EQ(told->texts, std::vector<std::string>{expected});
    EXPECT_TRUE(logHas(expected));
    // No log line may carry any part of the arguments.
    for (const auto& line : logLines())
        EXPECT_EQ(line.find("secreto"), std::string::npos) << line;
}

} // namespace
} // namespace kv::launcher::testing
