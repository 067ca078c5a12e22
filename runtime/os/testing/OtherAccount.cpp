#include "runtime/os/testing/OtherAccount.h"

#include <cerrno>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kv::os::testing {

namespace {

constexpr uid_t kNobody = 65534;

int ChildBody(const std::function<int()>& work)
{
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) return 126;
    try {
        const int result = work();
        return result < 0 || result > 125 ? 125 : result;
    } catch (...) {
        return 127;
    }
}

} // namespace

bool CanActAsOtherAccount()
{
    return ::geteuid() == 0;
}

int RunAsOtherAccount(const std::function<int()>& work)
{
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) ::_exit(ChildBody(work));
    int status = 0;
    while (::waitpid(child, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace kv::os::testing
