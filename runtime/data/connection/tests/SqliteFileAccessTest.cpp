#include "runtime/data/connection/Connection.h"
#include "runtime/data/connection/SqliteFileAccess.h"
#include "runtime/data/connection/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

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

} // namespace
} // namespace kv
