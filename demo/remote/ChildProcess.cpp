/*
 * Runs a program as a child through posix_spawn, with its stdout and stderr sent to
 * "<outputs>.out" and "<outputs>.err", and follows it by its pid. WaitForOutput polls the stdout
 * file for a pattern. WaitExit reaps the child with a non-blocking waitpid and keeps its code in
 * exit_; once exit_ is set, later calls return it without touching the pid. Stop escalates from
 * SIGTERM to SIGKILL, and the destructor calls it when the child is still running.
 */
#include "demo/remote/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <thread>

extern char** environ;

namespace kv::demo {
namespace {

using namespace std::chrono_literals;

// A file that cannot be opened, such as one the child has not written yet, reads as an empty
// string.
std::string ReadWhole(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Returns the part of "NAME=value" before '='; a string without '=' is all name, because npos
// takes the whole rest.
std::string NameOf(std::string_view variable)
{
    return std::string(variable.substr(0, variable.find('=')));
}

} // namespace

ChildProcess::ChildProcess(std::vector<std::string> arguments, const std::filesystem::path& outputs,
                           const std::vector<std::string>& extraEnvironment)
    : out_(outputs.string() + ".out"), err_(outputs.string() + ".err")
{
    std::vector<char*> argv;
    // argv points into `arguments`, which is taken by value, so the pointers stay valid through
    // the spawn.
    for (std::string& word : arguments) argv.push_back(word.data());
    argv.push_back(nullptr);

    // The extra variables replace inherited ones of the same name.
    std::vector<std::string> variables(extraEnvironment);
    // The extra variables come first, and an inherited variable is kept only when no extra
    // variable has its name.
    for (char** at = environ; *at; ++at) {
        const std::string name = NameOf(*at);
        bool replaced = false;
        for (const std::string& extra : extraEnvironment) replaced = replaced || NameOf(extra) == name;
        if (!replaced) variables.emplace_back(*at);
    }
    std::vector<char*> envp;
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    // Both files are truncated on each start and readable only by their owner (0600).
    posix_spawn_file_actions_addopen(&files, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&files, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // argv[0] is used as a path, with no PATH search. posix_spawn returns its error number instead
    // of setting errno, so strerror takes `failed`.
    const int failed = posix_spawn(&pid_, argv[0], &files, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&files);
    if (failed != 0) {
        // Reset so that neither the destructor nor Stop signals a pid that was never spawned.
        pid_ = -1;
        throw std::runtime_error("no se pudo iniciar " + arguments.front() + ": " + std::strerror(failed));
    }
}

ChildProcess::~ChildProcess()
{
    // A child that has already ended is only reaped; one still running gets five seconds after
    // SIGTERM before SIGKILL.
    if (pid_ > 0 && !WaitExit(0ms)) Stop(5s);
}

std::string ChildProcess::WaitForOutput(const std::regex& pattern, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        std::smatch found;
        const std::string text = Output();
        if (std::regex_search(text, found, pattern)) return found.size() > 1 ? found[1].str() : found[0].str();
        // Checked after the search, so output written just before the child exits is still
        // matched.
        const bool ended = WaitExit(0ms).has_value();
        if (ended || std::chrono::steady_clock::now() >= deadline)
            throw std::runtime_error((ended ? "el programa terminó antes de tiempo:\n" : "el programa no respondió a tiempo:\n") +
                                     text + Errors());
        std::this_thread::sleep_for(20ms);
    }
}

std::optional<int> ChildProcess::WaitExit(std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!exit_ && pid_ > 0) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            // A death by signal maps to 128 plus the signal number: SIGKILL (9) gives 137.
            exit_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
        // A limit of 0ms still makes one waitpid check before giving up.
        if (std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(5ms);
    }
    return exit_;
}

int ChildProcess::Stop(std::chrono::milliseconds grace)
{
    if (pid_ <= 0) return -1;   // never signal a pid that is not this child's
    if (!WaitExit(0ms)) {
        ::kill(pid_, SIGTERM);
        if (!WaitExit(grace)) {
            ::kill(pid_, SIGKILL);
            WaitExit(5s);
        }
    }
    return exit_.value_or(-1);
}

std::string ChildProcess::Output() const
{
    return ReadWhole(out_);
}

std::string ChildProcess::Errors() const
{
    return ReadWhole(err_);
}

} // namespace kv::demo
