// Which kinds each writer writes, and what a kind looks like on a line and in the event log.

#include "platform/log/tests/LogTestSupport.h"

#include "platform/log/LogNames.h"
#include "runtime/os/Os.h"

#include <set>

namespace kv::logtest {
namespace {

class LogLevels : public LogTest {
protected:
    // Both writers at `level`, no indentation, the text file `name` (named in the program's own
    // section, so lines do not carry the program) in the default log folder.
    void configure(int level, const std::string& name, const std::string& extra = {})
    {
        writeIni("[LogFileHelp]\n[GLOBAL]\nArchivo_Texto_Directorio=" + logsFolder() +
                 "\nArchivo_Texto_Identacion=\"\"\nArchivo_Texto_Nivel=" + std::to_string(level) +
                 "\nVisor_Sucesos_Nivel=" + std::to_string(level) + "\n" + extra + "[" +
                 logname::changeExtension(os::executableName(), "") + "]\nArchivo_Texto_Nombre=" + name + "\n");
    }

    static std::string messageOf(const std::string& line) { return line.substr(line.rfind(" | ") + 3); }
};

TEST_F(LogLevels, EachWriterWritesTheKindsItsLevelSelects)
{
    struct Case {
        int level;
        std::set<int> written;
    };
    std::set<int> every;
    for (int kind = 0; kind < LogTypeCount; ++kind)
        every.insert(kind);
    const std::vector<Case> cases = {
        {0, {0}},
        {1, {0, 1, 2}},
        {2, {0, 3, 4}},
        {12, {0, 5, 6}},
        {16, {0, 7}},
        {96, {0, 8, 9}},
        {640, {0, 10, 12, 15, 17}},
        {1280, {0, 11, 13, 14, 16}},
        {2048, {0, 18}},
        {4095, every},
    };
    for (const Case& c : cases) {
        std::string name = "nivel" + std::to_string(c.level) + ".log";
        configure(c.level, name);
        events.clear();
        auto log = newLogger();
        for (int kind = 0; kind < LogTypeCount; ++kind)
            EXPECT_EQ(log->WriteLog(TLogType(kind), "m" + std::to_string(kind)), c.written.count(kind) == 1)
                << "level " << c.level << " kind " << kind;

        std::set<int> inFile, inEvents;
        for (const auto& line : logLines(logsFolder() + name))
            inFile.insert(std::stoi(messageOf(line).substr(1)));
        for (const auto& event : events)
            inEvents.insert(std::stoi(messageOf(event.message).substr(1)));
        EXPECT_EQ(inFile, c.written) << "text writer, level " << c.level;
        EXPECT_EQ(inEvents, c.written) << "event writer, level " << c.level;
    }
}

TEST_F(LogLevels, EveryKindCarriesItsTag)
{
    const std::vector<std::string> tags = {"FORZADO", "#FALLA", "#EXCEP", "INICIO", "SALIDA", "T_AUDI", "T_MNSJ",
                                           "TCP/IP",  "T_TECH", "T_TIME", "E_TERM", "E_APLC", "E_USUA", "E_EMPR",
                                           "S_EMPR",  "S_USUA", "S_APLC", "S_TERM", ""};
    configure(4095, "todo.log");
    auto log = newLogger();
    for (int kind = 0; kind < LogTypeCount; ++kind)
        log->WriteLog(TLogType(kind), "m");
    auto written = logLines(logsFolder() + "todo.log");
    ASSERT_EQ(written.size(), tags.size());
    for (std::size_t kind = 0; kind < tags.size(); ++kind)
        EXPECT_EQ(written[kind], std::string(fixedStamp) + " | " + tags[kind] + " | m") << "kind " << kind;
}

TEST_F(LogLevels, AnUnknownKindIsNotWritten)
{
    configure(4095, "todo.log");
    auto log = newLogger();
    EXPECT_FALSE(log->WriteLog(TLogType(19), "m"));
    EXPECT_FALSE(log->WriteLog(TLogType(-1), "m"));
    EXPECT_TRUE(logLines(logsFolder() + "todo.log").empty());
    EXPECT_TRUE(events.empty());
}

// The event entry is "tag | message", the user appended when asked; failures are error events.
TEST_F(LogLevels, EventEntriesNameTheKindAndMarkFailuresAsErrors)
{
    configure(4095, "todo.log", "Visor_Sucesos_Mostrar_Usuario=1\n");
    auto log = newLogger();
    log->WriteLog(ltError, "falla");
    log->WriteLog(ltFail, "excepcion");
    log->WriteLog(ltAudit, "auditoria");
    log->WriteLog(ltEventViewer, "visor");
    const std::string user = " | " + os::currentUser();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].message, "#FALLA | falla" + user);
    EXPECT_EQ(events[0].type, os::EventType::Error);
    EXPECT_EQ(events[1].type, os::EventType::Error);
    EXPECT_EQ(events[2].message, "T_AUDI | auditoria" + user);
    EXPECT_EQ(events[2].type, os::EventType::Information);
    EXPECT_EQ(events[3].message, " | visor" + user);
    EXPECT_EQ(events[0].source, log->ProcessName());
}

// A message that holds line breaks or NULs reaches the event log as one entry with blanks in their place.
TEST_F(LogLevels, LineBreaksInAMessageBecomeBlanksInTheEventEntry)
{
    using namespace std::string_literals;
    configure(4095, "todo.log", "Visor_Sucesos_Mostrar_Usuario=1\n");
    newLogger()->WriteLog(ltAudit, "uno\r\nT_AUDI | dos\0tres"s);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].message, "T_AUDI | uno  T_AUDI | dos tres | " + os::currentUser());
}

// With the defaults (text level 1, event level 2048) only failures reach the file and forced
// messages reach both.
TEST_F(LogLevels, FreshSettingsWriteFailuresToTheFileAndForcedMessagesEverywhere)
{
    auto log = newLogger();
    EXPECT_TRUE(log->WriteLog(ltError, "falla"));
    EXPECT_FALSE(log->WriteLog(ltMsg, "mensaje"));
    EXPECT_TRUE(log->WriteLog(ltForced, "forzado"));
    auto written = logLines(defaultLogFile(logsFolder()));
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[0], std::string(fixedStamp) + " | #FALLA | falla");
    EXPECT_EQ(written[1], std::string(fixedStamp) + " | FORZADO | forzado");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].message, "FORZADO | forzado");
}

} // namespace
} // namespace kv::logtest
