#pragma once
// A program the process manager started: its process id and whether it still runs. Closing the
// handle (destruction) hands a child that still runs to a thread of its own that collects its exit,
// so no auxiliary program is left a zombie and the process id is never waited for twice.

#include <sys/types.h>

namespace kv::launcher {

class AuxChild {
public:
    explicit AuxChild(pid_t pid) : pid_(pid) {}
    ~AuxChild();
    AuxChild(const AuxChild&) = delete;
    AuxChild& operator=(const AuxChild&) = delete;

    pid_t Pid() const { return pid_; }
    // Collects the exit when the program has ended; false from then on.
    bool Running();
    // SIGTERM, when it still runs.
    void Terminate();

private:
    pid_t pid_;
    bool ended_ = false;
};

} // namespace kv::launcher
