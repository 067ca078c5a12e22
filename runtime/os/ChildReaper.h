#pragma once
// Private to runtime/os: collecting the exit of the programs the shell start spawns, so none is
// left a zombie, without a SIGCHLD handler (which would take the signal from every other part of
// the process that waits for its own children).

#include <sys/types.h>

#include <chrono>
#include <functional>

namespace kv::os {

// Told the wait status of a child that ended within its watch (on the waiting thread).
using EndWithinWatch = std::function<void(int waitStatus)>;

// Waits for `pid` on a detached thread of its own. When the child ends no later than `watch`
// after `started`, `onEnd` is told its wait status; an exception it raises is dropped. When no
// thread can be made, the child is kept and collected without blocking at the next call (and
// `onEnd` is not told).
void reapWhenDone(pid_t pid, std::chrono::steady_clock::time_point started = {}, std::chrono::milliseconds watch = {},
                  EndWithinWatch onEnd = {});

} // namespace kv::os
