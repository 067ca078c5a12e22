/*
 * Finds this process's live children by scanning /proc and, after a grace period, kills the ones
 * not listed as kept. RunningChildren walks each all-digit /proc entry and reads its stat line
 * through RunningChildOf. Others takes that list and drops the kept pids. EndShellChildren polls
 * Others until it comes back empty or the deadline passes.
 */
#include "ShellChildren.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace kv::launcher::road {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// "pid (name) state ppid ...": the name may hold blanks and brackets, so the fields are read
// after its last ")".
bool RunningChildOf(const fs::path& stat, pid_t parent)
{
    std::ifstream in(stat);
    std::string line;
    if (!std::getline(in, line)) return false;
    // rfind rather than find: for a stat line such as "12 (a) b) S 7", the fields after the last
    // bracket give state S and parent 7.
    const auto close = line.rfind(')');
    if (close == std::string::npos) return false;
    std::istringstream fields(line.substr(close + 1));
    char state = 0;
    pid_t ppid = 0;
    fields >> state >> ppid;
    // A failed read leaves the stream false, so a truncated line does not count as a child.
    // Zombies (Z) and dead entries (X) have already ended, so they do not count either.
    return fields && ppid == parent && state != 'Z' && state != 'X';
}

std::vector<pid_t> Others(const std::vector<pid_t>& keep)
{
    std::vector<pid_t> others = RunningChildren();
    std::erase_if(others, [&](pid_t pid) { return std::ranges::find(keep, pid) != keep.end(); });
    return others;
}

} // namespace

std::vector<pid_t> RunningChildren()
{
    std::vector<pid_t> children;
    const pid_t self = ::getpid();
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || !std::ranges::all_of(name, [](char c) { return c >= '0' && c <= '9'; })) continue;
        // The name was checked to be all digits above, so stol cannot fail on letters.
        if (RunningChildOf(entry.path() / "stat", self)) children.push_back(static_cast<pid_t>(std::stol(name)));
    }
    return children;
}

std::vector<pid_t> EndShellChildren(const std::vector<pid_t>& keep, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::vector<pid_t> left = Others(keep);
    // The list is read afresh each round, every 20 ms. A child started during the wait is waited
    // for too and may be killed at the deadline.
    while (!left.empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(20ms);
        left = Others(keep);
    }
    for (pid_t pid : left) ::kill(pid, SIGKILL);
    return left;
}

} // namespace kv::launcher::road
