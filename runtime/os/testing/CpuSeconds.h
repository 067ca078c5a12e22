#pragma once
// Test support: what a process has cost, read from /proc, so that a test can bound the work a
// request made a daemon do whatever the load of the machine running the test.

#include <functional>
#include <sys/types.h>

namespace kv::os::testing {

// The CPU seconds the process has used so far, user and system time together; 0 when it is gone.
double CpuSeconds(pid_t pid);
// The CPU seconds the process used while `call` ran.
double CpuSecondsDuring(pid_t pid, const std::function<void()>& call);

} // namespace kv::os::testing
