/*
 * Tests TKvApplication::IsInteractiveUser and GetShellFileName with a FakeSession that supplies
 * the session id, the process list and the executable folder. Each case rewrites the WinLogon
 * Shell value in the temporary machine hive, or the fake's fields, before it checks the answer.
 * With the default shell, the session leader must be owned by the current user. A replacement
 * shell must be the first same-named process in the caller's session, and it must have that owner.
 * A marker file or an unreadable folder beside the executable gives false.
 */
#include "platform/app/TKvApplication.h"
#include "platform/app/tests/AppFixture.h"

#include <fstream>

using kv::TKvApplication;
using kv::apptest::AppFixture;
using kv::os::ProcessInfo;
namespace fs = std::filesystem;

namespace {

// The fields are public so each case can set them before the call; the default session 500 matches
// the pid used as the leader.
class FakeSession final : public kv::SessionSource {
public:
    int session = 500;
    std::vector<ProcessInfo> list;
    fs::path folder;

    int currentSessionId() const override { return session; }
    std::vector<ProcessInfo> processes() const override { return list; }
    fs::path executableFolder() const override { return folder; }
};

// An empty owner stands for a process whose owner is unknown.
ProcessInfo process(int pid, int session, std::string exe, std::string owner)
{
    ProcessInfo p;
    p.pid = pid;
    p.sessionId = session;
    p.exeName = std::move(exe);
    p.owner = std::move(owner);
    return p;
}

} // namespace

class InteractiveUser : public AppFixture {
protected:
    void SetUp() override
    {
        fake.folder = root() / "bin";
        fs::create_directories(fake.folder);
    }
    FakeSession fake;
    // This takes the name as TKvApplication itself reports it, so that "owned by me" matches
    // whatever form that name has.
    const std::string me = TKvApplication::GetUserName();
};

TEST_F(InteractiveUser, ShellFileNameComesFromWinLogon)
{
    // With no Shell value written, the default name serves; the cases show that a leading path is
    // dropped with either separator and that a replacement keeps its case.
    EXPECT_EQ(TKvApplication::GetShellFileName(), "explorer.exe");
    struct Case { std::string value, shell; };
    for (const auto& c : std::vector<Case>{{"", "explorer.exe"},
                                           {"C:\\WINDOWS\\Explorer.EXE /separate", "explorer.exe"},
                                           {"mishell.exe, explorer.exe", "explorer.exe"},
                                           {"C:\\Shells\\MiShell.exe", "MiShell.exe"},
                                           {"/usr/bin/kv-shell", "kv-shell"}}) {
        writeMachineValue(winLogonKey, "Shell", c.value);
        EXPECT_EQ(TKvApplication::GetShellFileName(), c.shell) << c.value;
    }
}

// With the default shell, the session leader is the shell process.
TEST_F(InteractiveUser, DefaultShellIsTheSessionLeaderOwnedByTheUser)
{
    struct Case { const char* what; std::vector<ProcessInfo> list; int session; bool interactive; };
    for (const auto& c : std::vector<Case>{
             {"leader owned by me", {process(1, 1, "init", "X\\ROOT"), process(500, 500, "bash", me)}, 500, true},
             {"leader owned by another", {process(500, 500, "bash", "DOMINIO\\OTRO")}, 500, false},
             {"leader with unknown owner", {process(500, 500, "bash", "")}, 500, false},
             {"no leader listed", {process(501, 500, "bash", me)}, 500, false},
             {"session unknown", {process(500, 500, "bash", me)}, -1, false},
         }) {
        fake.list = c.list;
        // A session id of -1 gives false even when the leader is owned by the user.
        fake.session = c.session;
        EXPECT_EQ(TKvApplication::IsInteractiveUser(fake), c.interactive) << c.what;
    }
}

// A replacement shell is the first process of the caller's session with that executable name.
TEST_F(InteractiveUser, ReplacementShellIsFoundByNameInTheCallersSession)
{
    writeMachineValue(winLogonKey, "Shell", "C:\\Shells\\MiShell.exe");
    struct Case { const char* what; std::vector<ProcessInfo> list; bool interactive; };
    for (const auto& c : std::vector<Case>{
             {"same session, any case", {process(500, 500, "bash", me), process(510, 500, "mishell.exe", me)}, true},
             {"only in another session", {process(510, 7, "MiShell.exe", me)}, false},
             {"first match decides", {process(510, 500, "MISHELL.EXE", "DOMINIO\\OTRO"),
                                      process(511, 500, "MiShell.exe", me)}, false},
             {"leader is not enough", {process(500, 500, "bash", me)}, false},
         }) {
        fake.list = c.list;
        EXPECT_EQ(TKvApplication::IsInteractiveUser(fake), c.interactive) << c.what;
    }
}

TEST_F(InteractiveUser, MarkerFileBesideTheExecutableMeansNoInteractiveUser)
{
    fake.list = {process(500, 500, "bash", me)};
    ASSERT_TRUE(TKvApplication::IsInteractiveUser(fake));

    // Only a file with exactly the marker's name counts, compared without regard to case as the
    // next step shows; a directory with a longer name is ignored.
    fs::create_directory(fake.folder / "SinUsuario.Txt.d");   // a similar name does not count
    EXPECT_TRUE(TKvApplication::IsInteractiveUser(fake));

    std::ofstream(fake.folder / "sinusuario.TXT") << "";
    EXPECT_FALSE(TKvApplication::IsInteractiveUser(fake));
}

TEST_F(InteractiveUser, UnreadableExecutableFolderIsAFailure)
{
    fake.list = {process(500, 500, "bash", me)};
    // A folder that does not exist and an empty path both give false, as a failure rather than a
    // yes.
    fake.folder = root() / "missing";
    EXPECT_FALSE(TKvApplication::IsInteractiveUser(fake));
    fake.folder.clear();
    EXPECT_FALSE(TKvApplication::IsInteractiveUser(fake));
}
