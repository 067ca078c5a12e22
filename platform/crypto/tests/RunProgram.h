/*
 * Spawns a program with each of its standard streams wired to a pipe, writes the given bytes to
 * its input, then reads all of its output, then all of its error, and finally waits for it. Every
 * failure is reported through ADD_FAILURE and gives a result whose exitCode is -1.
 */
#pragma once
// Runs a program for a test: arguments, bytes on its standard input, and what it printed.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace kv::cryptotest {

// exitCode stays -1 when the program could not start or ended by a signal rather than by exit.
struct ProgramResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Stops at end of file or a read error. End of file comes only once every write end is closed,
// which is why the parent closes its own write ends before reading.
inline std::string drain(int fd)
{
    std::string text;
    char buffer[4096];
    ssize_t got;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(got));
    ::close(fd);
    return text;
}

// The input must fit the pipe (64 KiB); the helper reads all of it before it prints anything.
inline ProgramResult runProgram(const std::string& program, const std::vector<std::string>& args, const std::string& input = {})
{
    int in[2], out[2], err[2];
    // With close-on-exec, the child does not inherit the pipe descriptors themselves; dup2 in the
    // file actions gives it plain 0, 1 and 2 without the flag.
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe";
        return {};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    // argv[0] is the program path itself, and the vector ends with the null pointer that
    // posix_spawn requires.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // A path is required because posix_spawn does no PATH search; the child inherits this
    // process's environment.
    const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    // After the spawn, the parent closes its copies of the child's ends so that the child holds
    // the only write ends of out and err.
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    ProgramResult result;
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << program;
        ::close(in[1]);
        ::close(out[0]);
        ::close(err[0]);
        return result;
    }
    // An empty input writes nothing, and closing in[1] then gives the child end of file at once.
    if (!input.empty() && ::write(in[1], input.data(), input.size()) != static_cast<ssize_t>(input.size()))
        ADD_FAILURE() << "short write to the program";
    ::close(in[1]);
    result.out = drain(out[0]);
    result.err = drain(err[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

} // namespace kv::cryptotest
