/*
 * Tests the quoted-field helpers with traced positions and checks that task marks are kept per
 * kind, key, task and version. It also tests the obsolete-file task: case-insensitive masks,
 * stopping at the first failure and finishing on the next run, refusing lines that leave the
 * system folder, and the cases of a missing ini and an unknown installation. The mark and file
 * tests run on PostUpdateFixture, which empties the system folder before each test. Marks stay in
 * the user hive for the whole program, so each test uses versions of its own.
 */
#include "platform/postupdate/PostUpdate.h"
#include "platform/postupdate/tests/PostUpdateFixture.h"

#include "runtime/core/Exceptions.h"

namespace kv::postupdatetest {
namespace {

TEST(QuotedFields, FindsTheNthFieldBetweenQuotes)
{
    struct Case { std::string text; int n; bool found; std::size_t start, end; };
    // Positions count from 0: in "a" "b" "c" the quotes sit at 0,2 / 4,6 / 8,10, so field 3 spans
    // 8 to 10, and "x "" y" has an empty field at 2 to 3. N of 0, a fourth field that is not there
    // and an unclosed second field all give false.
    for (const auto& c : std::vector<Case>{
             {"\"a\" \"b\" \"c\"", 1, true, 0, 2},
             {"\"a\" \"b\" \"c\"", 3, true, 8, 10},
             {"\"a\" \"b\" \"c\"", 4, false, 0, 0},
             {"x \"\" y", 1, true, 2, 3},
             {"\"a\" \"unclosed", 2, false, 0, 0},
             {"no quotes", 1, false, 0, 0},
             {"\"a\"", 0, false, 0, 0},
         }) {
        // Start and end are compared only when a field is found; their values after a miss are not
        // checked.
        std::size_t start = 99, end = 99;
        EXPECT_EQ(FindQuotedField(c.text, c.n, start, end), c.found) << c.text << " " << c.n;
        if (c.found) {
            EXPECT_EQ(start, c.start) << c.text;
            EXPECT_EQ(end, c.end) << c.text;
        }
    }
}

TEST(QuotedFields, FifthFieldIsReplacedOnlyWhenThereAreFive)
{
    struct Case { std::string text, out; };
    // Only a closed fifth field is replaced. "812" becomes "1812" and the text after the last
    // quote ("extra") is kept, and an empty fifth field is filled. Four fields, or an unclosed
    // fifth, leave the text as it was.
    for (const auto& c : std::vector<Case>{
             {"\" \" \"A\" \"JUAN\" \"EMP\" \"812\" \" \" \" \" extra", "\" \" \"A\" \"JUAN\" \"EMP\" \"1812\" \" \" \" \" extra"},
             {"\"1\" \"2\" \"3\" \"4\" \"\"", "\"1\" \"2\" \"3\" \"4\" \"1812\""},
             {"\"1\" \"2\" \"3\" \"4\"", "\"1\" \"2\" \"3\" \"4\""},
             {"\"1\" \"2\" \"3\" \"4\" \"5", "\"1\" \"2\" \"3\" \"4\" \"5"},
             {"", ""},
         })
        EXPECT_EQ(ReplaceQuotedField(c.text, "1812", 5), c.out) << c.text;
}

using Marks = PostUpdateFixture;

TEST_F(Marks, MarkIsReadWithDefaultFalseAndSetPerKindKeyAndVersion)
{
    // Reading an absent mark writes its false default, which the next lines find in the platform
    // user key as integer 0.
    EXPECT_FALSE(IsTaskMarked(1, "DEMO01", "marks-1", TaskFilesDeleted));
    auto user = RegistryKey::open(Hive::CurrentUser, "\\Software\\Kovex\\Talvo\\DEMO01", RegistryKey::Mode::Read);
    ASSERT_TRUE(user);
    EXPECT_EQ(user->readInteger("Mark_FilesDeleted_marks-1"), 0u) << "the false default is written";

    SetTaskMark(1, "DEMO01", "marks-1", TaskFilesDeleted);
    // A mark belongs to one task and one version: the same task under marks-2 and another task
    // under marks-1 stay unmarked.
    EXPECT_TRUE(IsTaskMarked(1, "DEMO01", "marks-1", TaskFilesDeleted));
    EXPECT_FALSE(IsTaskMarked(1, "DEMO01", "marks-2", TaskFilesDeleted));
    EXPECT_FALSE(IsTaskMarked(1, "DEMO01", "marks-1", TaskConvertShortcuts));

    SetTaskMark(0, "ERP01", "marks-1", TaskFilesDeleted);
    EXPECT_TRUE(IsTaskMarked(0, "ERP01", "marks-1", TaskFilesDeleted));
    // An ERP key the collection does not list is never marked; other kinds neither.
    SetTaskMark(0, "ERP99", "marks-1", TaskFilesDeleted);
    EXPECT_FALSE(IsTaskMarked(0, "ERP99", "marks-1", TaskFilesDeleted));
    // Setting a mark for an unlisted ERP key does not create its user key either.
    EXPECT_FALSE(RegistryKey::keyExists(Hive::CurrentUser, "\\Software\\Kovex\\Brumo2000\\Llaves\\ERP99"));
    // Kind 2 is neither 0 nor 1, so its mark is never written and never read as set.
    SetTaskMark(2, "DEMO01", "marks-1", TaskConvertShortcuts);
    EXPECT_FALSE(IsTaskMarked(2, "DEMO01", "marks-1", TaskConvertShortcuts));
}

using ObsoleteFiles = PostUpdateFixture;

TEST_F(ObsoleteFiles, ListedFilesAndFoldersGoAndASecondCallDoesNothing)
{
    const fs::path sys = systemFolder();
    // The lines use backslashes and CRLF. The masks match without regard to case, so "*.log" also
    // takes B.LOG and "sub\*.TMP" takes sub/x.tmp.
    writeText(sys / "FilesToDelete.ini", "[Files]\r\n*.log\r\nsub\\*.TMP\r\n\r\n[Folders]\r\nvacia\r\nsub\\ya-no-esta\r\n");
    for (const char* name : {"a.log", "B.LOG", "keep.txt", "sub/x.tmp", "sub/y.dat"})
        writeText(sys / name, "x");
    fs::create_directories(sys / "vacia");

    DeleteObsoleteFilesOnce(1, "DEMO01", "files-1");
    EXPECT_FALSE(fs::exists(sys / "a.log"));
    EXPECT_FALSE(fs::exists(sys / "B.LOG"));
    EXPECT_FALSE(fs::exists(sys / "sub/x.tmp"));
    EXPECT_TRUE(fs::exists(sys / "keep.txt"));
    EXPECT_TRUE(fs::exists(sys / "sub/y.dat"));
    // sub\ya-no-esta names a folder that does not exist, yet the task is marked, so an absent
    // folder counts as done.
    EXPECT_FALSE(fs::exists(sys / "vacia"));
    EXPECT_TRUE(IsTaskMarked(1, "DEMO01", "files-1", TaskFilesDeleted));

    writeText(sys / "later.log", "x");
    DeleteObsoleteFilesOnce(1, "DEMO01", "files-1");
    EXPECT_TRUE(fs::exists(sys / "later.log")) << "a marked task never runs again";
    // ERP01 shares this system folder here, so its own unmarked run deletes the new later.log.
    DeleteObsoleteFilesOnce(0, "ERP01", "files-1");
    EXPECT_FALSE(fs::exists(sys / "later.log")) << "the ERP key has marks of its own";
}

TEST_F(ObsoleteFiles, FirstFailureSkipsTheRestAndTheTaskRunsAgain)
{
    const fs::path sys = systemFolder();
    // "dir*" matches a folder, which cannot be deleted as a file.
    writeText(sys / "FilesToDelete.ini", "[Files]\nfirst.txt\ndir*\nlast.txt\n[Folders]\nvacia\n");
    writeText(sys / "first.txt", "x");
    writeText(sys / "last.txt", "x");
    fs::create_directories(sys / "dirA");
    fs::create_directories(sys / "vacia");

    // first.txt is deleted and dir* fails on dirA. Everything after that, last.txt and the whole
    // [Folders] section, is left.
    DeleteObsoleteFilesOnce(1, "DEMO01", "files-2");
    EXPECT_FALSE(fs::exists(sys / "first.txt"));
    EXPECT_TRUE(fs::exists(sys / "last.txt"));
    EXPECT_TRUE(fs::exists(sys / "vacia"));
    EXPECT_FALSE(IsTaskMarked(1, "DEMO01", "files-2", TaskFilesDeleted));

    fs::remove(sys / "dirA");
    // On the second run first.txt matches nothing and does not fail, so the list completes and the
    // task is marked.
    DeleteObsoleteFilesOnce(1, "DEMO01", "files-2");
    EXPECT_FALSE(fs::exists(sys / "last.txt"));
    EXPECT_FALSE(fs::exists(sys / "vacia"));
    EXPECT_TRUE(IsTaskMarked(1, "DEMO01", "files-2", TaskFilesDeleted));
}

// A line never reaches outside the system folder.
TEST_F(ObsoleteFiles, LinesLeavingTheSystemFolderAreRefused)
{
    const fs::path sys = systemFolder();
    const fs::path outside = machineRoot() / "fuera";
    writeText(outside / "victima.txt", "x");
    fs::create_directories(sys);
    fs::create_symlink(outside, sys / "enlace");
    // Each line gets its own version, so a mark left by one line cannot keep the next line from
    // running.
    int version = 0;
    // These lines climb out with ".." (with either separator), name an absolute path of this
    // machine or one with a drive letter, or pass through the symbolic link enlace.
    for (const std::string& line : std::vector<std::string>{"..\\fuera\\victima.txt", "sub/../../fuera/*.txt",
                                                            (outside / "victima.txt").string(), "enlace/*.txt",
                                                            "C:\\fuera\\victima.txt"}) {
        writeText(sys / "FilesToDelete.ini", "[Files]\n" + line + "\n");
        const std::string v = "refused-" + std::to_string(++version);
        DeleteObsoleteFilesOnce(1, "DEMO01", v);
        EXPECT_TRUE(fs::exists(outside / "victima.txt")) << line;
        EXPECT_FALSE(IsTaskMarked(1, "DEMO01", v, TaskFilesDeleted)) << line;
    }
    writeText(sys / "FilesToDelete.ini", "[Folders]\nenlace\n");
    // A [Folders] line that names the link is refused too, so the link itself stays.
    DeleteObsoleteFilesOnce(1, "DEMO01", "refused-folder");
    EXPECT_TRUE(fs::is_symlink(sys / "enlace"));
}

TEST_F(ObsoleteFiles, WithoutTheListNothingIsDoneAndUnknownInstallationsRaise)
{
    // Without FilesToDelete.ini nothing runs and nothing is marked.
    DeleteObsoleteFilesOnce(1, "DEMO01", "files-3");
    EXPECT_FALSE(IsTaskMarked(1, "DEMO01", "files-3", TaskFilesDeleted));

    writeText(systemFolder() / "FilesToDelete.ini", "[Files]\n[Folders]\n");
    DeleteObsoleteFilesOnce(1, "DEMO01", "files-3");
    EXPECT_TRUE(IsTaskMarked(1, "DEMO01", "files-3", TaskFilesDeleted)) << "empty sections mark the task";

    // Under kind 1 the system folder lookup for an installation the service does not know raises
    // kv::Exception; under kind 0 the same unlisted key raises nothing.
    EXPECT_THROW(DeleteObsoleteFilesOnce(1, "NOEXISTE", "files-3"), Exception);
    EXPECT_NO_THROW(DeleteObsoleteFilesOnce(0, "NOEXISTE", "files-3"));
}

} // namespace
} // namespace kv::postupdatetest
