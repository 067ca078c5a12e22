/*
 * Helpers for the host tests: writeFile and readFile move whole files, and Daemon runs the
 * vostreld binary as a child process through posix_spawn. The child's stdout and stderr go to
 * files under the root, and its KOVEX_ROOT is replaced by the test's own. waitListening polls the
 * stdout file for the listening line to learn the port, and leaves early through waitExit once the
 * child has ended. waitExit reaps the child with a nonblocking waitpid and keeps the code in
 * exit_, so later calls answer at once. The destructor kills a child that is still running and
 * reaps it.
 */
#include "server/host/tests/HostTestSupport.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

extern char** environ;

namespace kv::host::testing {

void writeFile(const std::filesystem::path& path, const std::string& text)
{
    // Creates parent folders first, so paths such as keys/peer.key can be written inside a fresh
    // temp folder.
    std::filesystem::create_directories(path.parent_path());
    // trunc replaces earlier content; a failed open is not reported.
    std::ofstream(path, std::ios::trunc) << text;
}

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

Daemon::Daemon(const std::filesystem::path& root, const std::vector<std::string>& arguments)
    : out_(root / "vostreld.out"), err_(root / "vostreld.err")
{
    // KV_VOSTRELD is both argv[0] and the path that posix_spawn runs.
    std::vector<std::string> words{KV_VOSTRELD};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // argv points into the strings held by words, which stay alive until posix_spawn returns
    // within this constructor.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    std::vector<std::string> variables{"KOVEX_ROOT=" + root.string()};
    for (char** at = environ; *at; ++at)
        if (std::string_view(*at).rfind("KOVEX_ROOT=", 0) != 0) variables.emplace_back(*at);
    std::vector<char*> envp;
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    // In the child, descriptors 1 and 2 open on the output files, truncated and with mode 0600.
    posix_spawn_file_actions_addopen(&files, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&files, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn(&pid_, argv[0], &files, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&files);
}

Daemon::~Daemon()
{
    // A zero limit checks once without waiting. Only a child that is still running is sent
    // SIGKILL, and then it gets up to 5 s to be reaped.
    if (pid_ > 0 && !waitExit(0ms)) {
        ::kill(pid_, SIGKILL);
        waitExit(5s);
    }
}

bool Daemon::waitListening(std::chrono::milliseconds limit)
{
    static const std::regex listening("listening on [0-9.]+:([0-9]+)");
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        std::smatch found;
        const std::string text = output();
        if (std::regex_search(text, found, listening)) {
            port_ = std::stoi(found[1]);
            return true;
        }
        // A child that has already ended cannot start listening, so this returns false instead of
        // waiting out the limit.
        if (waitExit(0ms)) return false;
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

std::optional<int> Daemon::waitExit(std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!exit_) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            // A normal exit gives its status; a death by signal gives 128 plus the signal number,
            // so SIGKILL (9) gives 137.
            exit_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
        // With a 0 ms limit the loop polls waitpid once and then leaves.
        if (std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(10ms);
    }
    return exit_;
}

void Daemon::signal(int number) const
{
    ::kill(pid_, number);
}

} // namespace kv::host::testing
