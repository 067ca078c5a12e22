#pragma once
// Test support: the calling thread acting as another account for a while, so the sockets it makes
// belong to that account (the kernel records the file-system uid of a socket's maker) while the
// rest of the test process goes on as itself. Needs root; tests skip otherwise.

#include <sys/types.h>

namespace kv::os::testing {

inline constexpr uid_t kNobodyAccount = 65534;

// For its lifetime, this thread's effective (and file-system) user and group are `uid`/`gid`;
// only this thread: the ids are changed by the system call itself, never by the C library's
// every-thread wrapper. Throws std::runtime_error when the process may not become the account.
class ThreadActsAs {
public:
    explicit ThreadActsAs(uid_t uid = kNobodyAccount, gid_t gid = kNobodyAccount);
    ~ThreadActsAs();
    ThreadActsAs(const ThreadActsAs&) = delete;
    ThreadActsAs& operator=(const ThreadActsAs&) = delete;

private:
    uid_t uid_;
    gid_t gid_;
};

} // namespace kv::os::testing
