#pragma once
// Test support: a daemon started for real, its standard output on a pipe until it announces
// "<name>: listening on <address>:<port>" (the line every stand-in prints once it serves), then
// stopped by its pid: SIGTERM, and SIGKILL after a bounded wait.

#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

namespace kv::os::testing {

class ListeningProcess {
public:
    // `arguments` go after the program. Throws when the program cannot start or has not announced
    // its port within `wait` (it is stopped then).
    ListeningProcess(std::string program, std::vector<std::string> arguments,
                     std::chrono::seconds wait = std::chrono::seconds(20));
    ~ListeningProcess();
    ListeningProcess(const ListeningProcess&) = delete;
    ListeningProcess& operator=(const ListeningProcess&) = delete;

    int port() const noexcept { return port_; }
    pid_t pid() const noexcept { return pid_; }
    // Ends the program and answers its exit status; -1 when it had to be killed or was gone.
    int stop();

private:
    std::string readAnnouncement(int output, std::chrono::seconds wait);

    std::string program_;
    pid_t pid_ = -1;
    int port_ = 0;
};

} // namespace kv::os::testing
