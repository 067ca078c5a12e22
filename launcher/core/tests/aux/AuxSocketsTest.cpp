// The folder of the user's sockets is made private and refused when anybody else could reach into it.

#include "AuxTestSupport.h"

#include "launcher/core/AuxSockets.h"
#include "runtime/core/Exceptions.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace kv::launcher::testing {
namespace {

namespace fs = std::filesystem;

// Four folders are tried as KOVEX_RUNTIME_DIR: one not yet made, one open to others (0755), a
// symlink, and a plain file; only the first is accepted.
TEST(AuxSockets, TheRuntimeFolderIsMadePrivateAndAnOpenOrBorrowedOneRefused)
{
    const fs::path base = TestRuntimeFolder() / "folders";
    fs::create_directory(base);
    const fs::path made = base / "made", open = base / "open", link = base / "link", file = base / "file";
    ::mkdir(open.c_str(), 0755);
    ::chmod(open.c_str(), 0755);
    // The link points at the test's own private folder, so it is refused for being a link, not for
    // its mode.
    fs::create_directory_symlink(TestRuntimeFolder(), link);
    { std::ofstream(file.string()) << "x"; }
    struct Case { fs::path folder; bool usable; };
    for (const auto& c : {Case {made, true}, Case {open, false}, Case {link, false}, Case {file, false}}) {
        ::setenv("KOVEX_RUNTIME_DIR", c.folder.c_str(), 1);
        if (c.usable) {
            // The folder that did not exist is created by AuxRuntimeFolder, and lstat then checks
            // it has mode 0700.
            EXPECT_EQ(AuxRuntimeFolder(), c.folder);
            struct stat info {};
            ASSERT_EQ(::lstat(c.folder.c_str(), &info), 0);
            EXPECT_EQ(info.st_mode & 0777, 0700u);
            // The control socket's name is "kvaux-" followed by the pid, inside that folder.
            EXPECT_EQ(AuxControlSocket(42), c.folder / "kvaux-42");
        } else {
            EXPECT_THROW(AuxRuntimeFolder(), Exception) << c.folder;
        }
    }
    ::setenv("KOVEX_RUNTIME_DIR", TestRuntimeFolder().c_str(), 1);
}

TEST(AuxSockets, EachInstallationsBusHasASocketNameOfItsOwn)
{
    TestRuntimeFolder();
    struct Case { const char* installation; const char* name; };
    // '/' becomes _2F and '_' becomes _5F, the byte's hex value after an underscore, so
    // "000001/001" and "000001_001" cannot share a socket, and "../x" cannot climb out of the
    // folder.
    for (const auto& c : {Case {"000001/001", "bus-000001_2F001"}, Case {"000001_001", "bus-000001_5F001"},
                          Case {"../x", "bus-.._2Fx"}, Case {"DEMO-01.a", "bus-DEMO-01.a"}})
        EXPECT_EQ(MessageBusSocket(c.installation).filename(), c.name) << c.installation;
}

// A program that listens but stopped accepting fills its backlog: asking it and posting to it give
// up at once instead of hanging the launcher in connect.
TEST(AuxSockets, APeerThatNeverAcceptsIsNoAnswerNotAHang)
{
    // The pid in the name keeps simultaneous test runs apart.
    const fs::path socket = fs::temp_directory_path() / ("kvaux-backlog-" + std::to_string(::getpid()));
    fs::remove(socket);
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socket.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Backlog 0 and no accept: after a connection or two the queue is full, and further connects
    // cannot complete.
    ASSERT_EQ(::listen(listener, 0), 0);
    const auto started = std::chrono::steady_clock::now();
    AskState last = AskState::Answered;
    // Only the last of 8 asks is checked, since the first ones may still fit in the queue.
    for (int i = 0; i < 8; ++i) last = AskLine(socket, "caption", std::chrono::milliseconds(10)).state;
    EXPECT_EQ(last, AskState::NoAnswer);
    EXPECT_FALSE(PostLine(socket, "msg 1 0"));
    // Each ask or post must give up rather than block, so the whole sequence finishes well within
    // 10 s.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10)) << "a hang, not a refusal";
    ::close(listener);
    fs::remove(socket);
}

} // namespace
} // namespace kv::launcher::testing
