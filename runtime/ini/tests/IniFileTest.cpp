/*
 * Exercises IniFile against real files in a temporary folder: defaults for a missing file, the
 * exact bytes written, quote stripping on read, byte-order marks, damaged content kept, deletes
 * that create nothing, failures that throw EFCreateError, and concurrent writers. The last two
 * tests run six writers of twenty keys each, as threads and as forked processes, and then check
 * that every key is present, which depends on each write rereading the file under the lock.
 */
#include "runtime/ini/IniFile.h"

#include "runtime/core/Exceptions.h"
#include "runtime/ini/tests/TempFolder.h"
#include "runtime/core/testing/TestThread.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace kv {
namespace {

using testfs::readBytes;
using testfs::TempFolder;
using testfs::writeBytes;

TEST(IniFile, MissingFileReadsDefaults)
{
    TempFolder folder;
    IniFile ini(folder / "Log.Ini");
    EXPECT_FALSE(ini.exists());
    EXPECT_EQ(ini.readString("GLOBAL", "Archivo_Texto_Nombre", "def"), "def");
    EXPECT_EQ(ini.readInteger("GLOBAL", "Debug_Activo", 3), 3);
    EXPECT_TRUE(ini.sections().empty());
    // A missing file loads as an empty document, which serializes to nothing at all.
    EXPECT_EQ(ini.load().serialize(), "");
}

TEST(IniFile, WritesCreateTheFileWithCrLfLinesInUtf8)
{
    TempFolder folder;
    IniFile ini(folder / "Log.Ini");
    ini.writeInteger("GLOBAL", "Archivo_Texto_Tamaño_Maximo", 1024);
    ini.writeBool("GLOBAL", "Debug_Activo", true);
    ini.writeString("Quendal", "Archivo_Texto_Nombre", "quendal.log");
    EXPECT_TRUE(ini.exists());
    // The key's non-ASCII letter is written as the same bytes it was given, and a blank line
    // separates the section appended later.
    EXPECT_EQ(readBytes(ini.path()), "[GLOBAL]\r\nArchivo_Texto_Tama\xC3\xB1o_Maximo=1024\r\nDebug_Activo=1\r\n"
                                     "\r\n[Quendal]\r\nArchivo_Texto_Nombre=quendal.log\r\n");
    // The expectation requires the case-insensitive lookup to cover the non-ASCII letter as well.
    EXPECT_EQ(ini.readInteger("global", "ARCHIVO_TEXTO_TAMAÑO_MAXIMO", 0), 1024);
}

// Reads strip one pair of matching quotes, as the profile functions do; the document keeps them.
TEST(IniFile, ReadsStripOnePairOfMatchingQuotes)
{
    TempFolder folder;
    IniFile ini(folder / "a.ini");
    writeBytes(ini.path(), "[S]\r\nblank=\" \"\r\nsingle='x'\r\nmixed=\"x'\r\nlone=\"\r\nempty=\"\"\r\n"
                           "double=\"\"x\"\"\r\nnumber=\"12\"\r\n");
    struct Case { const char* key; const char* expected; };
    // mixed keeps its unmatched quotes, lone is too short to strip, and double loses only the
    // outer pair.
    for (auto c : std::vector<Case>{{"blank", " "}, {"single", "x"}, {"mixed", "\"x'"}, {"lone", "\""},
                                    {"empty", ""}, {"double", "\"x\""}, {"number", "12"}})
        EXPECT_EQ(ini.readString("S", c.key, "def"), c.expected) << c.key;
    // Quotes are stripped before StrToIntDef, so "\"12\"" reads as 12 rather than the default.
    EXPECT_EQ(ini.readInteger("S", "number", 0), 12);
    EXPECT_EQ(ini.sectionValues("S")[0], (std::pair<std::string, std::string>{"blank", " "}));
    // load returns the document itself, whose value keeps the quotes that readString and
    // sectionValues strip.
    EXPECT_EQ(ini.load().value("S", "blank"), "\" \"");
}

// Editors may add a byte-order mark to a file that already has one. However many lead the file, its
// first section is read, and a write changes that section in place instead of adding a second one.
TEST(IniFile, EveryLeadingByteOrderMarkIsSkipped)
{
    const std::string bom = "\xEF\xBB\xBF";
    for (int marks : {1, 2, 3}) {
        TempFolder folder;
        IniFile ini(folder / "Log.Ini");
        std::string prefix;
        for (int i = 0; i < marks; ++i)
            prefix += bom;
        writeBytes(ini.path(), prefix + "[GLOBAL]\r\nDebug_Activo=0\r\n");

        EXPECT_EQ(ini.sections(), std::vector<std::string>{"GLOBAL"}) << marks << " marks";
        EXPECT_EQ(ini.readInteger("GLOBAL", "Debug_Activo", 7), 0) << marks << " marks";
        ini.writeInteger("GLOBAL", "Debug_Activo", 1);
        // Every leading mark is gone after the rewrite: parsing dropped them and serialize writes
        // none.
        EXPECT_EQ(readBytes(ini.path()), "[GLOBAL]\r\nDebug_Activo=1\r\n") << marks << " marks";
    }
}

TEST(IniFile, WriteIntoDamagedFileKeepsAllOtherLines)
{
    TempFolder folder;
    IniFile ini(folder / "Log.Ini");
    // "[GLOBAL" lacks "]" and so is no section; the writes go to the real [GLOBAL], only its first
    // k changes, and the new key follows the last filled line, "no equals".
    const std::string damaged = "garbage \x01\xFF line\r\n[GLOBAL\r\n[GLOBAL]\r\nk=1\r\nk=2\r\nno equals\r\n";
    writeBytes(ini.path(), damaged);
    ini.writeString("GLOBAL", "k", "3");
    ini.writeString("GLOBAL", "other", "x");
    EXPECT_EQ(readBytes(ini.path()),
              "garbage \x01\xFF line\r\n[GLOBAL\r\n[GLOBAL]\r\nk=3\r\nk=2\r\nno equals\r\nother=x\r\n");
}

TEST(IniFile, DeletesAndErasesOnDisk)
{
    TempFolder folder;
    IniFile ini(folder / "a.ini");
    writeBytes(ini.path(), "[LogFileHelp]\r\n** help **\r\n[GLOBAL]\r\nA=1\r\nB=2\r\n");
    // Names match ignoring case, and the section's line without "=" is erased along with it.
    ini.eraseSection("logfilehelp");
    ini.deleteKey("global", "a");
    EXPECT_EQ(readBytes(ini.path()), "[GLOBAL]\r\nB=2\r\n");

    // deleteKey and eraseSection check for existence before locking, so the missing folder is
    // never touched and no lock file is created.
    IniFile missing(folder / "missing" / "b.ini");   // nothing to delete: no error, no file
    EXPECT_NO_THROW(missing.deleteKey("S", "k"));
    EXPECT_NO_THROW(missing.eraseSection("S"));
    EXPECT_FALSE(std::filesystem::exists(folder / "missing"));
}

TEST(IniFile, WriteInMissingFolderThrowsEFCreateError)
{
    TempFolder folder;
    IniFile ini(folder / "no" / "such" / "a.ini");
    // The lock file cannot be created in a missing folder, so both the write and save fail before
    // any read.
    EXPECT_THROW(ini.writeString("S", "k", "v"), EFCreateError);
    EXPECT_THROW(ini.save(IniDocument::parse("[S]\r\n")), EFCreateError);
}

// A file that exists but cannot be read must not be replaced by a file holding only the new value.
TEST(IniFile, UnreadableFileIsNotOverwritten)
{
    // Root bypasses mode bits, so the file would stay readable and the test would prove nothing.
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not apply to root";
    TempFolder folder;
    IniFile ini(folder / "a.ini");
    writeBytes(ini.path(), "[S]\r\nkeep=1\r\n");
    ::chmod(ini.path().c_str(), 0);
    // The read fails with a permission error rather than ENOENT, so editSharedFile throws instead
    // of treating the file as new.
    EXPECT_THROW(ini.writeString("S", "k", "v"), EFCreateError);
    ::chmod(ini.path().c_str(), 0644);
    EXPECT_EQ(readBytes(ini.path()), "[S]\r\nkeep=1\r\n");
}

TEST(IniFile, SaveReplacesTheWholeFile)
{
    TempFolder folder;
    IniFile ini(folder / "a.ini");
    writeBytes(ini.path(), "[Old]\r\nx=1\r\n");
    IniDocument doc = ini.load();
    doc.eraseSection("Old");
    doc.writeString("New", "y", "2");
    ini.save(doc);
    // The old section is gone because save writes the document's whole text instead of merging it
    // with the file.
    EXPECT_EQ(readBytes(ini.path()), "[New]\r\ny=2\r\n");
}

// Six writers times twenty writes give 120 distinct keys spread over three shared sections.
constexpr int kWriters = 6;
constexpr int kWritesEach = 20;

std::string sectionOf(int write)
{
    // write % 3 spreads the writes over three sections: write 4 goes to S1.
    return "S" + std::to_string(write % 3);
}

std::string keyOf(int writer, int write)
{
    // Every (writer, write) pair gets its own key, such as w2_5, so no two writes touch the same
    // key and a missing key shows a lost update.
    return "w" + std::to_string(writer) + "_" + std::to_string(write);
}

void writeKeys(const std::filesystem::path& path, int writer)
{
    IniFile ini(path);
    for (int i = 0; i < kWritesEach; ++i)
        ini.writeInteger(sectionOf(i), keyOf(writer, i), i);
}

void expectAllKeys(const std::filesystem::path& path)
{
    IniFile ini(path);
    for (int writer = 0; writer < kWriters; ++writer)
        for (int i = 0; i < kWritesEach; ++i)
            EXPECT_EQ(ini.readInteger(sectionOf(i), keyOf(writer, i), -1), i) << keyOf(writer, i);
}

// Several writers of different keys on one file lose nothing, and leave no temporary files.
TEST(IniFile, ConcurrentThreadsLoseNoWrite)
{
    TempFolder folder;
    std::vector<std::thread> threads;
    for (int writer = 0; writer < kWriters; ++writer)
        threads.push_back(TestThread([&folder, writer] { writeKeys(folder / "shared.ini", writer); }));
    for (auto& thread : threads)
        thread.join();
    expectAllKeys(folder / "shared.ini");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    // Only the ini file and its lock file remain: each temporary file was renamed into place, and
    // the lock file is not removed.
    EXPECT_EQ(names, (std::vector<std::string>{"shared.ini", "shared.ini.lock"}));
}

TEST(IniFile, ConcurrentProcessesLoseNoWrite)
{
    TempFolder folder;
    std::vector<pid_t> children;
    for (int writer = 0; writer < kWriters; ++writer) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // In the child, any exception becomes exit status 1, and _exit skips the atexit handlers
        // and static destructors inherited from the test process.
        if (pid == 0) {
            int status = 0;
            try {
                writeKeys(folder / "shared.ini", writer);
            } catch (...) {
                status = 1;
            }
            ::_exit(status);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // A child that threw, crashed or was killed fails here, before the parent checks every
        // key.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    expectAllKeys(folder / "shared.ini");
}

} // namespace
} // namespace kv
