#include "runtime/data/connection/Command.h"
#include "runtime/data/connection/Connection.h"
#include "runtime/data/connection/SqliteFileAccess.h"
#include "runtime/data/connection/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace kv {
namespace {

namespace fs = std::filesystem;

mode_t modeOf(const fs::path& file)
{
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) return 07777;
    return info.st_mode & 07777;
}

// Sets the process's umask for one test and puts the old one back.
class Umask {
public:
    explicit Umask(mode_t mask) : old_(::umask(mask)) {}
    ~Umask() { ::umask(old_); }

private:
    mode_t old_;
};

// A database holds data: the file a connection makes is owner-only even under a umask that lets
// everyone read, and so are the journals SQLite writes beside it (they copy the file's mode).
TEST(SqliteFileAccess, NewDatabaseFileIsOwnerOnlyWhateverTheUmask)
{
    testing::TempFolder folder;
    const fs::path file = folder / "datos.sqlite";
    Umask everyone(0);
    Connection connection(DatabaseType::SQLITE, "Data Source=" + file.string());
    connection.Open();
    EXPECT_EQ(modeOf(file), 0600u);
    connection.BeginTrans();
    connection.Execute("CREATE TABLE T (A INTEGER)");
    connection.Execute("INSERT INTO T (A) VALUES (1)");
    EXPECT_EQ(modeOf(fs::path(file.string() + "-journal")), 0600u);
    connection.CommitTrans();
    connection.Close();
    EXPECT_EQ(modeOf(file), 0600u);
}

// An existing file keeps the mode its owner gave it: opening never widens or narrows it.
TEST(SqliteFileAccess, ExistingFileKeepsItsMode)
{
    testing::TempFolder folder;
    const fs::path file = folder / "compartida.sqlite";
    std::ofstream{file};
    fs::permissions(file, fs::perms(0640));
    Connection connection(DatabaseType::SQLITE, "Data Source=" + file.string());
    connection.Open();
    connection.Execute("CREATE TABLE T (A INTEGER)");
    connection.Close();
    EXPECT_EQ(modeOf(file), 0640u);
}

// "Mode=Read" (ADO's read-only mode, by name or number) opens a database without ever making it: a
// missing file fails to open and is not left behind, as when its folder is missing. Any mode that
// writes makes the file as before. Opened read-only, a database reads and refuses writes.
TEST(SqliteFileAccess, ReadOnlyModeNeverMakesTheFile)
{
    testing::TempFolder folder;
    struct Case { const char* mode; bool readOnly; };
    int n = 0;
    for (const Case& c : std::vector<Case>{{"Read", true},
                                           {" read | Share Deny None ", true},
                                           {"1", true},
                                           {"ReadWrite", false},
                                           {"Read|Write", false},
                                           {"3", false},
                                           {"Share Deny None", false}}) {
        const fs::path file = folder / ("falta-" + std::to_string(++n) + ".sqlite");
        Connection connection(DatabaseType::SQLITE, "Data Source=" + file.string() + ";Mode=" + c.mode);
        bool opened = true;
        try {
            connection.Open();
        } catch (const std::exception&) {
            opened = false;
        }
        EXPECT_EQ(opened, !c.readOnly) << c.mode;
        EXPECT_EQ(fs::exists(file), !c.readOnly) << c.mode;
    }

    const fs::path file = folder / "existe.sqlite";
    Connection writer(DatabaseType::SQLITE, "Data Source=" + file.string());
    writer.Open();
    writer.Execute("CREATE TABLE T (A INTEGER)");
    writer.Execute("INSERT INTO T (A) VALUES (7)");
    writer.Close();
    Connection reader(DatabaseType::SQLITE, "Data Source=" + file.string() + ";Mode=Read");
    reader.Open();
    EXPECT_EQ(Command(reader, "SELECT A FROM T").Execute()->Value(0).toInt32(), 7);
    EXPECT_ANY_THROW(reader.Execute("INSERT INTO T (A) VALUES (8)"));
    reader.Close();
}

// Any access by the group or others counts; a missing file or a database in memory holds nothing yet.
TEST(SqliteFileAccess, FileOpenToOthersIsNamed)
{
    testing::TempFolder folder;
    const fs::path file = folder / "diccionario.sqlite";
    std::ofstream{file};
    for (const mode_t mode : {0600, 0400, 0640, 0604, 0620, 0602, 0610, 0644}) {
        fs::permissions(file, fs::perms(mode));
        const auto named = SqliteFileOpenToOthers("Data Source=" + file.string());
        if ((mode & 077) == 0)
            EXPECT_FALSE(named) << std::oct << mode;
        else
            EXPECT_EQ(named.value_or(""), file.string()) << std::oct << mode;
    }
    EXPECT_FALSE(SqliteFileOpenToOthers("Data Source=" + (folder / "falta.sqlite").string()));
    EXPECT_FALSE(SqliteFileOpenToOthers("Data Source=:memory:"));
}

// An owner-only file of another account (neither this process's nor root) is that account's to
// change at will: it is named as a file open to others.
TEST(SqliteFileAccess, FileOfAnotherAccountIsNamed)
{
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another account";
    testing::TempFolder folder;
    const fs::path file = folder / "diccionario.sqlite";
    std::ofstream{file};
    fs::permissions(file, fs::perms(0600));
    EXPECT_FALSE(SqliteFileOpenToOthers("Data Source=" + file.string())) << "root's own";
    ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
    EXPECT_EQ(SqliteFileOpenToOthers("Data Source=" + file.string()).value_or(""), file.string());
}

} // namespace
} // namespace kv
