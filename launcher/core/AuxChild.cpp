/*
 * Running reaps the child without blocking and latches ended_; Terminate and the destructor both
 * go through it, so a reaped pid is never signalled or waited for again.
 */
#include "launcher/core/AuxChild.h"

#include <sys/wait.h>

#include <csignal>
#include <cerrno>
#include <system_error>
#include <thread>

namespace kv::launcher {

bool AuxChild::Running()
{
    if (ended_)
        return false;
    int status = 0;
    const pid_t done = ::waitpid(pid_, &status, WNOHANG);
    // ECHILD means there is no such child left to wait for, so it counts as ended too.
    if (done == pid_ || (done < 0 && errno == ECHILD))
        ended_ = true;
    return !ended_;
}

void AuxChild::Terminate()
{
    if (Running())
        ::kill(pid_, SIGTERM);
}

AuxChild::~AuxChild()
{
    if (!Running())
        return;
    const pid_t pid = pid_;
    try {
        std::thread([pid] {
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {
        // No thread to spare: the child is collected by init once the launcher ends.
    }
}

} // namespace kv::launcher
