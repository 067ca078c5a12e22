#pragma once
// Runs independent tasks at once: the first on the calling thread, each other on a thread of its
// own, and waits for all of them. A task's exception never leaves its thread: it comes back as that
// task's failure, in the tasks' order. Every thread logs through the caller's logger and converts
// values with the caller's format settings, as the task would on the calling thread. When a thread
// cannot be started, the tasks left run on the calling thread, one after the other.

#include <exception>
#include <functional>
#include <vector>

namespace kv::system {

std::vector<std::exception_ptr> RunConcurrently(const std::vector<std::function<void()>>& tasks);

} // namespace kv::system
