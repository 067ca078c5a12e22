#pragma once
// Private to runtime/os: collecting the exit of the programs the shell start spawns, so none is
// left a zombie, without a SIGCHLD handler (which would take the signal from every other part of
// the process that waits for its own children).

#include <sys/types.h>

namespace kv::os {

// Waits for `pid` on a detached thread of its own. When no thread can be made, the child is kept
// and collected without blocking at the next call.
void reapWhenDone(pid_t pid);

} // namespace kv::os
