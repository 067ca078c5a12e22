/*
 * Builds a doorway: a private temporary folder, a listening Unix socket in it, and the helper
 * program started with that socket as descriptor 3 and one end of a socketpair as descriptor 4.
 * The constructor waits for the helper's 'r'. For each connection made on the doorway path, the
 * helper answers 'c' or 'x' on the control channel, and reached() reads these words in order.
 * release() closes the channel, ends and reaps the helper, and deletes the folder. It runs from
 * the destructor and from a constructor that fails.
 */
#include "runtime/os/testing/OtherAccount.h"

#include <cerrno>
#include <cstdlib>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace kv::os::testing {

namespace {

// The descriptors the helper finds its doorway and its control channel at.
constexpr int kDoorwayFd = 3, kControlFd = 4;

int ListenAt(const std::filesystem::path& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path needs room for the terminating zero. Because the address was zero-filled, copying
    // at most size - 1 bytes leaves it terminated.
    if (path.native().size() >= sizeof address.sun_path) throw std::runtime_error("doorway path too long");
    path.native().copy(address.sun_path, sizeof address.sun_path - 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 128) != 0) {
        if (fd >= 0) ::close(fd);
        throw std::runtime_error("no doorway at " + path.string());
    }
    return fd;
}

// Starts the helper on the doorway and its end of the control channel; answers its pid.
pid_t SpawnHelper(int doorway, int control, const std::filesystem::path& target)
{
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, doorway, kDoorwayFd);
    ::posix_spawn_file_actions_adddup2(&actions, control, kControlFd);
    std::string program = KV_OTHER_ACCOUNT_HELPER, doorwayArg = std::to_string(kDoorwayFd),
                controlArg = std::to_string(kControlFd), targetArg = target.string();
    char* argv[] = {program.data(), doorwayArg.data(), controlArg.data(), targetArg.data(), nullptr};
    pid_t pid = -1;
    const int error = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    ::posix_spawn_file_actions_destroy(&actions);
    if (error != 0) throw std::runtime_error("cannot start " + program);
    return pid;
}

// The helper's next word on the control channel: 'r' once it is the other account, then 'c' or
// 'x' for each connection, whether it reached the target; 0 when none comes in time.
char HelperSays(int control)
{
    pollfd p{control, POLLIN, 0};
    char said = 0;
    // A timeout after 30000 ms, a poll error or a closed channel (recv answering 0) all give 0.
    return ::poll(&p, 1, 30000) == 1 && ::recv(control, &said, 1, 0) == 1 ? said : 0;
}

} // namespace

bool CanActAsOtherAccount()
{
    return ::geteuid() == 0;
}

OtherAccountDoorway::OtherAccountDoorway(const std::filesystem::path& target)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "kvdoorXXXXXX").string();
    // mkdtemp fills in the XXXXXX in place and creates the folder with mode 0700.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("no folder for a doorway");
    folder_ = pattern;
    path_ = folder_ / "door";
    int channel[2] = {-1, -1};
    int doorway = -1;
    try {
        doorway = ListenAt(path_);
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, channel) != 0) throw std::runtime_error("socketpair");
        pid_ = SpawnHelper(doorway, channel[1], target);
        ::close(channel[1]);
        // The parent's copy of the helper's end is closed, so if the helper dies, recv on control_
        // sees the end and HelperSays answers 0.
        channel[1] = -1;
        control_ = channel[0];
        if (HelperSays(control_) != 'r') throw std::runtime_error("the helper could not become the other account");
    } catch (...) {
        // This closes only what the constructor itself still holds. release() then closes control_
        // if it was set, ends the helper if it was started, and removes the folder.
        for (int fd : {doorway, channel[1]})
            if (fd >= 0) ::close(fd);
        release();
        throw;
    }
    ::close(doorway);
}

bool OtherAccountDoorway::reached()
{
    return HelperSays(control_) == 'c';
}

int OtherAccountDoorway::connect()
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path length was already checked when the doorway was made.
    path_.native().copy(address.sun_path, sizeof address.sun_path - 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    // connect succeeds as soon as the connection is queued on the listening socket. reached() then
    // waits for the helper's word about this connection.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || !reached()) {
        ::close(fd);
        return -1;
    }
    return fd;
}

OtherAccountDoorway::~OtherAccountDoorway()
{
    release();
}

void OtherAccountDoorway::release()
{
    if (control_ >= 0) ::close(control_);
    control_ = -1;
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        // waitpid is retried on EINTR so the helper is reaped rather than left a zombie.
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
    }
    pid_ = -1;
    std::error_code ignored;
    // The error_code overload of remove_all does not throw, so cleanup from the destructor cannot
    // throw.
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
}

} // namespace kv::os::testing
