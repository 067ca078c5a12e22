#pragma once
// Test support: what another local account (nobody, 65534) reaches, the way a hostile local user
// would try it. Becoming another account needs root; tests skip otherwise.
//
// The test process is threaded, so it never forks to run its own code as the other account: a
// small helper program (kvotheraccount) is started instead, drops to that account, and carries
// connections for the test. What the kernel checks as the other account happens in the helper:
// reaching the socket's path, and the credentials the server reads from the connection.

#include <filesystem>
#include <sys/types.h>

namespace kv::os::testing {

// True when this process may become another account (it runs as root).
bool CanActAsOtherAccount();

// A doorway to a Unix-socket server for the other account: a socket of the test's own (path()) in
// a private folder, where every connection the test makes is carried to `target` over a connection
// the helper made as the other account. The server sees the other account's credentials; what it
// writes and when it hangs up come back through the doorway as they are, and a connection the
// other account could not make is closed at once. The test then talks through the doorway with
// ordinary code in its own process. Throws std::runtime_error when the helper cannot start or
// become the other account; the helper is ended (by its pid) with the object, cutting what it
// still carries.
class OtherAccountDoorway {
public:
    explicit OtherAccountDoorway(const std::filesystem::path& target);
    ~OtherAccountDoorway();
    OtherAccountDoorway(const OtherAccountDoorway&) = delete;
    OtherAccountDoorway& operator=(const OtherAccountDoorway&) = delete;

    const std::filesystem::path& path() const noexcept { return path_; }
    // Whether the other account reached the target for the next connection made through the
    // doorway (in the order they were made): the helper's word, false when none comes in 30 s.
    bool reached();
    // A connection through the doorway, once the other account's own to the target is made; -1
    // when the other account could not reach the target. (Its word on connections made by path
    // before is to be taken with reached() first.)
    int connect();

private:
    void release();   // ends the helper and removes the folder

    std::filesystem::path folder_, path_;
    int control_ = -1;   // the helper ends when this closes
    pid_t pid_ = -1;
};

} // namespace kv::os::testing
