// The text file: the form of a line, rotation to ".bak", indentation, and a busy file.

#include "platform/log/tests/LogTestSupport.h"

#include "platform/log/LogNames.h"
#include "platform/log/LogOnlyDetail.h"
#include "runtime/core/Exceptions.h"
#include "runtime/os/Os.h"
#include "runtime/os/tests/TestSupport.h"

#include <stdexcept>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace kv::logtest {
namespace {

using namespace std::chrono_literals;

class TextWriter : public LogTest {
protected:
    void configure(const std::string& keys)
    {
        writeIni("[LogFileHelp]\n[GLOBAL]\nArchivo_Texto_Directorio=" + logsFolder() + "\n" + keys);
    }
    std::string file() const { return defaultLogFile(logsFolder()); }
    std::string backup() const { return logname::changeExtension(file(), ".bak"); }
};

TEST_F(TextWriter, TheTimeStampUsesTheLocaleSeparators)
{
    formatSettings().dateSeparator = '-';
    formatSettings().timeSeparator = '.';
    configure("Archivo_Texto_Nivel=8\n");
    newLogger()->WriteLog(ltMsg, "hola");
    EXPECT_EQ(readFile(file()), "2024-03-05 14.07.09.042 | T_MNSJ | hola\r\n");
}

TEST_F(TextWriter, ExceptionsAndResultsAreSpelledOutAfterTheText)
{
    configure("Archivo_Texto_Nivel=1\n");
    auto log = newLogger();
    log->WriteException(ltFail, "Al leer", EConvertError("'x' is not a valid integer value"));
    log->WriteException(ltFail, "Al abrir", std::runtime_error("sin acceso"));
    log->WriteLogResult(ltError, "TalvoSession.Login", false);
    auto written = logLines(file());
    ASSERT_EQ(written.size(), 3u);
    EXPECT_EQ(written[0], std::string(fixedStamp) + " | #EXCEP | Al leer(Excepción: EConvertError - 'x' is not a valid integer value)");
    EXPECT_EQ(written[1], std::string(fixedStamp) + " | #EXCEP | Al abrir(Excepción: std::runtime_error - sin acceso)");
    EXPECT_EQ(written[2], std::string(fixedStamp) + " | #FALLA | TalvoSession.Login     --> Result = False");
}

// A failure told to a caller by a file's name alone carries the whole path for the log: the line
// has both, the message the caller saw first.
TEST_F(TextWriter, AnExceptionsLogOnlyDetailFollowsItsMessage)
{
    configure("Archivo_Texto_Nivel=1\n");
    try {
        ThrowWithLogDetail(EConvertError("No se encuentra \"clave.pem\""), "Archivo: /srv/kovex/Keys/clave.pem");
    } catch (const std::exception& e) {
        newLogger()->WriteException(ltFail, "Al leer", e);
    }
    const auto written = logLines(file());
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0], std::string(fixedStamp) + " | #EXCEP | Al leer(Excepción: EConvertError - No se encuentra "
                                                    "\"clave.pem\" - Archivo: /srv/kovex/Keys/clave.pem)");
}

// Under a umask of 0 the folders the writer makes and its file stay closed to other accounts; a
// link planted in the file's place is never followed, so the file it leads to gets nothing.
TEST_F(TextWriter, TheFileAndItsFoldersAreClosedToOthersAndALinkIsNeverFollowed)
{
    const std::filesystem::path folder = root / "Nuevos" / "Logs";
    writeIni("[LogFileHelp]\n[GLOBAL]\nArchivo_Texto_Directorio=" + folder.string() + "/\n");
    {
        os::testing::ScopedUmask open(0);
        EXPECT_TRUE(newLogger()->WriteLog(ltError, "primera"));
    }
    const std::string written = defaultLogFile(folder.string() + "/");
    EXPECT_EQ(os::testing::ModeOf(root / "Nuevos"), 0755u);
    EXPECT_EQ(os::testing::ModeOf(folder), 0755u);
    EXPECT_EQ(os::testing::ModeOf(written), 0640u);

    const std::filesystem::path target = root / "ajeno.txt";
    writeFile(target, "de otro\n");
    std::filesystem::remove(written);
    std::filesystem::create_symlink(target, written);
    EXPECT_FALSE(newLogger()->WriteLog(ltError, "texto elegido por quien llama"));
    EXPECT_EQ(readFile(target), "de otro\n");
    EXPECT_TRUE(sleeper.sleeps.empty()) << "a link is no busy file: nothing is tried again";
}

