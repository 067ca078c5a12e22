/*
 * Collects each child's exit on a detached thread blocked in waitpid, falling back to a
 * mutex-guarded list of pids whose thread could not be made. Each later call to reapWhenDone first
 * sweeps that list without blocking, so a kept child waits at most until the next spawn is reaped.
 */
#include "runtime/os/ChildReaper.h"

#include <sys/wait.h>

#include <cerrno>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace kv::os {

namespace {

std::mutex leftMutex;
std::vector<pid_t> left;   // children whose waiting thread could not be made

void waitFor(pid_t pid, std::chrono::steady_clock::time_point started, std::chrono::milliseconds watch,
             const EndWithinWatch& onEnd) noexcept
{
    int status = 0;
    pid_t done = -1;
    // The wait is retried only while a signal interrupts it; any other failure ends the thread
    // silently.
    while ((done = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    // Example: with a watch of 500 ms and a child ending 700 ms after started, the status is
    // collected but onEnd is not called.
    if (done != pid || !onEnd || std::chrono::steady_clock::now() - started > watch)
        return;
    try {
        onEnd(status);
    } catch (...) {
        // Nothing leaves the thread: the notice is lost, the child is collected all the same.
    }
}

void collectLeft()
{
    std::lock_guard lock(leftMutex);
    std::erase_if(left, [](pid_t pid) {
        int status = 0;
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        // A running child (0) stays for the next sweep; ECHILD means there is nothing left to
        // collect, so the pid is dropped too.
        return done == pid || (done < 0 && errno == ECHILD);
    });
}

} // namespace

void reapWhenDone(pid_t pid, std::chrono::steady_clock::time_point started, std::chrono::milliseconds watch,
                  EndWithinWatch onEnd)
{
    collectLeft();
    try {
        std::thread(waitFor, pid, started, watch, std::move(onEnd)).detach();
    } catch (const std::system_error&) {
        std::lock_guard lock(leftMutex);
        left.push_back(pid);
    }
}

} // namespace kv::os
