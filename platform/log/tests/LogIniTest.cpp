// Log.Ini: created on the first write with the help and the defaults, repaired when a part is
// missing, and never a reason for the logger to fail its caller.

#include "platform/log/tests/LogTestSupport.h"

#include "platform/log/LogIni.h"

#include <cstdlib>

namespace kv::logtest {
namespace {

class LogIniFile : public LogTest {};

std::string fixture(const std::string& name)
{
    const char* folder = std::getenv("KV_TEST_DATA");
    return readFile(std::filesystem::path(folder ? folder : ".") / "tests" / "data" / name);
}

std::size_t characters(const std::string& text)
{
    std::size_t count = 0;
    for (unsigned char c : text)
        count += (c & 0xC0) != 0x80;
    return count;
}

std::size_t occurrences(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST_F(LogIniFile, FirstWriteCreatesItWithHelpAndDefaultsAndLogsToTheLogsFolder)
{
    ASSERT_FALSE(std::filesystem::exists(iniPath()));
    auto log = newLogger();
    EXPECT_TRUE(log->WriteLog(ltError, "primera"));

    std::string expected = crlf(fixture("NewLogIni.txt"));
    expected.replace(expected.find("{LOGS}"), 6, logsFolder());
    EXPECT_EQ(iniContent(), expected);
    auto written = logLines(defaultLogFile(logsFolder()));
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0], std::string(fixedStamp) + " | #FALLA | primera");
}

TEST_F(LogIniFile, HelpBlockIsFramedIn75CharacterLines)
{
    auto help = lines(logini::HelpBlock());
    ASSERT_GT(help.size(), 3u);
    EXPECT_EQ(help.front(), std::string(75, '*'));
    EXPECT_EQ(help[1], std::string(27, ' ') + "[LogFileHelp]");
    EXPECT_EQ(help.back(), std::string(75, '*'));
    for (std::size_t i = 2; i + 1 < help.size(); ++i) {
        EXPECT_EQ(characters(help[i]), 75u) << help[i];
        EXPECT_TRUE(help[i].starts_with("**") && help[i].ends_with("**")) << help[i];
    }
}

TEST_F(LogIniFile, MissingPartsAreRepairedAndTheRepairedSettingsApply)
{
    const std::string help = logini::HelpBlock();
    const std::string defaults = logini::DefaultBlock(logsFolder());
    const std::string other = crlf("[Otro]\nClave=1\n");
    struct Case {
        std::string name;
        std::string content;
        std::string expectedStart;   // the repaired file begins with this
        std::string expectedEnd;     // and still ends with the old content
    };
    const std::vector<Case> cases = {
        {"global only", crlf("[GLOBAL]\nArchivo_Texto_Nivel=3\nArchivo_Texto_Directorio=" + logsFolder() + "\n"), help,
         crlf("[GLOBAL]\nArchivo_Texto_Nivel=3\nArchivo_Texto_Directorio=" + logsFolder() + "\n")},
        {"help only", help + other, help + defaults, other},
        {"neither", other, help + defaults, other},
        {"both", help + defaults + other, help + defaults + other, other},
    };
    for (const Case& c : cases) {
        writeFile(iniPath(), c.content);
        std::filesystem::remove_all(logsFolder());
        auto log = newLogger();
        EXPECT_TRUE(log->WriteLog(ltError, "tras reparar")) << c.name;

        std::string repaired = iniContent();
        EXPECT_TRUE(repaired.starts_with(c.expectedStart)) << c.name;
        EXPECT_TRUE(repaired.ends_with(c.expectedEnd)) << c.name;
        EXPECT_EQ(occurrences(repaired, "\n" + std::string(27, ' ') + "[LogFileHelp]\r"), 1u) << c.name;
        EXPECT_EQ(occurrences(repaired, "\n[GLOBAL]\r"), 1u) << c.name;
        // The settings come from the repaired file, so the line reaches the default folder.
        EXPECT_EQ(logLines(defaultLogFile(logsFolder())).size(), 1u) << c.name;
    }
}

TEST_F(LogIniFile, GlobalOnlyFileKeepsItsSettingsAfterTheRepair)
{
    writeIni("[GLOBAL]\nArchivo_Texto_Nivel=12\nArchivo_Texto_Directorio=" + logsFolder() + "\n");
    auto log = newLogger();
    EXPECT_FALSE(log->WriteLog(ltError, "falla"));
    EXPECT_TRUE(log->WriteLog(ltAudit, "auditoria"));
    EXPECT_TRUE(iniContent().starts_with(logini::HelpBlock() + "[GLOBAL]\r\n"));
}

// Without a common data folder there is no Log.Ini: the writers keep their first settings, which
// have no log folder, so nothing is written and nothing is raised.
TEST_F(LogIniFile, WithoutACommonDataFolderNothingIsWrittenAndNothingRaised)
{
    std::filesystem::remove_all(root / "ProgramData");
    writeFile(root / "ProgramData", "not a folder");
    auto log = newLogger();
    EXPECT_FALSE(log->WriteLog(ltError, "falla"));
    EXPECT_NO_THROW(log->SetFileName("otro.log"));
    EXPECT_TRUE(log->DebugActive());
    EXPECT_EQ(log->TextWriter().Properties().Level(), 1);
    EXPECT_EQ(log->TextWriter().Properties().Path(), "");
    ASSERT_EQ(events.size(), 0u);
    EXPECT_TRUE(log->WriteLog(ltForced, "forzado"));   // the event writer still works
    EXPECT_EQ(events.size(), 1u);
}

} // namespace
} // namespace kv::logtest
