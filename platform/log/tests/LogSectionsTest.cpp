// How the sections of Log.Ini configure a logger: [GLOBAL] sets every key (absent ones to their
// defaults), the program's section and the program-and-identifier section change what they name.

#include "platform/log/tests/LogTestSupport.h"

#include "platform/log/LogNames.h"
#include "runtime/os/Os.h"

namespace kv::logtest {
namespace {

// Each case writes its own Log.Ini through global(), whose [GLOBAL] points the text file at the
// default log folder, then builds a new logger that reads it afresh.
class LogSections : public LogTest {
protected:
    std::string global(const std::string& keys) const
    {
        return "[LogFileHelp]\n[GLOBAL]\nArchivo_Texto_Directorio=" + logsFolder() + "\n" + keys;
    }
    // The program's section: its executable's name without extension.
    static std::string program() { return logname::changeExtension(os::executableName(), ""); }
};

// A common file named in [GLOBAL] puts the program on every line; any section of the program,
// even one that names nothing of the text file, takes it away again.
TEST_F(LogSections, CommonFileNamedInGlobalShowsTheProgramUntilAProgramSectionExists)
{
    struct Case {
        std::string extra;
        bool showsProgram;
    };
    // A section for the running program turns the program column off even when it names no
    // text-file key, since each applied section recomputes ShowProcessName; a section for another
    // program is never applied.
    const std::vector<Case> cases = {
        {"", true},
        {"[" + program() + "]\nDebug_Activo=1\n", false},
        {"[OtroPrograma]\nDebug_Activo=1\n", true},
    };
    for (const Case& c : cases) {
        // Removing the folder leaves each case's one line as the only line in comun.log.
        std::filesystem::remove_all(logsFolder());
        writeIni(global("Archivo_Texto_Nombre=comun.log\n") + c.extra);
        newLogger()->WriteLog(ltError, "falla");
        auto written = logLines(logsFolder() + "comun.log");
        ASSERT_EQ(written.size(), 1u) << c.extra;
        std::string withProgram = std::string(fixedStamp) + " | " + os::executableName() + " | #FALLA | falla";
        std::string withoutProgram = std::string(fixedStamp) + " | #FALLA | falla";
        EXPECT_EQ(written[0], c.showsProgram ? withProgram : withoutProgram) << c.extra;
    }
}

TEST_F(LogSections, DebugActivoZeroSilencesOnlyTheProgramOrIdentifierItNames)
{
    struct Case {
        std::string extra;
        std::string processId;
        bool writes;
    };
    // A program_identifier section applies only to a logger built with that identifier, after the
    // program's own section, so TalvoData's 1 overrides the program's 0; a value that is not a
    // number keeps the 1 from [GLOBAL].
    const std::vector<Case> cases = {
        {"[" + program() + "]\nDebug_Activo=0\n", "", false},
        {"[OtroPrograma]\nDebug_Activo=0\n", "", true},
        {"[" + program() + "_TalvoSession]\nDebug_Activo=0\n", "TalvoSession", false},
        {"[" + program() + "_TalvoSession]\nDebug_Activo=0\n", "TalvoData", true},
        {"[" + program() + "_TalvoSession]\nDebug_Activo=0\n", "", true},
        {"[" + program() + "]\nDebug_Activo=0\n[" + program() + "_TalvoData]\nDebug_Activo=1\n", "TalvoData", true},
        {"[" + program() + "]\nDebug_Activo=no\n", "", true},   // not a number: keeps the current value
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(logsFolder());
        writeIni(global("Debug_Activo=1\n") + c.extra);
        events.clear();
        auto log = newLogger(c.processId);
        // ltForced is written at every level, so the result shows Debug_Activo alone; file and
        // event log must agree with it.
        EXPECT_EQ(log->WriteLog(ltForced, "forzado"), c.writes) << c.extra << " id " << c.processId;
        EXPECT_EQ(log->DebugActive(), c.writes);
        EXPECT_EQ(logLines(defaultLogFile(logsFolder())).size(), c.writes ? 1u : 0u) << c.extra;
        EXPECT_EQ(events.size(), c.writes ? 1u : 0u) << c.extra;
    }
}

TEST_F(LogSections, GlobalResetsAbsentKeysAndLaterSectionsChangeOnlyWhatTheyName)
{
    // [GLOBAL] sets level 12 and size 5, and "x" leaves the event level at 2048; the program
    // section then sets level 3 and the user; the TalvoData section moves the file and sets
    // indentation "--".
    writeIni(global("Archivo_Texto_Nivel=12\nArchivo_Texto_Tamaño_Maximo=5\nVisor_Sucesos_Nivel=x\n") +
             "[" + program() + "]\nArchivo_Texto_Nivel=3\nArchivo_Texto_Mostrar_Usuario=1\n" +   //
             "[" + program() + "_TalvoData]\nArchivo_Texto_Nombre=sub/datos.log\n" +
             "Archivo_Texto_Directorio=" + root.string() + "/propios\nArchivo_Texto_Identacion=\"--\"\n");
    auto log = newLogger("TalvoData");
    EXPECT_TRUE(log->WriteLog(ltError, "falla"));

    const auto& text = log->TextWriter().Properties();
    EXPECT_EQ(text.Level(), 3);
    EXPECT_EQ(text.MaxSize(), 5);
    EXPECT_TRUE(text.OSCurrentUser());
    EXPECT_FALSE(text.ShowProcessName());
    // The folder from the TalvoData section gains a trailing slash, and only datos.log of
    // sub/datos.log is kept as the name.
    EXPECT_EQ(text.Path(), root.string() + "/propios/");
    EXPECT_EQ(text.FileName(), "datos.log");
    EXPECT_EQ(text.Tabs(), "--");
    EXPECT_EQ(log->ViewWriter().Properties().Level(), 2048);
    EXPECT_FALSE(log->ViewWriter().Properties().OSCurrentUser());

    auto written = logLines(root.string() + "/propios/datos.log");
    ASSERT_EQ(written.size(), 1u);
    // The user column appears from the program section, and no program column since [GLOBAL] names
    // no file.
    EXPECT_EQ(written[0], std::string(fixedStamp) + " | " + os::currentUser() + " | #FALLA | falla");
}

TEST_F(LogSections, GlobalWithoutKeysGivesTheDefaultsOfEachKey)
{
    // A level that is not a number falls back to 1, and every key [GLOBAL] leaves out takes its
    // default.
    writeIni("[LogFileHelp]\n[GLOBAL]\nArchivo_Texto_Nivel=abc\n");
    auto log = newLogger();
    log->WriteLog(ltError, "falla");
    const auto& text = log->TextWriter().Properties();
    EXPECT_EQ(text.Level(), 1);
    EXPECT_EQ(text.MaxSize(), 1024);
    EXPECT_FALSE(text.OSCurrentUser());
    EXPECT_EQ(text.Path(), "");   // no folder named: nothing can be written
    EXPECT_EQ(text.Tabs(), "");
    EXPECT_EQ(log->ViewWriter().Properties().Level(), 2048);
}

TEST_F(LogSections, ANameGivenByTheProgramWinsOverLogIni)
{
    writeIni(global("Archivo_Texto_Nombre=comun.log\n"));
    auto log = newLogger();
    // The folder in this name is not used: the line goes to propio.log in the Log.Ini folder, and
    // comun.log is never made.
    log->SetFileName("/otra/carpeta/propio.log");
    EXPECT_TRUE(log->WriteLog(ltError, "falla"));
    EXPECT_EQ(logLines(logsFolder() + "propio.log").size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(logsFolder() + "comun.log"));
}

// In the server host the objects' loggers read the object host's sections, not the daemon's.
TEST_F(LogSections, ServerHostLoggersReadTheObjectHostSections)
{
    // Only dllhost_TalvoSession and program_TalvoData silence anything, so a case writes only when
    // neither matches its process name and identifier.
    writeIni(global("Debug_Activo=1\n") + "[dllhost_TalvoSession]\nDebug_Activo=0\n[" + program() +
             "_TalvoData]\nDebug_Activo=0\n");
    struct Case {
        bool hostMode;
        std::string processId;
        bool writes;
    };
    const std::vector<Case> cases = {
        {true, "TalvoSession", false},
        {true, "TalvoData", true},
        {false, "TalvoSession", true},
        {false, "TalvoData", false},
    };
    for (const Case& c : cases) {
        // Host mode is on only while the logger is built; its process name, and so the sections it
        // reads, stay fixed after the mode is turned off.
        SetServerHostMode(c.hostMode);
        auto log = newLogger(c.processId);
        SetServerHostMode(false);
        EXPECT_EQ(log->ProcessName(), c.hostMode ? "dllhost" : program());
        EXPECT_EQ(log->WriteLog(ltForced, "forzado"), c.writes) << c.hostMode << " " << c.processId;
    }
}

} // namespace
} // namespace kv::logtest