// The file moves to ".bak" when its size in kilobytes, as a fraction, passes MaxSize.
TEST_F(TextWriter, AFileLargerThanMaxSizeBecomesTheBackupBeforeTheNextLine)
{
    struct Case {
        std::size_t bytes;
        int maxSize;
        std::string message;
        bool rotated;
    };
    const std::vector<Case> cases = {
        {1025 * 1024, 1024, "linea", true},
        {1024 * 1024 + 1, 1024, "linea", true},
        {1024 * 1024, 1024, "linea", false},
        {1025 * 1024, 0, "linea", false},
        {1025 * 1024, 1024, "   ", true},   // a blank message writes nothing but still rotates
    };
    for (const Case& c : cases) {
        std::string label = std::to_string(c.bytes) + " bytes, MaxSize " + std::to_string(c.maxSize);
        configure("Archivo_Texto_Tamaño_Maximo=" + std::to_string(c.maxSize) + "\n");
        writeFile(file(), std::string(c.bytes, 'x'));
        writeFile(backup(), "anterior");
        bool blank = c.message == "   ";

        EXPECT_EQ(newLogger()->WriteLog(ltError, c.message), !blank) << label;
        std::string line = blank ? "" : std::string(fixedStamp) + " | #FALLA | linea\r\n";
        if (c.rotated) {
            EXPECT_EQ(std::filesystem::file_size(backup()), c.bytes) << label;
            EXPECT_EQ(readFile(file()), line) << label;
        } else {
            EXPECT_EQ(readFile(backup()), "anterior") << label;
            EXPECT_EQ(std::filesystem::file_size(file()), c.bytes + line.size()) << label;
        }
    }
}

// The depth starts at -1: the outermost ltStart..ltDown pair is not indented, each nested pair
// one more step.
TEST_F(TextWriter, NestedStartsIndentFromTheSecondLevel)
{
    struct Case {
        std::string indentation;
        std::string step;
    };
    for (const Case& c : std::vector<Case>{{"\"<>\"", "<>"}, {"\"\"", ""}, {"\" \"", " "}}) {
        configure("Archivo_Texto_Nivel=10\nArchivo_Texto_Identacion=" + c.indentation + "\n");
        std::filesystem::remove(file());
        auto log = newLogger();
        log->WriteLog(ltStart, "A");
        log->WriteLog(ltMsg, "a");
        log->WriteLog(ltStart, "B");
        log->WriteLog(ltMsg, "b");
        log->WriteLog(ltStart, "C");
        log->WriteLog(ltDown, "C");
        log->WriteLog(ltDown, "B");
        log->WriteLog(ltDown, "A");
        log->WriteLog(ltMsg, "fin");

        const std::string s = c.step;
        const std::vector<std::pair<std::string, std::string>> expected = {
            {"INICIO", "A"}, {"T_MNSJ", "a"}, {"INICIO", s + "B"}, {"T_MNSJ", s + "b"}, {"INICIO", s + s + "C"},
            {"SALIDA", s + s + "C"}, {"SALIDA", s + "B"}, {"SALIDA", "A"}, {"T_MNSJ", "fin"}};
        auto written = logLines(file());
        ASSERT_EQ(written.size(), expected.size()) << c.indentation;
        for (std::size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(written[i], std::string(fixedStamp) + " | " + expected[i].first + " | " + expected[i].second)
                << c.indentation << " line " << i;
    }
}

// Another writer holding the file: 4 attempts 100 ms apart, then the line is dropped.
TEST_F(TextWriter, ABusyFileIsTriedFourTimesThenTheLineIsDropped)
{
    configure("");
    writeFile(file(), "ocupado\r\n");
    int holder = ::open(file().c_str(), O_WRONLY);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);

    auto log = newLogger();
    EXPECT_FALSE(log->WriteLog(ltError, "perdida"));
    EXPECT_EQ(sleeper.sleeps, (std::vector<std::chrono::milliseconds>{100ms, 100ms, 100ms}));
    EXPECT_EQ(readFile(file()), "ocupado\r\n");

    ::close(holder);
    sleeper.sleeps.clear();
    EXPECT_TRUE(log->WriteLog(ltError, "escrita"));
    EXPECT_TRUE(sleeper.sleeps.empty());
    EXPECT_EQ(logLines(file()).size(), 2u);
}

TEST_F(TextWriter, AFolderThatCannotBeCreatedDropsTheLineAtOnce)
{
    writeFile(root / "archivo", "no es carpeta");
    writeIni("[LogFileHelp]\n[GLOBAL]\nArchivo_Texto_Directorio=" + (root / "archivo" / "logs").string() + "\n");
    EXPECT_FALSE(newLogger()->WriteLog(ltError, "falla"));
    EXPECT_TRUE(sleeper.sleeps.empty());
}

// Server code logs text that callers sent: CR, LF and NUL in it are written as blanks, so a message
// can never forge a line of its own (a fake time stamp and tag after a line break).
TEST_F(TextWriter, LineBreaksAndNulsInAMessageBecomeBlanks)
{
    using namespace std::string_literals;
    struct Case {
        std::string message;
        std::string written;
    };
    const std::vector<Case> cases = {
        {"primera\r\n2024/03/05 14:07:09:042 | T_AUDI | falsa", "primera  2024/03/05 14:07:09:042 | T_AUDI | falsa"},
        {"a\nb", "a b"},
        {"a\rb", "a b"},
        {"a\0b"s, "a b"},
        {"\r\nfin\n", "  fin "},
    };
    configure("Archivo_Texto_Mostrar_Usuario=1\n");
    auto log = newLogger();
    for (const Case& c : cases)
        EXPECT_TRUE(log->WriteLog(ltError, c.message));

    const std::string prefix = std::string(fixedStamp) + " | " + os::currentUser() + " | #FALLA | ";
    auto written = logLines(file());
    ASSERT_EQ(written.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(written[i], prefix + cases[i].written) << "case " << i;
}

} // namespace
} // namespace kv::logtest
