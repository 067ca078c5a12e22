/*
 * Starts a program with posix_spawn, its standard output on a pipe. It reads the program's first
 * line until a newline, the end of the output or the deadline, and takes the port from after the
 * line's last colon. The pid is kept until stop(), which the destructor also calls. Because stop()
 * sets the pid to -1, later calls do nothing.
 */
#include "runtime/os/testing/ListeningProcess.h"

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace kv::os::testing {

ListeningProcess::ListeningProcess(std::string program, std::vector<std::string> arguments,
                                   std::chrono::seconds wait)
    : program_(std::move(program))
{
    // argv[0] is the program path. The pointers into `arguments` stay valid because the vector is
    // not changed after this.
    arguments.insert(arguments.begin(), program_);
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);

    int out[2];
    // Both pipe ends close on exec. Only the dup2 copy on descriptor 1 reaches the child, since
    // that copy does not carry the flag.
    if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    const int spawned = posix_spawn(&pid_, program_.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(out[0]);
        pid_ = -1;
        throw std::runtime_error(program_ + " did not start");
    }
    // The parent closed its write end first, so a child that exits without writing a newline makes
    // read return 0 instead of running out the deadline.
    const std::string line = readAnnouncement(out[0], wait);
    ::close(out[0]);
    const auto colon = line.rfind(':');
    if (line.find("listening on") == std::string::npos || colon == std::string::npos) {
        stop();
        throw std::runtime_error(program_ + " did not announce its port: " + line);
    }
    port_ = std::atoi(line.c_str() + colon + 1);
}

ListeningProcess::~ListeningProcess() { stop(); }

// The first line the program writes, or what it wrote before it ended or the wait ran out.
std::string ListeningProcess::readAnnouncement(int output, std::chrono::seconds wait)
{
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd p{output, POLLIN, 0};
        // Each wait lasts at most 200 ms so the deadline is checked again. Errors and timeouts are
        // simply retried.
        if (::poll(&p, 1, 200) <= 0) continue;
        char buffer[128];
        const ssize_t n = ::read(output, buffer, sizeof buffer);
        if (n <= 0) break;
        line.append(buffer, static_cast<std::size_t>(n));
    }
    return line;
}

int ListeningProcess::stop()
{
    if (pid_ <= 0) return -1;
    ::kill(pid_, SIGTERM);
    int status = 0;
    // A daemon under the sanitizers on a loaded machine may take seconds to end; it gets 30 s.
    for (int i = 0; i < 600; ++i) {
        // Once the child is reaped its pid must not be signalled again, so pid_ becomes -1 before
        // returning.
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, &status, 0);
    // The blocking waitpid after SIGKILL reaps the child.
    pid_ = -1;
    return -1;
}

} // namespace kv::os::testing
