/*
 * Starts the kvsysinfod binary as a child process, reads its port from the first line it prints,
 * and stops it on demand or on destruction. The constructor sends the child's standard output into
 * a pipe and waits up to 20 s for a line containing "listening", then takes the port from that
 * line. If no such line arrives, the constructor stops the child before throwing. stop() sends
 * SIGTERM, waits for a bounded time, then uses SIGKILL, and clears pid_ so later calls do nothing.
 */
#include "outside/sysinfo/tests/ServiceProcess.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace kv::sysinfo::testing {

ServiceProcess::ServiceProcess(std::vector<std::string> arguments)
{
    // The binary's own path becomes argv[0]. The argv pointers point into the strings of
    // `arguments`, so that vector must stay unchanged until posix_spawn returns.
    arguments.insert(arguments.begin(), KV_SYSINFOD);
    std::vector<char*> argv;
    for (auto& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);

    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Both pipe ends are close-on-exec, but the copy that dup2 makes on descriptor 1 is not. The
    // child therefore keeps only its stdout on the pipe, and the parent's read end sees
    // end-of-file once the child closes that stdout.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    const int spawned = posix_spawn(&pid_, KV_SYSINFOD, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(out[0]);
        throw std::runtime_error("kvsysinfod did not start");
    }

    // The service announces "kvsysinfod: listening on 127.0.0.1:<port>" once it serves.
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Polls 200 ms at a time so the 20 s deadline is checked even when the child prints nothing. A
    // read of 0 or less means the child closed its output or the read failed.
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd p{out[0], POLLIN, 0};
        if (::poll(&p, 1, 200) <= 0) continue;
        char buffer[128];
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n <= 0) break;
        line.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    const auto colon = line.rfind(':');
    if (line.find("listening") == std::string::npos || colon == std::string::npos) {
        // A constructor that throws never runs the destructor, so the child must be stopped here
        // or it would keep running.
        stop();
        throw std::runtime_error("kvsysinfod did not announce its port: " + line);
    }
    port_ = std::stoi(line.substr(colon + 1));
}

ServiceProcess::~ServiceProcess() { stop(); }

int ServiceProcess::stop()
{
    // pid_ is -1 after a finished stop, so the destructor's call after an explicit stop() sends no
    // signal.
    if (pid_ <= 0) return -1;
    ::kill(pid_, SIGTERM);
    int status = 0;
    // About 5 s in all, checked 100 times 50 ms apart. After that, SIGKILL and a blocking waitpid
    // reap the child.
    for (int i = 0; i < 100; ++i) {
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            // Gives the exit code when the service returned normally, and -1 when a signal ended
            // it.
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return -1;
}

} // namespace kv::sysinfo::testing
