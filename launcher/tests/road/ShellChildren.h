#pragma once
// The programs this process started through the shell start. The shell start hands back no pid
// (it reaps its children itself), so they are found as this process's children that are not among
// the ones it started on its own (the daemons).

#include <sys/types.h>

#include <chrono>
#include <vector>

namespace kv::launcher::road {

// This process's children that are still running (an ended one waiting to be reaped is not).
std::vector<pid_t> RunningChildren();

// Waits, up to `limit`, until every running child outside `keep` has ended; those still running
// then are killed by their pids. Answers the pids that had to be killed.
std::vector<pid_t> EndShellChildren(const std::vector<pid_t>& keep, std::chrono::milliseconds limit);

} // namespace kv::launcher::road
