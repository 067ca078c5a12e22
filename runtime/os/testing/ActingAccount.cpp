#include "runtime/os/testing/ActingAccount.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace kv::os::testing {

namespace {

// -1 leaves an id as it is; the real and saved ids stay root's, so the thread can come back.
constexpr long kKeep = -1;

} // namespace

ThreadActsAs::ThreadActsAs(uid_t uid, gid_t gid) : uid_(::geteuid()), gid_(::getegid())
{
    if (::syscall(SYS_setresgid, kKeep, static_cast<long>(gid), kKeep) != 0)
        throw std::runtime_error(std::string("cannot act as group ") + std::to_string(gid) + ": " + std::strerror(errno));
    if (::syscall(SYS_setresuid, kKeep, static_cast<long>(uid), kKeep) != 0) {
        const std::string why = std::strerror(errno);
        ::syscall(SYS_setresgid, kKeep, static_cast<long>(gid_), kKeep);
        throw std::runtime_error("cannot act as account " + std::to_string(uid) + ": " + why);
    }
}

ThreadActsAs::~ThreadActsAs()
{
    ::syscall(SYS_setresuid, kKeep, static_cast<long>(uid_), kKeep);
    ::syscall(SYS_setresgid, kKeep, static_cast<long>(gid_), kKeep);
}

} // namespace kv::os::testing
