/*
 * Checks ShellExecute and SplitParameters. The child programs are small shell scripts written into
 * a temporary folder. Each one reports what it saw (working folder, arguments, environment or pid)
 * by writing a file under a temporary name and renaming it, and the test polls for that file. A
 * return above 32 means the start succeeded, and smaller values are failure codes checked case by
 * case. StartExtras passed with a start add environment entries, or ask to be told when the
 * program ends within a watch period.
 */
#include "runtime/os/ShellExecute.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

namespace kv::os {
namespace {

namespace fs = std::filesystem;
using testing::ScopedEnv;
using testing::TempFolder;

// Creates the parent folders first and sets the mode after writing, so the mode given is exact
// whatever the umask.
void writeFile(const fs::path& file, const std::string& content, fs::perms perms = fs::perms(0644))
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
    fs::permissions(file, perms);
}

// A child program that writes its working folder and its arguments, one per line between
// brackets, to `report` in its working folder (renamed into place, so a reader never sees half).
void writeRecorder(const fs::path& file)
{
    writeFile(file,
              "#!/bin/sh\n"
              "{ pwd; for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done; } > report.tmp\n"
              "mv report.tmp report\n",
              fs::perms(0755));
}

std::optional<std::string> waitForFile(const fs::path& file)
{
    // Returns std::nullopt after the last try. Because the child scripts rename their output into
    // place, a file that exists is already complete when it is read.
    for (int i = 0; i < 3000; ++i) {   // up to 30 s on a loaded machine; ends when the file is there
        if (fs::exists(file)) {
            std::ifstream in(file);
            std::stringstream all;
            all << in.rdbuf();
            return all.str();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::nullopt;
}

TEST(SplitParameters, FollowsTheParamStrRules)
{
    struct Case {
        std::string line;
        std::vector<std::string> items;
    };
    // Spaces, tabs and newlines separate items. Double quotes group text and are dropped, even
    // mid-word ("a""b" gives "ab"). An empty quoted pair yields no item, an unclosed quote runs to
    // the end, and $, *, single quotes and backslashes stay as plain characters.
    const std::vector<Case> cases = {
        {"", {}},
        {"  \t ", {}},
        {"a b", {"a", "b"}},
        {"\"a b\" c", {"a b", "c"}},
        {"\" \" \"A\" \"USER\" \" \" \"812\" ", {" ", "A", "USER", " ", "812"}},
        {"\"\" x", {"x"}},
        {"x \"\" y", {"x", "y"}},
        {"a\"\"b", {"ab"}},
        {"\"a\"b\"c d\"", {"abc d"}},
        {"\"unclosed tail", {"unclosed tail"}},
        {"a\tb\nc", {"a", "b", "c"}},
        {"\"año\" ñu", {"año", "ñu"}},
        {"$HOME * 'q' c\\d", {"$HOME", "*", "'q'", "c\\d"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitParameters(c.line), c.items) << c.line;
}

TEST(ShellExecute, ChildGetsItsArgumentsExactlyAndTheWorkingFolder)
{
    TempFolder temp;
    writeRecorder(temp.path() / "bin" / "Recorder.sh");
    const fs::path work = temp.path() / "work";
    fs::create_directories(work);

    const auto code = ShellExecute(0, "open", (temp.path() / "bin" / "Recorder.sh").string(),
                                   "\" \" \"a b\" $HOME * 'q' \"c\\d\" %PATH% `id`", work.string(), Show);
    EXPECT_GT(code, 32);
    const auto report = waitForFile(work / "report");
    ASSERT_TRUE(report);
    // $HOME, *, %PATH% and backquotes reach the child unchanged, so nothing expands them on the
    // way. The first report line is the working folder.
    EXPECT_EQ(*report, work.string() + "\n[ ]\n[a b]\n[$HOME]\n[*]\n['q']\n[c\\d]\n[%PATH%]\n[`id`]\n");
}

TEST(ShellExecute, FileWrittenWithBackslashesAndOtherCaseIsFoundOnDisk)
{
    TempFolder temp;
    writeRecorder(temp.path() / "Programas" / "Ventas.sh");
    const fs::path work = temp.path() / "Trabajo";
    fs::create_directories(work);

    // A relative file is taken from the working folder, itself written in other case.
    const auto code = ShellExecute(0, "OPEN", "..\\PROGRAMAS\\ventas.SH", "uno", (temp.path() / "trabajo").string(),
                                   Show);
    // The script is found through "..\PROGRAMAS\ventas.SH" from "trabajo": backslashes act as
    // separators, and each part is matched to the name on disk regardless of case. The report
    // therefore lands in the real "Trabajo" folder.
    EXPECT_GT(code, 32);
    const auto report = waitForFile(work / "report");
    ASSERT_TRUE(report);
    EXPECT_EQ(*report, work.string() + "\n[uno]\n");
}

TEST(ShellExecute, AnswersTheShellsFailureCodes)
{
    TempFolder temp;
    const fs::path dir = temp.path();
    writeFile(dir / "document.txt", "text\n");
    writeFile(dir / "garbage.exe", "neither a program nor a script\n", fs::perms(0755));
    // Even root may not run an interpreter without any execute bit.
    writeFile(dir / "interp", "#!/bin/sh\n", fs::perms(0644));
    writeFile(dir / "denied.exe", "#!" + (dir / "interp").string() + "\n", fs::perms(0755));
    writeRecorder(dir / "good.sh");
    // Without KOVEX_OPENER a document has no program to open it, which gives the 31 row for
    // document.txt.
    ScopedEnv noOpener("KOVEX_OPENER", std::nullopt);

    struct Case {
        std::string verb;
        fs::path file;
        fs::path folder;
        std::intptr_t code;
    };
    const std::vector<Case> cases = {
        {"open", dir / "missing.exe", dir, 2},
        {"open", dir / "no" / "such" / "missing.exe", dir, 3},
        {"open", dir / "good.sh", dir / "no-folder", 3},
        {"open", dir / "denied.exe", dir, 5},
        {"open", dir / "garbage.exe", dir, 11},
        {"open", dir / "document.txt", dir, 31},
        {"print", dir / "good.sh", dir, 31},
    };
    // Each row pairs a cause with its code: 2 for a missing file, 3 for a missing folder of the
    // file or a missing working folder, 5 for a refused start, 11 for a file that is neither a
    // program nor a script, and 31 for a document with no opener or a verb other than open.
    for (const auto& c : cases)
        EXPECT_EQ(ShellExecute(0, c.verb, c.file.string(), "", c.folder.string(), Show), c.code) << c.file;
}

TEST(ShellExecute, DocumentGoesToTheConfiguredOpener)
{
    TempFolder temp;
    writeRecorder(temp.path() / "opener.sh");
    writeFile(temp.path() / "Manual.pdf", "%PDF\n");
    ScopedEnv opener("KOVEX_OPENER", (temp.path() / "opener.sh").string());

    // The document is named in a different case. The opener receives the real on-disk path as its
    // only argument, and the given parameters are not passed to it.
    EXPECT_GT(ShellExecute(0, "open", (temp.path() / "manual.PDF").string(), "ignored", temp.path().string(), Show),
              32);
    const auto report = waitForFile(temp.path() / "report");
    ASSERT_TRUE(report);
    EXPECT_EQ(*report, temp.path().string() + "\n[" + (temp.path() / "Manual.pdf").string() + "]\n");
}

TEST(ShellExecute, FinishedChildIsReapedNotLeftAZombie)
{
    TempFolder temp;
    writeFile(temp.path() / "quick.sh", "#!/bin/sh\necho $$ > pid.tmp\nmv pid.tmp pid\n", fs::perms(0755));

    ASSERT_GT(ShellExecute(0, "open", (temp.path() / "quick.sh").string(), "", temp.path().string(), Show), 32);
    const auto pidText = waitForFile(temp.path() / "pid");
    ASSERT_TRUE(pidText);
    // The script's /proc entry disappears only after its parent has waited for it, so an entry
    // that lasts means the child was never collected.
    const fs::path proc = "/proc/" + std::to_string(std::stoi(*pidText));
    bool gone = false;
    for (int i = 0; i < 3000 && !gone; ++i) {
        gone = !fs::exists(proc);
        if (!gone)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(gone) << proc << " still there (a zombie is never collected)";
}

// The program's environment gets the start's variables over this process's own: a given name
// replaces the inherited value, the rest is inherited as it is.
TEST(ShellExecute, ProgramGetsTheStartsVariablesOverTheInheritedOnes)
{
    TempFolder temp;
    writeFile(temp.path() / "env.sh",
              "#!/bin/sh\nprintf '%s\\n%s\\n' \"$KV_TEST_GIVEN\" \"$KV_TEST_KEPT\" > env.tmp\nmv env.tmp env\n",
              fs::perms(0755));
    ScopedEnv given("KV_TEST_GIVEN", "heredado");
    ScopedEnv kept("KV_TEST_KEPT", "de este proceso");
    StartExtras extras;
    extras.environment = {"KV_TEST_GIVEN=DEMO01/001"};

    ASSERT_GT(ShellExecute(0, "open", (temp.path() / "env.sh").string(), "", temp.path().string(), Show, extras), 32);
    const auto seen = waitForFile(temp.path() / "env");
    ASSERT_TRUE(seen);
    // The first line shows that the given value replaced "heredado"; the second shows that a
    // variable not listed is still inherited.
    EXPECT_EQ(*seen, "DEMO01/001\nde este proceso\n");
}

// A program that ends soon after its start is told with its file name (never its arguments) and
// how it ended: its exit code or the signal that ended it.
TEST(ShellExecute, TellsHowAProgramEndedSoonAfterItsStart)
{
    TempFolder temp;
    struct Case {
        std::string body;
        int exitCode;
        int signal;
        bool failed;
    };
    const std::vector<Case> cases = {
        {"exit 3", 3, 0, true},
        {"kill -TERM $$", 0, 15, true},
        {"exit 0", 0, 0, false},
    };
    for (const auto& c : cases) {
        writeFile(temp.path() / "Quick.sh", "#!/bin/sh\n" + c.body + "\n", fs::perms(0755));
        // Shared with the waiting thread, which may outlive a failed wait.
        struct Told {
            std::mutex mutex;
            std::condition_variable changed;
            std::optional<EarlyEnd> end;
        };
        // The callback captures this pointer by value, so it keeps the shared state alive on its
        // own.
        const auto told = std::make_shared<Told>();
        StartExtras extras;
        // The scripts end at once, well inside the one-minute watch, so every case is reported as
        // an early end.
        extras.watch = std::chrono::minutes(1);
        extras.onEarlyEnd = [told](const EarlyEnd& e) {
            std::lock_guard lock(told->mutex);
            told->end = e;
            told->changed.notify_all();
        };
        ASSERT_GT(ShellExecute(0, "open", (temp.path() / "Quick.sh").string(), "\"secreto\"", temp.path().string(),
                               Show, extras),
                  32);
        std::unique_lock lock(told->mutex);
        ASSERT_TRUE(told->changed.wait_for(lock, std::chrono::seconds(30), [&] { return told->end.has_value(); }))
            << c.body;
        // The report names only the file, "Quick.sh", never the quoted "secreto" argument. "exit
        // 0" is reported too, but Failed() is false for it.
        EXPECT_EQ(told->end->program, "Quick.sh") << c.body;
        EXPECT_EQ(told->end->exitCode, c.exitCode) << c.body;
        EXPECT_EQ(told->end->signal, c.signal) << c.body;
        EXPECT_EQ(told->end->Failed(), c.failed) << c.body;
    }
}

} // namespace
} // namespace kv::os
